/*
 * Checks the NewsText helpers on small fixed inputs: cutting text past a marker, taking text
 * before a tag, replacing every match, trimming, and bounding long text for reading. Each _data
 * slot adds named rows that QTest feeds one at a time to the slot of the same name, which fetches
 * the columns and compares.
 */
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
        // SkipPast returns the one-based place of the first match (index 2 gives 3) and leaves
        // only the text after the marker in its argument.
        QTest::newRow("found") << "ab<td>cd<td>ef" << "<td>" << false << 3 << "cd<td>ef";
        QTest::newRow("at the start") << "<td>x" << "<td>" << false << 1 << "x";
        // When the marker is missing it returns 0 and still drops marker length minus one
        // characters from the front: "abcdefg" loses "abc".
        QTest::newRow("missing drops length-1") << "abcdefg" << "<td>" << false << 0 << "defg";
        QTest::newRow("case differs, exact") << "x<TD>y" << "<td>" << false << 0 << "D>y";
        QTest::newRow("case differs, caseless") << "x<TD>y" << "<td>" << true << 2 << "y";
        // "Курс " is five characters, so the caseless match starts at index 5 and the position is
        // 6.
        QTest::newRow("cyrillic caseless") << "Курс ВАЛЮТ: 1" << "валют" << true << 6 << ": 1";
        // The rest keeps the text's own capitals even though the match ignored case.
        QTest::newRow("ukrainian and yo caseless, cut from the original")
            << "ҐРИВНЯ ЇЇ Ёлка, Є" << "ґривня її ёлка" << true << 1 << ", Є";
        // A text shorter than marker length minus one loses everything and ends empty.
        QTest::newRow("short text, missing") << "ab" << "<td>" << false << 0 << "";
    }
    void skipPast()
    {
        QFETCH(QString, text);
        QFETCH(QString, marker);
        QFETCH(bool, caseless);
        QFETCH(int, position);
        QFETCH(QString, rest);
        // The position is compared first; the text is checked next because SkipPast changes it in
        // place.
        QCOMPARE(SkipPast(text, marker, caseless ? Qt::CaseInsensitive : Qt::CaseSensitive), position);
        QCOMPARE(text, rest);
    }

    void textBefore()
    {
        QCOMPARE(TextBefore(QStringLiteral("12,5</td>")), QStringLiteral("12,5"));
        // Without a "<" the result is a null QString, not the whole text.
        QCOMPARE(TextBefore(QStringLiteral("no tag here")), QString());
        QCOMPARE(TextBefore(QStringLiteral("a<!--/CONTENT-->b"), QStringLiteral("<!--/content-->"), Qt::CaseInsensitive),
                 QStringLiteral("a"));
        // A const string shows that TextBefore leaves its argument as it was.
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
        // The replacement is not searched again, so each "-" becomes "--" once instead of growing
        // without end.
        QTest::newRow("replacement holds the search once per occurrence") << "a-b-c" << "-" << "--" << "a--b--c";
        QTest::newRow("no occurrence") << "abc" << "x" << "y" << "abc";
        // An empty search changes nothing.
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

    // Lines past a reader's line are cut with a note after them; a text past
    // a reader's total ends with a note; bounding twice is bounding once.
    void boundForReading_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("bounded");
        const QString longLine(MaxShownLineChars + 5, QLatin1Char('x'));
        const QString kept(MaxShownLineChars, QLatin1Char('x'));
        QTest::newRow("short lines stay") << QStringList{"a", "", "b"} << QStringList{"a", "", "b"};
        QTest::newRow("a long line is cut")
            << QStringList{"a", longLine, "b"} << QStringList{"a", kept, LineCutNote(5), "b"};
        // MaxShownLineChars − 1 letters and then a surrogate pair: a cut at the bound would split
        // the pair, so the cut moves back one unit and the note counts 3 dropped units, two for
        // the pair and one for "z".
        QString pairAtCut = QString(MaxShownLineChars - 1, QLatin1Char('y')) + QString::fromUcs4(U"😀") + "z";
        QTest::newRow("a pair of code units is never split")
            << QStringList{pairAtCut}
            << QStringList{QString(MaxShownLineChars - 1, QLatin1Char('y')), LineCutNote(3)};
        // Nine-character lines count ten each with their line break; the expected text keeps lines
        // up to 500 characters short of MaxShownChars and then ends with the whole-text note.
        QStringList many(MaxShownChars / 10, QStringLiteral("123456789"));
        QStringList manyBounded = many.mid(0, (MaxShownChars - 500) / 10);
        manyBounded << TextCutNote();
        QTest::newRow("a long text ends with a note") << many << manyBounded;
    }
    void boundForReading()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, bounded);
        QCOMPARE(BoundForReading(lines), bounded);
        // Bounding an already bounded list again must change nothing.
        QCOMPARE(BoundForReading(bounded), bounded);
    }

    void trim()
    {
        // Control characters below space count as whitespace at both ends; the space between words
        // stays.
        QCOMPARE(Trim(QStringLiteral("\x01\t  курс \r\n\x1f")), QStringLiteral("курс"));
        QCOMPARE(Trim(QStringLiteral(" \t\r\n")), QString());
        QCOMPARE(Trim(QStringLiteral("a b")), QStringLiteral("a b"));
    }
};

QTEST_GUILESS_MAIN(TestNewsText)
#include "test_newstext.moc"
