#include "skarvel/print/ReportLayout.h"

#include <QFontMetricsF>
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
constexpr double MinColumnWidthMm = 1.0;

double columnWidthMm(const TPageSettings &s, const QSizeF &paper)
{
    const int n = qMax(1, s.columns);
    return (paper.width() - s.leftMm - s.rightMm - (n - 1) * s.columnSpaceMm) / n;
}

QFont headerFont(bool bold)
{
    QFont f(QStringLiteral("Arial"), 10);
    f.setBold(bold);
    return f;
}

// The pieces a report line takes in a column of the given width.
void wrapLine(const QString &line, const QFont &font, const QFontMetricsF &metrics, qreal width,
              QPaintDevice *device, QStringList *pieces)
{
    if (metrics.horizontalAdvance(line) <= width) {
        pieces->append(line);
        return;
    }
    QTextLayout layout(line, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(width);
        pieces->append(line.mid(l.textStart(), l.textLength()));
    }
    layout.endLayout();
}

void drawHeader(QPainter *painter, const QRectF &band, int pageNumber, const QPaintDevice *device)
{
    const double dpiY = device->logicalDpiY();
    painter->save();
    painter->setPen(Qt::black);
    painter->setFont(headerFont(false));
    const QString number = QString::number(pageNumber);
    const qreal numberWidth = QFontMetricsF(painter->font(), const_cast<QPaintDevice *>(device)).horizontalAdvance(number);
    painter->drawText(band, Qt::AlignRight | Qt::AlignTop, number);

    // The label wraps beside the page number; only the lines that fit in the
    // band are drawn, so it never reaches into the columns.
    const qreal gap = 2.0 * device->logicalDpiX() / MillimetresPerInch;
    const qreal labelWidth = qMax<qreal>(1.0, band.width() - numberWidth - gap);
    QTextLayout label(HeaderLabelText(), headerFont(true), const_cast<QPaintDevice *>(device));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    label.setTextOption(option);
    qreal height = 0;
    int fitting = 0;
    label.beginLayout();
    for (QTextLine line = label.createLine(); line.isValid(); line = label.createLine()) {
        line.setLineWidth(labelWidth);
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (height <= band.height())
            ++fitting;
    }
    label.endLayout();
    for (int i = 0; i < fitting; ++i)
        label.lineAt(i).draw(painter, band.topLeft());

    const qreal y = band.top() + HeaderRuleMm * dpiY / MillimetresPerInch;
    QPen rule(Qt::black);
    rule.setWidthF(qMax<qreal>(1.0, 0.2 * dpiY / MillimetresPerInch));
    painter->setPen(rule);
    painter->drawLine(QPointF(band.left(), y), QPointF(band.right(), y));
    painter->restore();
}

} // namespace

QString HeaderLabelText()
{
    return QStringLiteral("Skarvel - все телепрограммы бесплатно (%1)").arg(QLatin1String(HomePageAddress));
}

QSizeF PaperSizeMm(const QPaintDevice *device)
{
    if (const auto *paged = dynamic_cast<const QPagedPaintDevice *>(device)) {
        const QRectF paper = paged->pageLayout().fullRect(QPageLayout::Millimeter);
        if (paper.width() > 0 && paper.height() > 0)
            return paper.size();
    }
    return QSizeF(PageWidthMm, PageHeightMm);
}

