/*
 * Lays report text out as pages of newspaper columns in layout units of 1/1200 inch, then draws
 * those pages with any painter. CheckSettings rejects margins that leave no column width, and
 * GeometryFor turns the millimetre settings into a header band and column rectangles. Paginate
 * wraps each line and gives it a page, a column and a baseline; RenderPages scales the units to
 * the device and draws page by page. RenderReport runs these steps for the device's own paper, and
 * WriteReportPdf does the same into a PDF written through QSaveFile. All text is measured on one
 * shared 1x1 image set to the layout resolution.
 */
#include "skarvel/print/ReportLayout.h"

#include "common/TextFile.h"
#include "common/Messages.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>

#include <cmath>

namespace ReportLayout {

namespace {

constexpr double MillimetresPerInch = 25.4;
// About 47.24 layout units per millimetre (1200 / 25.4).
constexpr double UnitsPerMm = LayoutDpi / MillimetresPerInch;
constexpr double MinColumnWidthMm = 1.0;

double columnWidthMm(const TPageSettings &s, const QSizeF &paper)
{
    // At least one column, so a zero count never divides by zero. Example: A4 at 210 mm, margins
    // of 10 and 10, and 3 columns with 2 mm between them give (210 - 20 - 2 * 2) / 3 = 62 mm.
    const int n = qMax(1, s.columns);
    return (paper.width() - s.leftMm - s.rightMm - (n - 1) * s.columnSpaceMm) / n;
}

// The device text is measured on: a reference at the layout resolution.
QPaintDevice *layoutDevice()
{
    // Built on the first call and shared afterwards. Its dots per metre, about 47244, make its
    // logical DPI the layout's 1200.
    static QImage reference = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMetre = qRound(LayoutDpi / MillimetresPerInch * 1000.0);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return &reference;
}

} // namespace

// Unhinted, so measured and drawn widths agree on every device.
QFont LayoutFont(const QFont &font)
{
    QFont f(font);
    // A font sized in pixels is read as pixels at 96 dpi, so 16 px counts as 12 pt. 12 pt then
    // becomes 12 * 1200 / 72 = 200 layout pixels, and the result is never below 1.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    f.setPixelSize(qMax(1, qRound(points * LayoutDpi / 72.0)));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

namespace {

QFont headerFont(bool bold)
{
    // Arial 10 pt, which LayoutFont turns into 167 layout pixels (166.7 rounded).
    QFont f(QStringLiteral("Arial"), 10);
    f.setBold(bold);
    return LayoutFont(f);
}

bool isBlank(const QString &line)
{
    return line.trimmed().isEmpty();
}

// A report line as it lies in a column: its first piece at the column's
// left edge, the pieces it wraps into indented by `indent`.
void wrapLine(const QString &line, const QFont &font, const QFontMetricsF &metrics, qreal width, qreal indent,
              QStringList *pieces)
{
    pieces->clear();
    // A line that fits is kept whole without running a text layout. An empty line also lands here
    // as one empty piece, so blank lines keep their height.
    if (metrics.horizontalAdvance(line) <= width) {
        pieces->append(line);
        return;
    }
    QTextLayout layout(line, font, layoutDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        // Only the first piece gets the full width; later pieces are narrowed by the indent they
        // are drawn at, so they still end inside the column.
        l.setLineWidth(pieces->isEmpty() ? width : width - indent);
        pieces->append(line.mid(l.textStart(), l.textLength()));
    }
    layout.endLayout();
}

void layOutHeader(TReportPages *pages, const QString &label)
{
    const QRectF &band = pages->geometry.header;
    const QFontMetricsF numberMetrics(headerFont(false), layoutDevice());
    // Room for a page number of four digits beside the label.
    const qreal numberWidth = numberMetrics.horizontalAdvance(QStringLiteral("8888"));
    const qreal gap = 2.0 * UnitsPerMm;
    // Never below one unit, even when the band is narrower than the room kept for the number.
    const qreal labelWidth = qMax<qreal>(1.0, band.width() - numberWidth - gap);
    QTextLayout layout(label, headerFont(true), layoutDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    // Only the lines that fit in the band are kept, so the label never
    // reaches into the columns.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(labelWidth);
        // Stops at the first line that would overrun the band's 7.1 mm height; the rest of the
        // label is dropped.
        if (y + line.height() > band.height())
            break;
        TPlacedLine placed;
        placed.baseline = QPointF(band.left(), band.top() + y + line.ascent());
        placed.text = label.mid(line.textStart(), line.textLength());
        pages->headerLabel.append(placed);
        y += line.height();
    }
    layout.endLayout();
}

void drawHeader(QPainter *painter, const TReportPages &pages, int pageNumber)
{
    const QRectF &band = pages.geometry.header;
    // The clip keeps the number and label inside the band; the restore in RenderPages removes it
    // again.
    painter->setClipRect(band);
    painter->setPen(Qt::black);
    painter->setFont(headerFont(false));
    // The page number sits in the band's top-right corner, while the label's lines start at its
    // left edge.
    painter->drawText(band, Qt::AlignRight | Qt::AlignTop, QString::number(pageNumber));
    painter->setFont(headerFont(true));
    for (const TPlacedLine &line : pages.headerLabel)
        painter->drawText(line.baseline, line.text);

    // The rule runs 5.4 mm below the band's top and is 0.2 mm thick.
    const qreal y = band.top() + HeaderRuleMm * UnitsPerMm;
    QPen rule(Qt::black);
    rule.setWidthF(0.2 * UnitsPerMm);
    painter->setPen(rule);
    painter->drawLine(QPointF(band.left(), y), QPointF(band.right(), y));
}

} // namespace

QString HeaderLabelText(const QString &homePage)
{
    const QString text = QStringLiteral("Skarvel - все телепрограммы бесплатно");
    // An empty address gives the plain label, without empty brackets.
    return homePage.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, homePage);
}

QSizeF PaperSizeMm(const QPaintDevice *device)
{
    // Printers and PDF writers are paged devices, so the paper chosen for them is used. Zero-sized
    // paper or any other device falls back to A4 portrait.
    if (const auto *paged = dynamic_cast<const QPagedPaintDevice *>(device)) {
        const QRectF paper = paged->pageLayout().fullRect(QPageLayout::Millimeter);
        if (paper.width() > 0 && paper.height() > 0)
            return paper.size();
    }
    return QSizeF(PageWidthMm, PageHeightMm);
}

bool CheckSettings(const TPageSettings &s, QString *error, const QSizeF &paperMm)
{
    // Three rules: at least one column, columns at least 1 mm wide, and top and bottom margins
    // plus the 7.1 mm header below the paper's height. With the defaults on A4, 10 + 10 + 7.1 =
    // 27.1 < 297.
    if (s.columns >= 1 && columnWidthMm(s, paperMm) >= MinColumnWidthMm &&
        s.topMm + s.bottomMm + HeaderHeightMm < paperMm.height())
        return true;
    if (error)
        *error = Messages::Say("%1 columns with %2 mm between them do not fit between margins of %3 mm "
                               "(left), %4 mm (right), %5 mm (top) and %6 mm (bottom) on a page of %7 x %8 mm. "
                               "Choose fewer columns, less space or smaller margins.",
                               "Колонки (%1) с промежутком %2 мм не помещаются между полями %3 мм (левое), "
                               "%4 мм (правое), %5 мм (верхнее) и %6 мм (нижнее) на странице %7 x %8 мм. "
                               "Уменьшите число колонок, промежуток или поля.")
                     .arg(s.columns)
                     .arg(s.columnSpaceMm)
                     .arg(s.leftMm)
                     .arg(s.rightMm)
                     .arg(s.topMm)
                     .arg(s.bottomMm)
                     .arg(qRound(paperMm.width()))
                     .arg(qRound(paperMm.height()));
    return false;
}

TPageGeometry GeometryFor(const TPageSettings &s, const QSizeF &paper)
{
    const double printableWidth = paper.width() - s.leftMm - s.rightMm;
    TPageGeometry g;
    // The header band spans the printable width from the top-left margin corner; the columns start
    // just below it.
    g.header = QRectF(s.leftMm * UnitsPerMm, s.topMm * UnitsPerMm, printableWidth * UnitsPerMm,
                      HeaderHeightMm * UnitsPerMm);
    const double detailTop = s.topMm + HeaderHeightMm;
    const double detailHeight = paper.height() - s.bottomMm - detailTop;
    const double width = columnWidthMm(s, paper);
    // At least one column is made even for a count of zero, so Paginate can take columns.first()
    // without a check.
    for (int c = 0; c < qMax(1, s.columns); ++c) {
        // Column c starts after c columns and c spaces. With 62 mm columns, 2 mm spaces and a 10
        // mm margin, column 1 starts at 10 + 64 = 74 mm.
        const double left = s.leftMm + c * (width + s.columnSpaceMm);
        g.columns.append(QRectF(left * UnitsPerMm, detailTop * UnitsPerMm, width * UnitsPerMm,
                                detailHeight * UnitsPerMm));
    }
    return g;
}

TReportPages Paginate(const ReportText::TReportText &text, const TPageSettings &settings, const QSizeF &paperMm)
{
    TReportPages pages;
    pages.paperMm = paperMm;
    pages.geometry = GeometryFor(settings, paperMm);
    layOutHeader(&pages, HeaderLabelText(settings.homePage));
    const QList<QRectF> &columns = pages.geometry.columns;
    const QFont font = LayoutFont(settings.font);
    const QFontMetricsF metrics(font, layoutDevice());
    const qreal lineHeight = metrics.lineSpacing();
    const qreal ascent = metrics.ascent();
    // All columns share their width, top and bottom, so the first one stands for all of them.
    const qreal width = columns.first().width();
    const qreal top = columns.first().top();
    const qreal bottom = columns.first().bottom();
    // The further lines of a wrapped programme stand in by a time's width.
    const qreal indent = qMin(metrics.horizontalAdvance(QStringLiteral("00:00 ")), width / 4);

    const QStringList &lines = text.lines;
    // Heading indices outside the text are ignored, and duplicates only mark the same line again.
    QList<bool> heading(lines.size(), false);
    for (int at : text.headings)
        if (at >= 0 && at < lines.size())
            heading[at] = true;

    int page = 0;
    int column = 0;
    qreal y = top;
    // Starts the next column at its top; past the last column it moves to the first column of a
    // new page.
    auto nextColumn = [&] {
        y = top;
        if (++column == columns.size()) {
            column = 0;
            ++page;
        }
    };
    QStringList pieces;
    pages.lines.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A heading already at a column's top has nowhere better to go, so the look-ahead runs
        // only when something stands above it.
        if (heading[i] && y > top) {
            // The heading, the headings and blank lines after it, and the
            // first line of what they head stay in one column.
            qreal needed = 0;
            qsizetype j = i;
            for (; j < lines.size() && (heading[j] || isBlank(lines[j])); ++j) {
                wrapLine(lines[j], font, metrics, width, indent, &pieces);
                needed += pieces.size() * lineHeight;
            }
            // One more line is counted for the content that follows, unless the headings end the
            // text.
            if (j < lines.size())
                needed += lineHeight;
            // Moves on only when the block fits in an empty column. A block taller than any column
            // stays where it is rather than leaving empty columns behind.
            if (y + needed > bottom && top + needed <= bottom)
                nextColumn();
        }
        wrapLine(lines[i], font, metrics, width, indent, &pieces);
        for (qsizetype p = 0; p < pieces.size(); ++p) {
            // A line that does not fit goes to the next column; one taller than
            // a whole column still takes a column of its own (and is clipped).
            if (y + lineHeight > bottom && y > top)
                nextColumn();
            TPlacedLine placed;
            placed.page = page;
            placed.column = column;
            // Pieces after the first are drawn at the indent, matching the narrower width they
            // were wrapped to.
            placed.baseline = QPointF(columns[column].left() + (p > 0 ? indent : 0), y + ascent);
            // Moving out is fine because wrapLine clears pieces before it refills them.
            placed.text = std::move(pieces[p]);
            pages.lines.append(std::move(placed));
            y += lineHeight;
        }
    }
    // The count follows the last page any line reached, so an empty text still gives one page.
    pages.pageCount = page + 1;
    return pages;
}

