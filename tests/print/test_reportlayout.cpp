// The column layout drawn on a recording device: every line once, in order,
// inside its column; page headers; page counts; the PDF file.
#include "skarvel/print/ReportLayout.h"
#include "tests/print/RecordingDevice.h"
#include "tests/support/TestSupport.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QtTest>
#include <cmath>

namespace {

// Default device resolution for render() and expectedColumns(); at 300 dpi one millimetre is about
// 11.81 device pixels.
constexpr int Dpi = 300;

// One body line as render() collects it: text runs on the same page, column and baseline are
// merged into it, and column stays -1 when its x lies in no column.
struct TDrawnLine
{
    int page;
    int column;
    qreal baseline;
    qreal left;
    QString text;
};

// Column rectangles of the settings, in device pixels, worked out here from
// the page size and the spin box values.
QList<QRectF> expectedColumns(const ReportLayout::TPageSettings &s, int dpi = Dpi)
{
    // Millimetres to device pixels; at the default 300 dpi k = 300 / 25.4 ≈ 11.81.
    const double k = dpi / 25.4;
    // A4 width less both side margins and the gaps, shared evenly: 3 columns, 5 mm gaps and 10 mm
    // margins give (210 - 20 - 10) / 3 = 60 mm each.
    const double width = (210.0 - s.leftMm - s.rightMm - (s.columns - 1) * s.columnSpaceMm) / s.columns;
    // Columns start 7.1 mm below the top margin, leaving room for the header and its rule, which
    // lies 5.4 mm below the margin.
    const double top = s.topMm + 7.1;
    QList<QRectF> out;
    // Column c starts c steps of width plus gap from the left margin (the second column above at
    // 10 + 65 = 75 mm) and runs down to the bottom margin of the 297 mm page.
    for (int c = 0; c < s.columns; ++c)
        out.append(QRectF((s.leftMm + c * (width + s.columnSpaceMm)) * k, top * k, width * k,
                          (297.0 - s.bottomMm - top) * k));
    return out;
}

// The same margin goes on all four sides, with the font at the given point size.
ReportLayout::TPageSettings settingsOf(int columns, int space, int margin, int pointSize)
{
    ReportLayout::TPageSettings s;
    s.columns = columns;
    s.columnSpaceMm = space;
    s.leftMm = s.rightMm = s.topMm = s.bottomMm = margin;
    s.font = QFont(QStringLiteral("DejaVu Sans"), pointSize);
    return s;
}

ReportText::TReportText numberedReport(int count, bool withLongLines)
{
    QStringList text;
    for (int i = 0; i < count; ++i) {
        QString line = QStringLiteral("L%1 20:00 Новости").arg(i, 4, 10, QLatin1Char('0'));
        if (withLongLines && i % 25 == 7)
            line += QStringLiteral(" и очень длинное описание передачи, которое никак не помещается в одну "
                                   "колонку и потому переносится%1").arg(i);
        text << line;
        if (i % 10 == 9)
            text << QString();
    }
    return {text, {}};
}

ReportText::TReportText plain(const QStringList &lines)
{
    return {lines, {}};
}

// Line height and widths as the layout measures them, in layout units.
QFontMetricsF layoutMetrics(const QFont &font)
{
    // Metrics of the font the layout itself measures with, so widths and heights are in layout
    // units, not device pixels.
    return QFontMetricsF(ReportLayout::LayoutFont(font));
}

// Whole lines that fit the first column of an A4 portrait page, floored, so callers can build
// reports that fill columns exactly.
int linesPerColumn(const ReportLayout::TPageSettings &s)
{
    const ReportLayout::TPageGeometry g = ReportLayout::GeometryFor(s, QSizeF(210, 297));
    return int(std::floor(g.columns.first().height() / layoutMetrics(s.font).lineSpacing()));
}

} // namespace

class TestReportLayout : public QObject
{
    Q_OBJECT