bool CheckSettings(const TPageSettings &s, QString *error, const QSizeF &paperMm)
{
    if (s.columns >= 1 && columnWidthMm(s, paperMm) >= MinColumnWidthMm &&
        s.topMm + s.bottomMm + HeaderHeightMm < paperMm.height())
        return true;
    if (error)
        *error = QStringLiteral("%1 columns with %2 mm between them do not fit between margins of %3 mm "
                                "(left), %4 mm (right), %5 mm (top) and %6 mm (bottom) on a page of %7 x %8 mm. "
                                "Choose fewer columns, less space or smaller margins.")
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

TPageGeometry GeometryFor(const TPageSettings &s, const QPaintDevice *device)
{
    const double kx = device->logicalDpiX() / MillimetresPerInch;
    const double ky = device->logicalDpiY() / MillimetresPerInch;
    const QSizeF paper = PaperSizeMm(device);
    const double printableWidth = paper.width() - s.leftMm - s.rightMm;
    TPageGeometry g;
    g.header = QRectF(s.leftMm * kx, s.topMm * ky, printableWidth * kx, HeaderHeightMm * ky);
    const double detailTop = s.topMm + HeaderHeightMm;
    const double detailHeight = paper.height() - s.bottomMm - detailTop;
    const double width = columnWidthMm(s, paper);
    for (int c = 0; c < qMax(1, s.columns); ++c) {
        const double left = s.leftMm + c * (width + s.columnSpaceMm);
        g.columns.append(QRectF(left * kx, detailTop * ky, width * kx, detailHeight * ky));
    }
    return g;
}

TReportPages Paginate(const QStringList &text, const TPageSettings &settings, QPaintDevice *device)
{
    TReportPages pages;
    pages.geometry = GeometryFor(settings, device);
    const QList<QRectF> &columns = pages.geometry.columns;
    const QFont font(settings.font, device);
    const QFontMetricsF metrics(font, device);
    const qreal lineHeight = metrics.lineSpacing();
    const qreal ascent = metrics.ascent();
    const qreal width = columns.first().width();
    const qreal top = columns.first().top();
    const qreal bottom = columns.first().bottom();

    int page = 0;
    int column = 0;
    qreal y = top;
    QStringList pieces;
    pages.lines.reserve(text.size());
    for (const QString &line : text) {
        pieces.clear();
        wrapLine(line, font, metrics, width, device, &pieces);
        for (QString &piece : pieces) {
            // A line that does not fit goes to the next column; one taller than
            // a whole column still takes a column of its own (and is clipped).
            if (y + lineHeight > bottom && y > top) {
                y = top;
                if (++column == columns.size()) {
                    column = 0;
                    ++page;
                }
            }
            TPlacedLine placed;
            placed.page = page;
            placed.column = column;
            placed.baseline = QPointF(columns[column].left(), y + ascent);
            placed.text = std::move(piece);
            pages.lines.append(std::move(placed));
            y += lineHeight;
        }
    }
    pages.pageCount = page + 1;
    return pages;
}

bool RenderReport(QPainter *painter, const QStringList &text, const TPageSettings &settings,
                  const std::function<bool()> &newPage, QString *error)
{
    QPaintDevice *device = painter->device();
    if (!CheckSettings(settings, error, PaperSizeMm(device)))
        return false;
    const TReportPages pages = Paginate(text, settings, device);
    const QList<QRectF> &columns = pages.geometry.columns;
    const QFont font(settings.font, device);

    qsizetype next = 0;
    for (int page = 0; page < pages.pageCount; ++page) {
        if (page > 0 && !newPage()) {
            if (error)
                *error = QStringLiteral("Page %1 of the report could not be started.").arg(page + 1);
            return false;
        }
        drawHeader(painter, pages.geometry.header, page + 1, device);
        painter->setFont(font);
        painter->setPen(settings.color);
        int clipColumn = -1;
        for (; next < pages.lines.size() && pages.lines[next].page == page; ++next) {
            const TPlacedLine &line = pages.lines[next];
            if (line.text.trimmed().isEmpty())
                continue;
            // Nothing is drawn outside its column: not over the bottom margin,
            // not into the next column.
            if (line.column != clipColumn) {
                clipColumn = line.column;
                painter->setClipRect(columns[clipColumn]);
            }
            painter->drawText(line.baseline, line.text);
        }
        painter->setClipping(false);
    }
    return true;
}

bool WriteReportPdf(const QString &path, const QStringList &text, const TPageSettings &settings,
                    const QString &title, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("\"%1\" cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("Skarvel"));
        writer.setTitle(title);
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("\"%1\" cannot be written.").arg(path);
            return false;
        }
        if (!RenderReport(&painter, text, settings, [&writer] { return writer.newPage(); }, error))
            return false;
        painter.end();
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("\"%1\" cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace ReportLayout
