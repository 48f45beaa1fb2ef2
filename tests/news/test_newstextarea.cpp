/*
 * Checks the read-only widget that shows news lines: finding links in a line, the round trip of
 * lines through the document, tab stops that line up rate tables, and a click on a link emitting
 * URLClick with its address. Widgets need a real QApplication, so main sets the offscreen platform
 * before creating one and runs the tests itself.
 */
#include "skarvel/news/TNewsTextArea.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

class TestNewsTextArea : public QObject
{
    Q_OBJECT

private slots:
    void findLinks_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("urls");
        // Tab-separated rate rows hold no link.
        QTest::newRow("none") << "036\tAUD\t1\tАвстралийский доллар" << QStringList() << QStringList();
        QTest::newRow("whole line") << "https://www.cbr.ru/" << QStringList{"https://www.cbr.ru/"}
                                    << QStringList{"https://www.cbr.ru/"};
        QTest::newRow("in a sentence") << "Подробнее: http://bank.example/kurs?d=1, и www.nbk.example."
                                       << QStringList{"http://bank.example/kurs?d=1", "www.nbk.example"}
                                       << QStringList{"http://bank.example/kurs?d=1", "http://www.nbk.example"};
    }
    void findLinks()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, urls);
        QStringList foundTexts, foundUrls;
        // Each link is turned back into text through its start and length, so the spans are
        // checked as well as the urls.
        for (const auto &l : TNewsTextArea::FindLinks(line)) {
            foundTexts << line.mid(l.start, l.length);
            foundUrls << l.url.toString();
        }
        QCOMPARE(foundTexts, texts);
        QCOMPARE(foundUrls, urls);
    }

    void linesAndLinks()
    {
        TNewsTextArea area;
        // Empty lines and markup-like text must come back as written; toPlainText shows the "<b>"
        // tags as literal characters.
        const QStringList lines{QStringLiteral("Информация получена"), QStringLiteral("https://www.cbr.ru/"), QString(),
                                QStringLiteral("840\tUSD\t{1}\t<b>Доллар</b>"), QString()};
        area.SetLines(lines);
        QCOMPARE(area.Lines(), lines);
        QCOMPARE(area.document()->blockCount(), lines.size());
        QCOMPARE(area.toPlainText(), lines.join(QLatin1Char('\n')));
        const QTextBlock link = area.document()->findBlockByNumber(1);
        const QTextCharFormat format = link.begin().fragment().charFormat();
        // The link line becomes an anchor whose href is its own text.
        QVERIFY(format.isAnchor());
        QCOMPARE(format.anchorHref(), QStringLiteral("https://www.cbr.ru/"));
        QVERIFY(area.isReadOnly());
        QVERIFY(!area.isUndoRedoEnabled());
        QCOMPARE(area.focusPolicy(), Qt::ClickFocus);
    }

    // The lines of a rate table line up: each column starts at the same place
    // in every line, however wide the cells before it are.
    void columnsLineUp()
    {
        TNewsTextArea area;
        // Shown at a fixed size so the document is laid out at a known width.
        area.resize(900, 300);
        area.show();
        const QStringList lines{QStringLiteral("Информация получена"),
                                QStringLiteral("Цифр. Код\tБукв. Код\tЕдиниц\tВалюта\tКурс"),
                                QStringLiteral("036\tAUD\t1\tАвстралийский доллар\t61,7269"),
                                QStringLiteral("960\tXDR\t1\tСДР (специальные права заимствования)\t105,0000"),
                                QStringLiteral("8\tW\t10000\tВон\t5,3")};
        area.SetLines(lines);
        QCOMPARE(area.Lines(), lines);
        QCOMPARE(area.toPlainText(), lines.join(QLatin1Char('\n')));
        // Where each cell starts, line by line, as laid out.
        const auto cellStarts = [&](int blockNumber) {
            const QTextBlock block = area.document()->findBlockByNumber(blockNumber);
            // Kept for its side effect: it makes the layout lay out the block, so block.layout()
            // has lines to query.
            area.document()->documentLayout()->blockBoundingRect(block);
            QList<int> starts;
            const QString text = block.text();
            for (qsizetype i = 0; i < text.size(); ++i)
                if (text.at(i) == QLatin1Char('\t'))
                    starts << qRound(block.layout()->lineForTextPosition(int(i + 1)).cursorToX(int(i + 1)));
            return starts;
        };
        const QList<int> heads = cellStarts(1);
        // The header has four tabs, so there are four cell starts for five columns.
        QCOMPARE(heads.size(), 4);
        for (int b = 2; b <= 4; ++b)
            QCOMPARE(cellStarts(b), heads);
        // Each column starts after the widest cell of the one before it.
        const QFontMetricsF metrics(area.document()->defaultFont());
        // The fifth column must start past the widest fourth-column cell, the long name in row 3.
        QVERIFY(heads.at(3) > metrics.horizontalAdvance(QStringLiteral("СДР (специальные права заимствования)")));
        // A line without tabs keeps the plain layout.
        QVERIFY(area.document()->findBlockByNumber(0).blockFormat().tabPositions().isEmpty());
    }

    void clickOpensLink()
    {
        TNewsTextArea area;
        area.resize(500, 200);
        area.SetLines({QStringLiteral("Курсы"), QStringLiteral("https://bank.example/")});
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QSignalSpy clicked(&area, &TNewsTextArea::URLClick);
        QTextCursor cursor(area.document()->findBlockByNumber(1));
        // Three characters into the link line falls inside the link, away from its edges.
        cursor.setPosition(cursor.position() + 3);
        const QPoint at = area.cursorRect(cursor).center();
        QTest::mouseClick(area.viewport(), Qt::LeftButton, {}, at);
        // Polls, because the signal may be delivered after the click returns.
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toUrl(), QUrl(QStringLiteral("https://bank.example/")));
        // A click must leave the lines as they were.
        QCOMPARE(area.Lines(), (QStringList{QStringLiteral("Курсы"), QStringLiteral("https://bank.example/")}));
    }
};

int main(int argc, char **argv)
{
    // Set before QApplication is built, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestNewsTextArea test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_newstextarea.moc"
