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

constexpr int Dpi = 300;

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
QList<QRectF> expectedColumns(const ReportLayout::TPageSettings &s)
{
    const double k = Dpi / 25.4;
    const double width = (210.0 - s.leftMm - s.rightMm - (s.columns - 1) * s.columnSpaceMm) / s.columns;
    const double top = s.topMm + 7.1;
    QList<QRectF> out;
    for (int c = 0; c < s.columns; ++c)
        out.append(QRectF((s.leftMm + c * (width + s.columnSpaceMm)) * k, top * k, width * k,
                          (297.0 - s.bottomMm - top) * k));
    return out;
}

ReportLayout::TPageSettings settingsOf(int columns, int space, int margin, int pointSize)
{
    ReportLayout::TPageSettings s;
    s.columns = columns;
    s.columnSpaceMm = space;
    s.leftMm = s.rightMm = s.topMm = s.bottomMm = margin;
    s.font = QFont(QStringLiteral("DejaVu Sans"), pointSize);
    return s;
}

QStringList numberedReport(int count, bool withLongLines)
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
    return text;
}

} // namespace

class TestReportLayout : public QObject
{
    Q_OBJECT

    int pages = 0;
    QList<TDrawnLine> body;
    QList<TRecordingEngine::TText> header;
    QList<TRecordingEngine::TLine> rules;

    // Renders on a fresh recording device and sorts what was drawn into the
    // header and the body lines.
    bool render(const QStringList &text, const ReportLayout::TPageSettings &s)
    {
        TRecordingDevice device(Dpi);
        QPainter painter(&device);
        QString error;
        const bool ok = ReportLayout::RenderReport(&painter, text, s, [&device] { return device.NewPage(); }, &error);
        painter.end();
        const QList<QRectF> columns = expectedColumns(s);
        pages = device.Engine().page + 1;
        body.clear();
        header.clear();
        rules = device.Engine().lines;
        for (const TRecordingEngine::TText &t : device.Engine().texts) {
            if (t.position.y() < columns.first().top()) {
                header.append(t);
                continue;
            }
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
        return ok;
    }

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
        const QStringList text = numberedReport(lines, true);
        QVERIFY(render(text, s));
        QVERIFY(pages > 1);

        // Reading order: page by page, column by column, top down.
        QList<TDrawnLine> reading = body;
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
        QCOMPARE(withoutBlanks(drawn), withoutBlanks(text.join(QString())));

        TRecordingDevice device(Dpi);
        const QFontMetricsF metrics(QFont(s.font, &device), &device);
        const QList<QRectF> rects = expectedColumns(s);
        for (const TDrawnLine &l : body) {
            QVERIFY2(l.column >= 0, qPrintable(l.text));
            const QRectF &r = rects[l.column];
            QVERIFY2(qAbs(l.left - r.left()) < 0.5, qPrintable(l.text));
            QVERIFY2(l.baseline - metrics.ascent() >= r.top() - 0.01, qPrintable(l.text));
            QVERIFY2(l.baseline + metrics.descent() <= r.bottom() + 0.01, qPrintable(l.text));
            QVERIFY2(metrics.horizontalAdvance(l.text.trimmed()) <= r.width() + 0.5, qPrintable(l.text));
        }

        // A header on every page: the label, the page number, the rule under them.
        for (int p = 0; p < pages; ++p) {
            QString headerText;
            for (const TRecordingEngine::TText &t : header)
                if (t.page == p)
                    headerText += t.text;
            QVERIFY2(headerText.contains(QString::number(p + 1)), qPrintable(headerText));
            QVERIFY2(withoutBlanks(headerText).contains(QStringLiteral("Skarvel-все")) || margin == 100,
                     qPrintable(headerText));
            const auto rule = std::find_if(rules.begin(), rules.end(),
                                           [p](const TRecordingEngine::TLine &l) { return l.page == p; });
            QVERIFY(rule != rules.end());
            QCOMPARE(qRound(rule->line.y1()), qRound((margin + 5.4) * Dpi / 25.4));
            QCOMPARE(qRound(rule->line.length()), qRound((210 - 2 * margin) * Dpi / 25.4));
        }
    }

    void pageCounts_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("extraLines"); // beyond whole pages
        QTest::addColumn<int>("wholePages");
        QTest::addColumn<int>("expectedPages");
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
        TRecordingDevice device(Dpi);
        const QFontMetricsF metrics(QFont(s.font, &device), &device);
        const int perColumn = int(std::floor(expectedColumns(s).first().height() / metrics.lineSpacing()));
        QStringList text;
        for (int i = 0; i < wholePages * perColumn * columns + extraLines; ++i)
            text << QStringLiteral("%1 Передача").arg(i);
        QVERIFY(render(text, s));
        QCOMPARE(pages, expectedPages);
        QCOMPARE(body.size(), text.size());
    }

    void columnsThatDoNotFitAreRefused()
    {
        const ReportLayout::TPageSettings s = settingsOf(5, 50, 10, 8);
        QString error;
        QVERIFY(!ReportLayout::CheckSettings(s, &error));
        QVERIFY(error.contains("5 columns"));
        QVERIFY(!render({"a"}, s));
        QVERIFY(body.isEmpty());
        QVERIFY(ReportLayout::CheckSettings(settingsOf(1, 0, 100, 8), &error));
    }

    void followsThePaperChosenForThePrinter()
    {
        TTempProgramDir dir;
        QPdfWriter writer(dir.FilePath("landscape.pdf"));
        writer.setResolution(Dpi);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        const ReportLayout::TReportPages pages =
            ReportLayout::Paginate({"a"}, settingsOf(1, 0, 10, 8), &writer);
        QCOMPARE(qRound(pages.geometry.columns.first().width()), qRound((297 - 20) * Dpi / 25.4));
        QCOMPARE(qRound(pages.geometry.columns.first().bottom()), qRound((210 - 10) * Dpi / 25.4));
    }

    void pdfFileHoldsThePages()
    {
        TTempProgramDir dir;
        const ReportLayout::TPageSettings s = settingsOf(1, 0, 10, 8);
        QStringList text;
        for (int i = 0; i < 200; ++i)
            text << QStringLiteral("%1 Передача").arg(i);
        QString error;
        QVERIFY2(ReportLayout::WriteReportPdf(dir.FilePath("out.pdf"), text, s, "Skarvel", &error), qPrintable(error));
        QVERIFY(render(text, s));
        const QByteArray pdf = dir.Read("out.pdf");
        QVERIFY(pdf.startsWith("%PDF-"));
        QCOMPARE(int(pdf.count("/Type /Page\n")), pages);

        QVERIFY(!ReportLayout::WriteReportPdf(dir.FilePath("missing/out.pdf"), text, s, "Skarvel", &error));
        QVERIFY(error.contains("missing/out.pdf"));
        QVERIFY(!QFile::exists(dir.FilePath("missing/out.pdf")));
    }
};

QTEST_MAIN(TestReportLayout)
#include "test_reportlayout.moc"
