#pragma once

#include "skarvel/print/ReportText.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

class QPaintDevice;
class QPainter;

// The printed report: A4 portrait pages, a small header on every page, and
// the report text flowing in newspaper columns. The pages are laid out once,
// in units that do not depend on any device, and the same page list is drawn
// on the preview, a printer or a PDF file.
namespace ReportLayout {

constexpr double PageWidthMm = 210.0;
constexpr double PageHeightMm = 297.0;
constexpr double HeaderHeightMm = 7.1;
constexpr double HeaderRuleMm = 5.4;
// Layout units per inch. Text is measured at this resolution with unhinted
// metrics, so its widths scale exactly onto every device.
constexpr double LayoutDpi = 1200.0;

// The font as the layout measures and draws it: sized in pixels of the
// layout resolution, unhinted.
QFont LayoutFont(const QFont &font);

// "Skarvel - все телепрограммы бесплатно (address)".
QString HeaderLabelText(const QString &homePage);

struct TPageSettings
{
    int columns = 3;
    int columnSpaceMm = 0;
    int leftMm = 10;
    int rightMm = 10;
    int topMm = 10;
    int bottomMm = 10;
    QFont font;               // the listing font
    QColor color = Qt::black; // its colour
    QString homePage;         // the address in the page header
};

// The paper of a printer or PDF writer (the user may pick another in the
// print dialog); A4 portrait for any other device.
QSizeF PaperSizeMm(const QPaintDevice *device);

// False with a message when the margins and column spaces leave no room for
// the columns (a column narrower than 1 mm) on the paper.
bool CheckSettings(const TPageSettings &settings, QString *error,
                   const QSizeF &paperMm = QSizeF(PageWidthMm, PageHeightMm));

// Geometry of a page, in layout units from the paper's top-left corner.
struct TPageGeometry
{
    QRectF header;          // the header band over the full printable width
    QList<QRectF> columns;  // the detail area of each column
};
TPageGeometry GeometryFor(const TPageSettings &settings, const QSizeF &paperMm);

// One printed line: a report line, or the piece of one that wrapped.
struct TPlacedLine
{
    int page = 0;
    int column = 0;
    QPointF baseline;
    QString text;
};

struct TReportPages
{
    int pageCount = 1; // an empty report still has its page
    QSizeF paperMm;
    TPageGeometry geometry;
    QList<TPlacedLine> lines;
    QList<TPlacedLine> headerLabel; // the label's lines that fit in the band (page unused)
};

// Flows the text down the first column, then the next, then onto further
// pages. A line wider than its column wraps inside it, its further lines
// indented; a heading moves on to the next column rather than stand alone at
// the foot of one.
TReportPages Paginate(const ReportText::TReportText &text, const TPageSettings &settings,
                      const QSizeF &paperMm = QSizeF(PageWidthMm, PageHeightMm));

// Draws every page with the painter, which is active on the target device
// with its origin at the paper's top-left corner. newPage is called before
// each page after the first; when it fails, drawing stops.
bool RenderPages(QPainter *painter, const TReportPages &pages, const TPageSettings &settings,
                 const std::function<bool()> &newPage, QString *error);

// Paginate for the device's paper, then RenderPages.
bool RenderReport(QPainter *painter, const ReportText::TReportText &text, const TPageSettings &settings,
                  const std::function<bool()> &newPage, QString *error);

// The report as a PDF file, replaced whole (never left half-written).
bool WriteReportPdf(const QString &path, const ReportText::TReportText &text, const TPageSettings &settings,
                    const QString &title, QString *error);

} // namespace ReportLayout
