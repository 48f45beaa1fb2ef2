#include "skarvel/news/TNewsTextArea.h"

#include <QApplication>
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
        const QStringList lines{QStringLiteral("Информация получена"), QStringLiteral("https://www.cbr.ru/"), QString(),
                                QStringLiteral("840\tUSD\t{1}\t<b>Доллар</b>"), QString()};
        area.SetLines(lines);
        QCOMPARE(area.Lines(), lines);
        QCOMPARE(area.document()->blockCount(), lines.size());
        QCOMPARE(area.toPlainText(), lines.join(QLatin1Char('\n')));
        const QTextBlock link = area.document()->findBlockByNumber(1);
        const QTextCharFormat format = link.begin().fragment().charFormat();
        QVERIFY(format.isAnchor());
        QCOMPARE(format.anchorHref(), QStringLiteral("https://www.cbr.ru/"));
        QVERIFY(area.isReadOnly());
        QVERIFY(!area.isUndoRedoEnabled());
        QCOMPARE(area.focusPolicy(), Qt::ClickFocus);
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
        cursor.setPosition(cursor.position() + 3);
        const QPoint at = area.cursorRect(cursor).center();
        QTest::mouseClick(area.viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toUrl(), QUrl(QStringLiteral("https://bank.example/")));
        QCOMPARE(area.Lines(), (QStringList{QStringLiteral("Курсы"), QStringLiteral("https://bank.example/")}));
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestNewsTextArea test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_newstextarea.moc"
