/*
 * Shows the report in a modal print preview on an A4 printer and adds a toolbar action that saves
 * the same report as a PDF. Each paint request of the preview runs ReportLayout::RenderReport on
 * the printer, so the pages follow any paper the user picks. The save action calls WriteReportPdf
 * instead. The lambdas hold text, settings and title by reference, which stays valid because exec
 * keeps this function running until the dialog closes.
 */
#include "skarvel/print/ReportPreview.h"

#include "skarvel/widgets/TDialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

void ShowReportPreview(QWidget *parent, const QString &title, int languageOffset, const ReportText::TReportText &text,
                       const ReportLayout::TPageSettings &settings)
{
    const bool russian = languageOffset == 200;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // The report places its own margins, measured from the paper's edge.
    printer.setFullPage(true);
    printer.setCopyCount(1);
    printer.setDocName(title);

    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("ReportPreview"));
    preview.setWindowTitle(title);
    // Called whenever the preview repaints its pages. A painter that cannot begin leaves the pages
    // blank, with no message.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter *target) {
        QPainter painter;
        if (!painter.begin(target))
            return;
        QString error;
        if (!ReportLayout::RenderReport(&painter, text, settings, [target] { return target->newPage(); }, &error))
            TDialogs::Error(&preview, error);
    });

    // Without a toolbar, the preview opens without the save action.
    if (auto *toolBar = preview.findChild<QToolBar *>()) {
        toolBar->addSeparator();
        auto *savePdf = toolBar->addAction(russian ? QStringLiteral("Сохранить в PDF") : QStringLiteral("Save as PDF"));
        savePdf->setObjectName(QStringLiteral("SavePdfAction"));
        savePdf->setShortcut(QKeySequence::Save);
        // The action outlives this block, so it is captured by value.
        QObject::connect(savePdf, &QAction::triggered, &preview, [&, savePdf] {
            QString path;
            if (!TDialogs::ChooseSaveFile(&preview, savePdf->text(),
                                          russian ? QStringLiteral("Файлы PDF (*.pdf)")
                                                  : QStringLiteral("PDF files (*.pdf)"),
                                          &path))
                return;
            // A name without an extension gets .pdf: "report" becomes "report.pdf", while
            // "report.txt" is kept as given.
            if (QFileInfo(path).suffix().isEmpty())
                path += QLatin1String(".pdf");
            QString error;
            if (!ReportLayout::WriteReportPdf(path, text, settings, title, &error))
                TDialogs::Error(&preview, error);
        });
    }
    // Opens at a readable size: the page's width fills the window.
    if (auto *fitWidth = preview.findChild<QAction *>(QStringLiteral("fitWidthAction")))
        fitWidth->trigger();
    preview.exec();
}
