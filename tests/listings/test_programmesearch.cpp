// Finding programmes of the shown week by the words of their line.
#include "skarvel/listings/ProgrammeSearch.h"
#include "skarvel/store/WeekStore.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

// Each test writes a week under 05012004/, loads a TProgrammeSearch over it and checks the hits,
// rendered with Format, against the lines they must come from.
class TestProgrammeSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTempProgramDir> dir;
    const QStringList dayNames{"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
    const QDate monday{2004, 1, 5};

    // A failed load returns its error as the only entry, so a failing comparison prints it.
    QStringList find(const QString &query)
    {
        TProgrammeSearch search;
        QString error;
        if (!search.Load(QStringLiteral("05012004/"), &error))
            return {error};
        QStringList out;
        for (const auto &hit : search.Find(query))
            out << TProgrammeSearch::Format(hit, monday, dayNames);
        return out;
    }

private slots:
    void init()
    {
        dir = std::make_unique<TTempProgramDir>();
        // Пропавший's file is never written, so loading has to get past a missing file.
        dir->WriteLines("05012004/aplp.dat", {"Новости 24:news.txt", "Пропавший:gone.txt", "Кино:kino.txt"});
        // Two header lines come first, then Monday's block with a description line and 0.40 after
        // midnight, then Tuesday's block after the blank line.
        dir->WriteLines("05012004/news.txt",
                        {"Новости 24", "  05.01.2004 - 11.01.2004", "", "06:00 Утренние новости", "Описание: фильм",
                         "20:00 Погода", "23:30 Поздний ФИЛЬМ", "0.40 Ночной эфир", " ", "06:00 Новости вторника"});
        // Each empty line opens a day: Monday, Tuesday, five more, and an eighth for "Лишний
        // день".
        dir->WriteLines("05012004/kino.txt", {"", "21:00 Ёлка", "22:00 Фильм о фильме", "", "06:00 Елки-палки",
                                              "", "", "", "", "", "", "07:00 Лишний день"});
    }
    void cleanup() { dir.reset(); }

    void queries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("letter case, ordered by moment across channels")
            << "фильм"
            << QStringList{"Пн 05.01, 22:00 Фильм о фильме — Кино", "Пн 05.01, 23:30 Поздний ФИЛЬМ — Новости 24"};
        QTest::newRow("ё typed finds е") << "ёлки" << QStringList{"Вт 06.01, 06:00 Елки-палки — Кино"};
        QTest::newRow("е typed finds ё") << "елка" << QStringList{"Пн 05.01, 21:00 Ёлка — Кино"};
        QTest::newRow("a word in the middle, after midnight still Monday's")
            << "ЭФИР" << QStringList{"Пн 05.01, 00:40 Ночной эфир — Новости 24"};
        QTest::newRow("every word, in any order")
            << "  фильме   фильм о " << QStringList{"Пн 05.01, 22:00 Фильм о фильме — Кино"};
        QTest::newRow("a channel name matches only where the line holds it")
            << "новости" << QStringList{"Пн 05.01, 06:00 Утренние новости — Новости 24",
                                        "Вт 06.01, 06:00 Новости вторника — Новости 24"};
        // Neither word appears in a programme line: "описание" is only in the description and
        // "05.01" only in the header.
        QTest::newRow("descriptions and headers are not programmes") << "описание 05.01" << QStringList();
        QTest::newRow("nothing found") << "футбол" << QStringList();
        QTest::newRow("no words") << "   " << QStringList();
        // The eighth block lies past Sunday, so its line is not searched.
        QTest::newRow("after the seventh day nothing counts") << "лишний" << QStringList();
    }
    void queries()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(find(query), expected);
    }

    void correctionsAsInTheDayView()
    {
        // -2 hours move the 23:30 film before the other channel's 22:00 one;
        // the time shown is the one the day view puts in front.
        dir->WriteLines("times.dat", {"Новости 24|-2|0", "Кино|0|30"});
        QCOMPARE(find("фильм"), (QStringList{"Пн 05.01, 21:30 Поздний ФИЛЬМ — Новости 24",
                                             "Пн 05.01, 22:30 Фильм о фильме — Кино"}));
        // 00:40 less 2 hours is 22:40, still in Monday's block.
        QCOMPARE(find("эфир"), QStringList{"Пн 05.01, 22:40 Ночной эфир — Новости 24"});
    }

    void hitPointsAtItsDayViewLine()
    {
        // With +1 hour for Кино, the time in front of its lines differs from the one in the file.
        dir->WriteLines("times.dat", {"Кино|1|0"});
        TProgrammeSearch search;
        QString error;
        QVERIFY2(search.Load(QStringLiteral("05012004/"), &error), qPrintable(error));
        QList<WeekStore::TChannelIndexEntry> channels;
        QVERIFY(WeekStore::ReadChannelIndex(QStringLiteral("05012004/"), &channels, &error));
        // "е" hits Утренние новости, Ёлка through ё, Фильм о фильме and Елки-палки; the
        // description also holds е but is no programme.
        const QList<TProgrammeSearch::THit> hits = search.Find(QStringLiteral("е"));
        QCOMPARE(hits.size(), 4);
        for (const auto &hit : hits) {
            std::array<QStringList, 7> days;
            QVERIFY(WeekStore::LoadChannelWeekLines(QStringLiteral("05012004/"), channels.at(hit.channel), &days, &error));
            // This holds only if the day-view line at hit.line begins with hit.time, so the hit's
            // time, day and line index agree with what the day view loads.
            QCOMPARE(days.at(hit.day).value(hit.line), hit.time + QLatin1Char(' ') + days.at(hit.day).value(hit.line).mid(6));
            // The title is the tail of that same line.
            QVERIFY(days.at(hit.day).value(hit.line).endsWith(hit.title));
        }
    }

    void refreshSeesChangedFiles()
    {
        TProgrammeSearch search;
        QString error;
        QVERIFY(search.Load(QStringLiteral("05012004/"), &error));
        QCOMPARE(search.Find(QStringLiteral("погода")).value(0).time, QStringLiteral("20:00"));
        dir->WriteLines("times.dat", {"Новости 24|1|0"});
        // Refresh picks up the new correction, moving Погода from 20:00 to 21:00.
        QVERIFY(search.Refresh(&error));
        QCOMPARE(search.Find(QStringLiteral("погода")).value(0).time, QStringLiteral("21:00"));
        dir->WriteLines("05012004/kino.txt", {"", "21:00 Погода на завтра"});
        QVERIFY(search.Refresh(&error));
        // The rewritten kino.txt now holds a second Погода.
        QCOMPARE(search.Find(QStringLiteral("погода")).size(), 2);
    }

    // At one moment the hits go by channel, then by line, whether the week's
    // moments lie close (counted into place) or a correction spreads them far
    // apart (sorted).
    void equalMomentsByChannelThenLine_data()
    {
        QTest::addColumn<QStringList>("times");
        QTest::newRow("moments close together") << QStringList();
        QTest::newRow("a correction far out") << QStringList{"Далеко|0|9999999"};
    }
    void equalMomentsByChannelThenLine()
    {
        QFETCH(QStringList, times);
        // Three channels, where the third has a 20:00 line of its own whose place depends on the
        // correction.
        dir->WriteLines("05012004/aplp.dat", {"Первый:a.txt", "Второй:b.txt", "Далеко:c.txt"});
        dir->WriteLines("05012004/a.txt", {"", "19:00 Матч до", "20:00 Матч один", "20:00 Матч два"});
        dir->WriteLines("05012004/b.txt", {"", "20:00 Матч три", "21:00 Матч после"});
        dir->WriteLines("05012004/c.txt", {"", "20:00 Матч далеко"});
        dir->WriteLines("times.dat", times);
        TProgrammeSearch search;
        QString error;
        QVERIFY2(search.Load(QStringLiteral("05012004/"), &error), qPrintable(error));
        QStringList titles;
        // The third channel's hit is left out of the check, since only the order of the first two
        // is fixed.
        for (const auto &hit : search.Find(QStringLiteral("матч")))
            if (hit.channel != 2)
                titles << hit.title;
        // 19:00 comes first, then at 20:00 the first channel's two lines in file order and the
        // second channel's line, then 21:00.
        QCOMPARE(titles, (QStringList{"Матч до", "Матч один", "Матч два", "Матч три", "Матч после"}));
    }

    void malformedCorrectionCostsOnlyItself()
    {
        // The bad line is skipped, while the good one still moves Ёлка from 21:00 to 22:00.
        dir->WriteLines("times.dat", {"Кино|1|0", "Кино|x|0"});
        QCOMPARE(find("ёлка"), QStringList{"Пн 05.01, 22:00 Ёлка — Кино"});
    }
};

QTEST_GUILESS_MAIN(TestProgrammeSearch)
#include "test_programmesearch.moc"