    int pages = 0;
    // Body lines of the last render() in drawing order; header holds the texts above the first
    // column and rules every line the engine recorded.
    QList<TDrawnLine> body;
    QList<TRecordingEngine::TText> header;
    QList<TRecordingEngine::TLine> rules;

    // Renders on a fresh recording device and sorts what was drawn into the
    // header and the body lines.
    bool render(const ReportText::TReportText &text, const ReportLayout::TPageSettings &s, int dpi = Dpi)
    {
        // A fresh device per call, so pages and texts of an earlier render never mix in.
        TRecordingDevice device(dpi);
        QPainter painter(&device);
        QString error;
        // The layout asks for each further page through this callback; the engine's page index
        // grows by one per call.
        const bool ok = ReportLayout::RenderReport(&painter, text, s, [&device] { return device.NewPage(); }, &error);
        painter.end();
        const QList<QRectF> columns = expectedColumns(s, dpi);
        // The engine's page is the zero-based index of the last page, so one more is the count.
        pages = device.Engine().page + 1;
        body.clear();
        header.clear();
        rules = device.Engine().lines;
        for (const TRecordingEngine::TText &t : device.Engine().texts) {
            // Anything above the top of the first column counts as header; this holds because
            // every column shares the same top.
            if (t.position.y() < columns.first().top()) {
                header.append(t);
                continue;
            }
            // With no gap the right edge of one column equals the left of the next, and because
            // the loop keeps the last match, such text is given to the later column.
            int column = -1;
            for (int c = 0; c < columns.size(); ++c)
                if (t.position.x() >= columns[c].left() - 0.5 && t.position.x() <= columns[c].right())
                    column = c;
            // Script runs of one line come as several items on one baseline.
            if (!body.isEmpty() && body.last().page == t.page && body.last().column == column &&
                qFuzzyCompare(body.last().baseline, t.position.y()))
                body.last().text += t.text;
            else
                body.append({t.page, column, t.position.y(), t.position.x(), t.text});
        }
        // The sorting runs even when rendering fails, and then body stays empty because nothing
        // was drawn.
        return ok;
    }

