#pragma once

#include "skarvel/print/ReportLayout.h"

#include <QString>
#include <QStringList>

class QWidget;

// The print preview of a report: shows the pages, prints them on a printer the
// user chooses, or saves them as a PDF file. Returns when the window is closed.
void ShowReportPreview(QWidget *parent, const QString &title, int languageOffset, const ReportText::TReportText &text,
                       const ReportLayout::TPageSettings &settings);
