#pragma once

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
// the report text flowing in newspaper columns. One render function draws it
// on any paint device: the preview, a printer or a PDF file.
namespace ReportLayout {

constexpr double PageWidthMm = 210.0;
constexpr double PageHeightMm = 297.0;
constexpr double HeaderHeightMm = 7.1;
constexpr double HeaderRuleMm = 5.4;

// The product's home page shown in the page header.
inline const char *HomePageAddress = "http://www.skarvel.example/";
// "Skarvel - все телепрограммы бесплатно (address)".
QString HeaderLabelText();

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
};

// The paper of a printer or PDF writer (the user may pick another in the
// print dialog); A4 portrait for any other device.
QSizeF PaperSizeMm(const QPaintDevice *device);

// False with a message when the margins and column spaces leave no room for
// the columns (a column narrower than 1 mm) on the paper.
bool CheckSettings(const TPageSettings &settings, QString *error,
                   const QSizeF &paperMm = QSizeF(PageWidthMm, PageHeightMm));

// Geometry of the page on a device, in device pixels.
struct TPageGeometry
{
    QRectF header;          // the header band over the full printable width
    QList<QRectF> columns;  // the detail area of each column
};
TPageGeometry GeometryFor(const TPageSettings &settings, const QPaintDevice *device);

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
    TPageGeometry geometry;
    QList<TPlacedLine> lines;
};

// Flows the text down the first column, then the next, then onto further
// pages; a line wider than its column wraps inside it. Metrics are those of
// the device the report is drawn on.
TReportPages Paginate(const QStringList &text, const TPageSettings &settings, QPaintDevice *device);

// Draws every page of the report with the painter, which is active on the
// target device with its origin at the paper's top-left corner. newPage is
// called before each page after the first; when it fails, drawing stops.
bool RenderReport(QPainter *painter, const QStringList &text, const TPageSettings &settings,
                  const std::function<bool()> &newPage, QString *error);

// The report as a PDF file, replaced whole (never left half-written).
bool WriteReportPdf(const QString &path, const QStringList &text, const TPageSettings &settings,
                    const QString &title, QString *error);

} // namespace ReportLayout