bool RenderPages(QPainter *painter, const TReportPages &pages, const TPageSettings &settings,
                 const std::function<bool()> &newPage, QString *error)
{
    const QPaintDevice *device = painter->device();
    const QList<QRectF> &columns = pages.geometry.columns;
    const QFont font = LayoutFont(settings.font);

    // Paginate appends lines in page order, so one index walks them all across pages without
    // searching.
    qsizetype next = 0;
    for (int page = 0; page < pages.pageCount; ++page) {
        if (page > 0 && !newPage()) {
            if (error)
                *error = Messages::Say("Page %1 of the report could not be started.",
                                       "Не удалось начать страницу %1 отчета.").arg(page + 1);
            return false;
        }
        // Each page starts from a clean state: a clip left over from the
        // last column of the page before would hide this page's header in
        // the preview, which records every page on its own.
        painter->save();
        painter->setClipping(false);
        // Maps layout units to device pixels: a 600 dpi PDF scales by 0.5 and a 1200 dpi printer
        // by 1.
        painter->scale(device->logicalDpiX() / LayoutDpi, device->logicalDpiY() / LayoutDpi);
        drawHeader(painter, pages, page + 1);
        painter->setFont(font);
        painter->setPen(settings.color);
        // No column is clipped yet, so the first drawn line always sets its column's clip.
        int clipColumn = -1;
        for (; next < pages.lines.size() && pages.lines[next].page == page; ++next) {
            const TPlacedLine &line = pages.lines[next];
            // A blank line has already taken its place in the column; it just needs no drawing.
            if (isBlank(line.text))
                continue;
            // Nothing is drawn outside its column: not over the bottom margin,
            // not into the next column.
            if (line.column != clipColumn) {
                clipColumn = line.column;
                painter->setClipRect(columns[clipColumn]);
            }
            painter->drawText(line.baseline, line.text);
        }
        painter->restore();
    }
    return true;
}

