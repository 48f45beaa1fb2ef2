/*
 * Tests TTextTable: which ids carry a text, the exact texts of some entries, how the language
 * offset steers TextOf, and which language a first run picks from a QLocale language. English
 * texts sit at ids 1 to 114 and Russian ones at the same id plus 200. The offset keeps its value
 * from one test to the next, so cleanup sets it back to English after each test.
 */
#include "common/TTextTable.h"

#include <QLocale>
#include <QtTest>

class TestTextTable : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { TTextTable::SetLanguageOffset(TTextTable::English); }
    void everyIdHasBothTexts();
    void exactTexts_data();
    void exactTexts();
    void textOfFollowsTheOffset();
    void firstRunLanguage_data();
    void firstRunLanguage();
};

void TestTextTable::everyIdHasBothTexts()
{
    // The ids the program shows; the others of 1..114 are not carried.
    const QList<int> absent = {1, 8, 9, 45, 46, 47, 65, 66, 82, 87};
    for (int id = 1; id <= 114; ++id) {
        const bool expected = !absent.contains(id);
        // An id and the same id plus 200 must both have a text or both have none.
        QVERIFY2(!TTextTable::Entry(id).isEmpty() == expected, qPrintable(QString::number(id)));
        QVERIFY2(!TTextTable::Entry(id + 200).isEmpty() == expected, qPrintable(QString::number(id + 200)));
    }
    // 0, 115, 315 and negative ids are outside the table and read as empty.
    QVERIFY(TTextTable::Entry(0).isEmpty());
    QVERIFY(TTextTable::Entry(115).isEmpty());
    QVERIFY(TTextTable::Entry(315).isEmpty());
    QVERIFY(TTextTable::Entry(-5).isEmpty());
}

void TestTextTable::exactTexts_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("text");
    QTest::newRow("2") << 2 << "View TV Programs";
    QTest::newRow("202") << 202 << "Просмотр телепрограмм";
    QTest::newRow("15 Monday") << 15 << "Monday";
    QTest::newRow("221 Sunday") << 221 << "Воскресенье";
    QTest::newRow("236 spelled right") << 236 << "Параметры прокси";
    // Inner quotes and blanks at either end are part of a text and must come back exactly.
    QTest::newRow("64 inner quotes")
        << 64 << "Mark The Channels You Want To Receive And Push The \"Receive TV Programs\" Button.";
    QTest::newRow("67 trailing blank") << 67 << "Downloading The Program ";
    QTest::newRow("267 trailing blank") << 267 << "Получаем программу ";
    QTest::newRow("69 blanks both ends") << 69 << " From ";
    QTest::newRow("269 blanks both ends") << 269 << " из ";
    QTest::newRow("70 leading blank") << 70 << " Is Executed";
    QTest::newRow("270 leading blank") << 270 << " сделано";
    // An entry may hold the English text in the Russian half.
    QTest::newRow("275 untranslated") << 275 << "Connection Failed";
    QTest::newRow("101") << 101 << "Next Mon";
    QTest::newRow("314") << 314 << "Канал успешно удален";
}

void TestTextTable::exactTexts()
{
    QFETCH(int, entry);
    QFETCH(QString, text);
    QCOMPARE(TTextTable::Entry(entry), text);
}

void TestTextTable::textOfFollowsTheOffset()
{
    QCOMPARE(TTextTable::LanguageOffset(), 0);
    // TextOf adds the current offset to the id: 52 at offset 0, then entry 252 once the offset is
    // 200.
    QCOMPARE(TextOf(52), QStringLiteral("Exit"));
    TTextTable::SetLanguageOffset(TTextTable::Russian);
    QCOMPARE(TTextTable::LanguageOffset(), 200);
    QCOMPARE(TextOf(52), QStringLiteral("Выход"));
    QCOMPARE(TTextTable::TextOf(112), QStringLiteral("Сделано"));
    // Only the two offsets exist.
    TTextTable::SetLanguageOffset(57);
    QCOMPARE(TTextTable::LanguageOffset(), 0);
}

void TestTextTable::firstRunLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("lang");
    // Only Russian gives "rus"; every other language, Ukrainian included, gives "eng".
    QTest::newRow("Russian") << int(QLocale::Russian) << "rus";
    QTest::newRow("English") << int(QLocale::English) << "eng";
    QTest::newRow("Ukrainian") << int(QLocale::Ukrainian) << "eng";
    QTest::newRow("German") << int(QLocale::German) << "eng";
}

void TestTextTable::firstRunLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, lang);
    QCOMPARE(TTextTable::FirstRunLanguage(language), lang);
}

QTEST_GUILESS_MAIN(TestTextTable)
#include "test_texttable.moc"
