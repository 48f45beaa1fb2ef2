#include "skarvel/news/NewsText.h"

#include <QTest>

using namespace NewsText;

class TestNewsText : public QObject
{
    Q_OBJECT

private slots:
    void skipPast_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<bool>("caseless");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("rest");
        QTest::newRow("found") << "ab<td>cd<td>ef" << "<td>" << false << 3 << "cd<td>ef";
        QTest::newRow("at the start") << "<td>x" << "<td>" << false << 1 << "x";
        QTest::newRow("missing drops length-1") << "abcdefg" << "<td>" << false << 0 << "defg";
        QTest::newRow("case differs, exact") << "x<TD>y" << "<td>" << false << 0 << "D>y";
        QTest::newRow("case differs, caseless") << "x<TD>y" << "<td>" << true << 2 << "y";
        QTest::newRow("cyrillic caseless") << "Курс ВАЛЮТ: 1" << "валют" << true << 6 << ": 1";
        QTest::newRow("short text, missing") << "ab" << "<td>" << false << 0 << "";
    }
    void skipPast()
    {
        QFETCH(QString, text);
        QFETCH(QString, marker);
        QFETCH(bool, caseless);
        QFETCH(int, position);
        QFETCH(QString, rest);
        QCOMPARE(SkipPast(text, marker, caseless ? Qt::CaseInsensitive : Qt::CaseSensitive), position);
        QCOMPARE(text, rest);
    }

    void textBefore()
    {
        QCOMPARE(TextBefore(QStringLiteral("12,5</td>")), QStringLiteral("12,5"));
        QCOMPARE(TextBefore(QStringLiteral("no tag here")), QString());
        QCOMPARE(TextBefore(QStringLiteral("a<!--/CONTENT-->b"), QStringLiteral("<!--/content-->"), Qt::CaseInsensitive),
                 QStringLiteral("a"));
        const QString unchanged = QStringLiteral("x<y");
        TextBefore(unchanged);
        QCOMPARE(unchanged, QStringLiteral("x<y"));
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        QTest::newRow("removal") << "1&nbsp;2&nbsp" << "&nbsp" << "" << "1;2";
        QTest::newRow("replacement holds the search once per occurrence") << "a-b-c" << "-" << "--" << "a--b--c";
        QTest::newRow("no occurrence") << "abc" << "x" << "y" << "abc";
        QTest::newRow("empty search") << "abc" << "" << "y" << "abc";
    }
    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(QString, result);
        QCOMPARE(ReplaceAll(text, search, replacement), result);
    }

    void trim()
    {
        QCOMPARE(Trim(QStringLiteral("\x01\t  курс \r\n\x1f")), QStringLiteral("курс"));
        QCOMPARE(Trim(QStringLiteral(" \t\r\n")), QString());
        QCOMPARE(Trim(QStringLiteral("a b")), QStringLiteral("a b"));
    }
};

QTEST_GUILESS_MAIN(TestNewsText)
#include "test_newstext.moc"