    // Drops all whitespace, so comparisons ignore where wrapping split a line and which spaces it
    // trimmed.
    static QString withoutBlanks(QString s) { return s.remove(QRegularExpression(QStringLiteral("\\s"))); }

private slots:
    void everyLineOnceInOrderInsideItsColumn_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("space");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<int>("lines");
        QTest::newRow("3 columns, 5 mm apart") << 3 << 5 << 10 << 8 << 900;
        QTest::newRow("5 columns, 2 mm apart, 10 pt") << 5 << 2 << 10 << 10 << 500;
        // Only 10 mm of width is left here, too narrow for the header label, so the label check
        // below is waived for this row.
        QTest::newRow("1 column, 100 mm margins") << 1 << 0 << 100 << 8 << 60;
        QTest::newRow("2 columns, 1 mm margins, 14 pt") << 2 << 0 << 1 << 14 << 300;
    }
    void everyLineOnceInOrderInsideItsColumn()
    {
        QFETCH(int, columns);
        QFETCH(int, space);
        QFETCH(int, margin);
        QFETCH(int, pointSize);
        QFETCH(int, lines);
        const ReportLayout::TPageSettings s = settingsOf(columns, space, margin, pointSize);
        const ReportText::TReportText text = numberedReport(lines, true);
        QVERIFY(render(text, s));
        // Each row has enough lines to need a page break, so breaks are tested too.
        QVERIFY(pages > 1);

        // Reading order: page by page, column by column, top down.
        QList<TDrawnLine> reading = body;
        // Stable, so pieces with equal page, column and baseline keep their drawing order.
        std::stable_sort(reading.begin(), reading.end(), [](const TDrawnLine &a, const TDrawnLine &b) {
            if (a.page != b.page)
                return a.page < b.page;
            if (a.column != b.column)
                return a.column < b.column;
            return a.baseline < b.baseline;
        });
        QString drawn;
        for (const TDrawnLine &l : reading)
            drawn += l.text;
        // The drawn text read in order equals the source joined, so every line appears once, in
        // order, with wrapped pieces joining back up.
        QCOMPARE(withoutBlanks(drawn), withoutBlanks(text.lines.join(QString())));

        // Inside its column, measured as the layout measures (layout units
        // scaled to the device).
        const QFontMetricsF metrics = layoutMetrics(s.font);
        // The layout measures at LayoutDpi whatever the device is, so layout metrics are scaled by
        // this factor to device pixels.
        const double k = Dpi / ReportLayout::LayoutDpi;
        const QList<QRectF> rects = expectedColumns(s);
        for (const TDrawnLine &l : body) {
            QVERIFY2(l.column >= 0, qPrintable(l.text));
            const QRectF &r = rects[l.column];
            // The left edge may sit up to a quarter of the column width inside the column, which
            // allows for the indent of wrapped lines.
            QVERIFY2(l.left >= r.left() - 0.5 && l.left <= r.left() + r.width() / 4 + 0.5, qPrintable(l.text));
            // The ascent above the baseline and the descent below it must both stay inside the
            // column, within 0.01 pixel.
            QVERIFY2(l.baseline - metrics.ascent() * k >= r.top() - 0.01, qPrintable(l.text));
            QVERIFY2(l.baseline + metrics.descent() * k <= r.bottom() + 0.01, qPrintable(l.text));
            QVERIFY2(l.left + metrics.horizontalAdvance(l.text.trimmed()) * k <= r.right() + 0.5, qPrintable(l.text));
        }

        // A header on every page: the label, the page number, the rule under them.
        for (int p = 0; p < pages; ++p) {
            QString headerText;
            for (const TRecordingEngine::TText &t : header)
                if (t.page == p)
                    headerText += t.text;
            // Page numbers in the header are one-based.
            QVERIFY2(headerText.contains(QString::number(p + 1)), qPrintable(headerText));
            QVERIFY2(withoutBlanks(headerText).contains(QStringLiteral("Skarvel-все")) || margin == 100,
                     qPrintable(headerText));
            // The first recorded line on the page is taken as that page's header rule.
            const auto rule = std::find_if(rules.begin(), rules.end(),
                                           [p](const TRecordingEngine::TLine &l) { return l.page == p; });
            QVERIFY(rule != rules.end());
            // The rule lies 5.4 mm below the top margin: with 10 mm margins that is round(15.4 ×
            // 300 / 25.4) = 182 pixels.
            QCOMPARE(qRound(rule->line.y1()), qRound((margin + 5.4) * Dpi / 25.4));
            // The rule spans the text width, 190 mm with 10 mm margins, or 2244 pixels.
            QCOMPARE(qRound(rule->line.length()), qRound((210 - 2 * margin) * Dpi / 25.4));
        }
    }

    void pageCounts_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("extraLines"); // beyond whole pages
        QTest::addColumn<int>("wholePages");
        QTest::addColumn<int>("expectedPages");
        // With no text at all the report still gives one page.
        QTest::newRow("empty report still has its page") << 3 << 0 << 0 << 1;
        QTest::newRow("one line") << 3 << 1 << 0 << 1;
        QTest::newRow("exactly one page") << 3 << 0 << 1 << 1;
        QTest::newRow("one line more") << 3 << 1 << 1 << 2;
        QTest::newRow("four pages and a bit, 2 columns") << 2 << 5 << 4 << 5;
        QTest::newRow("one column, three pages") << 1 << 0 << 3 << 3;
    }
    void pageCounts()
    {
        QFETCH(int, columns);
        QFETCH(int, extraLines);
        QFETCH(int, wholePages);
        QFETCH(int, expectedPages);
        const ReportLayout::TPageSettings s = settingsOf(columns, 0, 10, 8);
        const int perColumn = linesPerColumn(s);
        QStringList text;
        // For "one line more" with 3 columns this is 3 × perColumn + 1 lines, so exactly one line
        // spills onto a second page.
        for (int i = 0; i < wholePages * perColumn * columns + extraLines; ++i)
            text << QStringLiteral("%1 Передача").arg(i);
        QVERIFY(render(plain(text), s));
        QCOMPARE(pages, expectedPages);
        // These short lines never wrap, so each source line becomes exactly one drawn line.
        QCOMPARE(body.size(), text.size());
    }

    void columnsThatDoNotFitAreRefused()
    {
        // Four 50 mm gaps and 20 mm of margins exceed the 210 mm page, giving (210 - 20 - 200) / 5
        // = -2 mm per column.
        const ReportLayout::TPageSettings s = settingsOf(5, 50, 10, 8);
        QString error;
        QVERIFY(!ReportLayout::CheckSettings(s, &error));
        QVERIFY(error.contains("5 columns"));
        // A refused layout also fails in RenderReport and draws no body line.
        QVERIFY(!render(plain({"a"}), s));
        QVERIFY(body.isEmpty());
        // A single column of only 10 mm is still accepted.
        QVERIFY(ReportLayout::CheckSettings(settingsOf(1, 0, 100, 8), &error));
    }

    void followsThePaperChosenForThePrinter()
    {
        TTempProgramDir dir;
        QPdfWriter writer(dir.FilePath("landscape.pdf"));
        writer.setResolution(Dpi);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        const ReportLayout::TReportPages pages =
            ReportLayout::Paginate(plain({"a"}), settingsOf(1, 0, 10, 8), ReportLayout::PaperSizeMm(&writer));
        const double k = ReportLayout::LayoutDpi / 25.4;
        // In landscape the page is 297 mm wide; less the two 10 mm margins this gives the one
        // column's width in layout units.
        QCOMPARE(qRound(pages.geometry.columns.first().width()), qRound((297 - 20) * k));
        // The column ends 10 mm above the 210 mm landscape page height.
        QCOMPARE(qRound(pages.geometry.columns.first().bottom()), qRound((210 - 10) * k));
    }

    // The preview, the printer and the PDF file get the same pages: the
    // layout does not depend on the resolution of the device.
    void samePagesOnEveryDevice_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("pointSize");
        QTest::newRow("3 columns, 8 pt") << 3 << 8;
        QTest::newRow("2 columns, 11 pt") << 2 << 11;
    }
    void samePagesOnEveryDevice()
    {
        QFETCH(int, columns);
        QFETCH(int, pointSize);
        const ReportLayout::TPageSettings s = settingsOf(columns, 3, 10, pointSize);
        const ReportText::TReportText text = numberedReport(6000, true);
        QList<QList<TDrawnLine>> drawn;
        QList<int> pageCounts;
        // The same report is rendered at four device resolutions.
        for (int dpi : {96, 300, 600, 1200}) {
            QVERIFY(render(text, s, dpi));
            pageCounts.append(pages);
            QList<TDrawnLine> scaled = body;
            for (TDrawnLine &l : scaled) {
                // Positions are scaled to 1200 dpi so that every run can be compared with the
                // first, within one pixel.
                l.baseline *= 1200.0 / dpi;
                l.left *= 1200.0 / dpi;
            }
            drawn.append(scaled);
        }
        // More than 20 pages, so a drift in line positions from one resolution to another would
        // add up and change the breaks.
        QVERIFY(pageCounts.first() > 20);
        for (int i = 1; i < drawn.size(); ++i) {
            QCOMPARE(pageCounts[i], pageCounts.first());
            QCOMPARE(drawn[i].size(), drawn.first().size());
            for (int j = 0; j < drawn[i].size(); ++j) {
                QCOMPARE(drawn[i][j].page, drawn.first()[j].page);
                QCOMPARE(drawn[i][j].column, drawn.first()[j].column);
                QVERIFY(qAbs(drawn[i][j].baseline - drawn.first()[j].baseline) < 1.0);
            }
        }
        TTempProgramDir dir;
        QString error;
        QVERIFY2(ReportLayout::WriteReportPdf(dir.FilePath("out.pdf"), text, s, "Skarvel", &error), qPrintable(error));
        // Counting "/Type /Page" followed by a newline finds only page objects, since the page
        // tree's "/Type /Pages" does not match.
        QCOMPARE(int(dir.Read("out.pdf").count("/Type /Page\n")), pageCounts.first());
    }

    // A heading (with the blank lines and headings after it) is never the last
    // thing in a column: it goes on with the first line it heads.
    void headingNeverStandsAloneAtTheFoot_data()
    {
        QTest::addColumn<int>("fromFoot"); // rows left in the column when the heading comes
        QTest::addColumn<QStringList>("group");
        QTest::addColumn<QList<int>>("headings"); // in group
        QTest::addColumn<bool>("moves");
        // A heading on the very last row cannot stay there, so it moves to the next column.
        QTest::newRow("channel on the last row") << 1 << QStringList{"Канал 1", " ", "20:00 Новости"}
                                                 << QList<int>{0} << true;
        QTest::newRow("channel and separator fit, its programme not")
            << 2 << QStringList{"Канал 1", " ", "20:00 Новости"} << QList<int>{0} << true;
        // With three rows left, the heading, the separator and the programme all fit, so nothing
        // moves.
        QTest::newRow("channel with its first programme fits")
            << 3 << QStringList{"Канал 1", " ", "20:00 Новости"} << QList<int>{0} << false;
        // Five rows hold the weekday, two blanks, the channel and the separator, but not the
        // programme, so the whole group moves.
        QTest::newRow("weekday and first channel heading")
            << 5 << QStringList{"Вторник", "", "", "Канал 1", " ", "20:00 Новости"} << QList<int>{0, 3} << true;
        QTest::newRow("weekday heading its selections") << 1 << QStringList{"Вторник", "", "20:00 Фильм - К"}
                                                        << QList<int>{0} << true;
    }
    void headingNeverStandsAloneAtTheFoot()
    {
        QFETCH(int, fromFoot);
        QFETCH(QStringList, group);
        QFETCH(QList<int>, headings);
        QFETCH(bool, moves);
        const ReportLayout::TPageSettings s = settingsOf(2, 4, 10, 9);
        ReportText::TReportText text;
        // Ordinary lines fill the first column until only fromFoot rows are left.
        const int before = linesPerColumn(s) - fromFoot;
        for (int i = 0; i < before; ++i)
            text.lines << QStringLiteral("%1 Передача").arg(i);
        // Heading indices count within the whole text, so the group's offset is added to them.
        for (int h : headings)
            text.headings << before + h;
        text.lines << group << "21:00 Кино";
        const ReportLayout::TReportPages pages = ReportLayout::Paginate(text, s);
        // Equal counts mean no line was wrapped or lost, so indices in pages.lines match
        // text.lines.
        QCOMPARE(pages.lines.size(), text.lines.size());
        const ReportLayout::TPlacedLine &heading = pages.lines[before];
        QCOMPARE(heading.text, group.first());
        // With two columns, a moved heading lands in the second column of the same page.
        QCOMPARE(heading.column, moves ? 1 : 0);
        // The group's last line, the programme it heads, ends up in the same column as the
        // heading.
        QCOMPARE(pages.lines[before + group.size() - 1].column, heading.column);
        if (moves)
            QCOMPARE(heading.baseline.y(), pages.lines.first().baseline.y());
    }

    void headingTallerThanAColumnDoesNotLoop()
    {
        ReportLayout::TPageSettings s = settingsOf(1, 0, 10, 12);
        // 130 mm top and bottom margins leave a column only about 30 mm tall.
        s.topMm = s.bottomMm = 130;
        ReportText::TReportText text;
        text.lines << "Передача";
        // More headings in a row than a column holds, so keeping them with the next line cannot
        // succeed; pagination must still place every line and end within three pages.
        for (int i = 0; i < linesPerColumn(s) + 3; ++i) {
            // Each heading's index is the size of the text before it is appended, which is its own
            // index.
            text.headings << int(text.lines.size());
            text.lines << QStringLiteral("Канал %1").arg(i);
        }
        text.lines << "20:00 Новости";
        const ReportLayout::TReportPages pages = ReportLayout::Paginate(text, s);
        QCOMPARE(pages.lines.size(), text.lines.size());
        QVERIFY(pages.pageCount <= 3);
    }

    // The further lines of a wrapped programme stand in, so they do not read
    // as a programme of their own.
    void wrappedLinesAreIndented()
    {
        const ReportLayout::TPageSettings s = settingsOf(3, 4, 10, 10);
        const QString programme = QStringLiteral("20:00 20:00 Художественный фильм с очень длинным названием, "
                                                 "которое занимает несколько строк колонки");
        const ReportLayout::TReportPages pages =
            ReportLayout::Paginate(plain({"Канал 1", programme, "21:00 Кино"}), s);
        QVERIFY(pages.lines.size() >= 5);
        const qreal left = pages.geometry.columns.first().left();
        const qreal right = pages.geometry.columns.first().right();
        const QFontMetricsF metrics = layoutMetrics(s.font);
        // The indent is the width of a time and a space in the layout font.
        const qreal indent = metrics.horizontalAdvance(QStringLiteral("00:00 "));
        QCOMPARE(pages.lines.first().baseline.x(), left);
        QCOMPARE(pages.lines[1].baseline.x(), left);
        QString joined = pages.lines[1].text;
        // Every piece after the first, up to the next programme, stands in by the indent and still
        // ends inside the column.
        for (int i = 2; i < pages.lines.size() - 1; ++i) {
            QCOMPARE(pages.lines[i].baseline.x(), left + indent);
            QVERIFY(pages.lines[i].baseline.x() + metrics.horizontalAdvance(pages.lines[i].text.trimmed()) <= right);
            joined += pages.lines[i].text;
        }
        // The pieces join back to the programme exactly, so wrapping drops no characters.
        QCOMPARE(joined, programme);
        // The next programme starts at the column's left again.
        QCOMPARE(pages.lines.last().baseline.x(), left);
    }

    void headerCarriesTheHomePage()
    {
        ReportLayout::TPageSettings s = settingsOf(3, 0, 10, 8);
        s.homePage = QStringLiteral("https://tv.example.net/");
        QVERIFY(render(plain({"a"}), s));
        QString text;
        for (const TRecordingEngine::TText &t : header)
            text += t.text;
        // The home page set in the settings appears in parentheses in the header.
        QVERIFY2(withoutBlanks(text).contains("бесплатно(https://tv.example.net/)"), qPrintable(text));
    }

    void pdfFileHoldsThePages()
    {
        TTempProgramDir dir;
        const ReportLayout::TPageSettings s = settingsOf(1, 0, 10, 8);
        ReportText::TReportText text;
        for (int i = 0; i < 200; ++i)
            text.lines << QStringLiteral("%1 Передача").arg(i);
        QString error;
        QVERIFY2(ReportLayout::WriteReportPdf(dir.FilePath("out.pdf"), text, s, "Skarvel", &error), qPrintable(error));
        // The same text on the recording device gives the page count the file must match.
        QVERIFY(render(text, s));
        const QByteArray pdf = dir.Read("out.pdf");
        QVERIFY(pdf.startsWith("%PDF-"));
        QCOMPARE(int(pdf.count("/Type /Page\n")), pages);

        // Writing into a missing folder fails, the error names the path and no file is left
        // behind.
        QVERIFY(!ReportLayout::WriteReportPdf(dir.FilePath("missing/out.pdf"), text, s, "Skarvel", &error));
        QVERIFY(error.contains("missing/out.pdf"));
        QVERIFY(!QFile::exists(dir.FilePath("missing/out.pdf")));
    }
};

QTEST_MAIN(TestReportLayout)
#include "test_reportlayout.moc"