bool RenderReport(QPainter *painter, const ReportText::TReportText &text, const TPageSettings &settings,
                  const std::function<bool()> &newPage, QString *error)
{
    const QSizeF paper = PaperSizeMm(painter->device());
    // The settings are checked again against the actual paper, which the print dialog may have
    // changed from A4.
    if (!CheckSettings(settings, error, paper))
        return false;
    return RenderPages(painter, Paginate(text, settings, paper), settings, newPage, error);
}

bool WriteReportPdf(const QString &path, const ReportText::TReportText &text, const TPageSettings &settings,
                    const QString &title, QString *error)
{
    // The PDF goes to a temporary file first; only commit replaces the file at path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = TextFile::CannotWrite(path);
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        // At 600 dpi, RenderPages scales layout units by 0.5.
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Skarvel"));
        writer.setTitle(title);
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = TextFile::CannotWrite(path);
            return false;
        }
        // On failure the save file is never committed, so the file at path stays as it was.
        if (!RenderReport(&painter, text, settings, [&writer] { return writer.newPage(); }, error))
            return false;
        // The painter ends and the writer is destroyed before commit, so the PDF is complete
        // before it replaces the file.
        painter.end();
    }
    if (!file.commit()) {
        if (error)
            *error = TextFile::CannotWrite(path);
        return false;
    }
    return true;
}

} // namespace ReportLayout
