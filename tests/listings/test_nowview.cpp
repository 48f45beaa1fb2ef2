// The Now list over a small week store: moments across midnight, corrections,
// hours ahead, missing files and a week without listings.
#include "common/TextFile.h"
#include "skarvel/listings/NowView.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

// Each test writes a small week under 05012004/ and calls NowView::BuildNowList for a moment and a
// number of hours ahead, then compares the lines it builds.
class TestNowView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTempProgramDir> dir;

    static QDateTime at(int day, int hour, int minute)
    {
        // January 2004: Monday the 5th opens the fixture week.
        return QDateTime(QDate(2004, 1, day), QTime(hour, minute));
    }

private slots:
    void init()
    {
        dir = std::make_unique<TTempProgramDir>();
        // Пропавший's file is never written, so each list below also shows that a missing file
        // costs only its own channel.
        dir->WriteLines("05012004/aplp.dat", {"Канал 1:k1.txt", "Пропавший:gone.txt", "Канал 2:k2.txt"});
        // After the header, an empty line opens Monday and the blank one opens Tuesday; "Описание"
        // has no time and is no programme.
        dir->WriteLines("05012004/k1.txt", {"Программа Канал 1", "", "06:00 Утро", "Описание", "20:00 Новости",
                                            "21:00 Фильм", "23:30 Поздний фильм", "0.40 Ночной эфир", " ",
                                            "06:00 Утро вт", "20:00 Новости вт"});
        dir->WriteLines("05012004/k2.txt", {"", "20:00 Спорт", "22:00 Кино", "00:30 Ночь", " ", "07:00 Утро"});
    }
    void cleanup() { dir.reset(); }

    void buildsTheListOfTheMoment_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("hoursAhead");
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QStringList>("expected");

        // Expected lines begin with the time of day after any correction, followed by the listing
        // line as written.
        QTest::newRow("ahead 0: only what starts exactly now; later channel first at the same time")
            << at(5, 20, 0) << 0 << QStringList()
            << QStringList{"20:00 20:00 Спорт - Канал 2", "20:00 20:00 Новости - Канал 1"};
        QTest::newRow("ahead 0: the programmes on the air")
            << at(5, 20, 30) << 0 << QStringList()
            << QStringList{"20:00 20:00 Спорт - Канал 2", "20:00 20:00 Новости - Канал 1"};
        QTest::newRow("seconds do not count: 20:00:40 is still 20:00")
            << at(5, 20, 0).addSecs(40) << 0 << QStringList()
            << QStringList{"20:00 20:00 Спорт - Канал 2", "20:00 20:00 Новости - Канал 1"};
        // Кино at 22:00, begun 1 h 10 min before, stays in.
        QTest::newRow("a film begun 2 h 10 min ago is left out")
            << at(5, 23, 10) << 0 << QStringList() << QStringList{"22:00 22:00 Кино - Канал 2"};
        // One hour ahead of 00:20 reaches 01:20, so Ночь at 00:30 and Ночной эфир at 00:40 come
        // in, and the 23:30 film sorts last by time of day.
        QTest::newRow("Tuesday 00:20: Monday's 23:30 on the air, 00:40 coming, by time of day")
            << at(6, 0, 20) << 1 << QStringList()
            << QStringList{"00:30 00:30 Ночь - Канал 2", "00:40 0.40 Ночной эфир - Канал 1",
                           "23:30 23:30 Поздний фильм - Канал 1"};
        // Кино's 22:00 becomes 21:00 and is on the air, and Ночь's 00:30 becomes 23:30, within the
        // hour to 23:50; Фильм, begun 1 h 50 min before, still counts.
        QTest::newRow("correction -1 hour places 00:30 at Monday 23:30")
            << at(5, 22, 50) << 1 << QStringList{"Канал 2|-1|0"}
            << QStringList{"21:00 22:00 Кино - Канал 2", "21:00 21:00 Фильм - Канал 1",
                           "23:30 00:30 Ночь - Канал 2", "23:30 23:30 Поздний фильм - Канал 1"};
        QTest::newRow("-25 hours act as -1")
            << at(5, 22, 50) << 1 << QStringList{"Канал 2|-25|0"}
            << QStringList{"21:00 22:00 Кино - Канал 2", "21:00 21:00 Фильм - Канал 1",
                           "23:30 00:30 Ночь - Канал 2", "23:30 23:30 Поздний фильм - Канал 1"};
        // +30 minutes puts Утро вт at 06:30; Tuesday's 20:00 lies beyond 10:00, and Monday's night
        // programme, at 01:10 after the correction, began 3 h 50 min before and is left out.
        QTest::newRow("five hours ahead from Tuesday morning")
            << at(6, 5, 0) << 5 << QStringList{"Канал 1|0|30"}
            << QStringList{"06:30 06:00 Утро вт - Канал 1", "07:00 07:00 Утро - Канал 2"};
        // The 11th is still in the week of the 5th, whose listings stop on Tuesday, so the list is
        // built but empty.
        QTest::newRow("Sunday still reads the week of its Monday")
            << at(11, 12, 0) << 5 << QStringList() << QStringList();
    }
    void buildsTheListOfTheMoment()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, hoursAhead);
        QFETCH(QStringList, times);
        QFETCH(QStringList, expected);
        if (!times.isEmpty())
            dir->WriteLines("times.dat", times);
        // The list is prefilled to show that a build replaces its contents rather than adding to
        // them.
        QStringList list{"left over from the last press"};
        QString error;
        QCOMPARE(NowView::BuildNowList(now, hoursAhead, &list, &error), NowView::TNowStatus::Built);
        QCOMPARE(list, expected);
    }

    // A guide that covers only part of the week: each separator line opens the
    // next day, so empty blocks do not shift the days after them, and lines
    // before the first separator (the file's header) are no programmes.
    void partialWeekPlacesEachBlockOnItsDay_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Monday is not covered") << at(5, 21, 10) << QStringList();
        QTest::newRow("Wednesday 21:10") << at(7, 21, 10)
                                         << QStringList{"21:00 21:00 Фильм - Канал 3"};
        // 0.30 follows Wednesday's 21:00 and 22:30 in the same block, so it falls in the night
        // into Thursday.
        QTest::newRow("after midnight inside Wednesday's block")
            << at(8, 0, 40) << QStringList{"00:30 0.30 Ночь - Канал 3"};
        QTest::newRow("Thursday's block starts from its own morning")
            << at(8, 6, 10) << QStringList{"06:00 06:00 Утро чт - Канал 3"};
        QTest::newRow("Friday after the last block") << at(9, 6, 10) << QStringList();
    }
    void partialWeekPlacesEachBlockOnItsDay()
    {
        QFETCH(QDateTime, now);
        QFETCH(QStringList, expected);
        dir->WriteLines("05012004/aplp.dat", {"Канал 3:k3.txt"});
        // The header is followed by three separators for Monday, Tuesday and Wednesday, so the
        // first programmes fall on Wednesday 7 January; the next blank line opens Thursday, and no
        // block reaches Friday.
        dir->WriteLines("05012004/k3.txt", {"07.01 - 08.01 заголовок", "", " ", "", "21:00 Фильм", "22:30 Кино",
                                            "0.30 Ночь", " ", "06:00 Утро чт", "08:00 Новости чт"});
        QStringList list;
        QString error;
        // Every row looks one hour ahead.
        QCOMPARE(NowView::BuildNowList(now, 1, &list, &error), NowView::TNowStatus::Built);
        QCOMPARE(list, expected);
    }

    void lineEndsAsTheStoreReadsThem_data()
    {
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<QStringList>("expected");
        // The title goes in as the store's own bytes, so only the line ends differ between rows.
        const QByteArray film = TextFile::Encode(QStringLiteral("Фильм"));
        // Two empty lines open Monday and Tuesday, so both programmes fall on Tuesday, the day the
        // call below asks about.
        QTest::newRow("lone line feeds, last line unended")
            << QByteArray("\n\n20:00 ") + film + "\n21:00 " + film + " 2"
            << QStringList{"20:00 20:00 Фильм - Канал 4", "21:00 21:00 Фильм 2 - Канал 4"};
        // An empty line and a blank line, both ended by CR LF, open Monday and Tuesday.
        QTest::newRow("a blank with CR LF is a separator, a lone CR stays in the line")
            << QByteArray("\r\n \r\n20:00 ") + film + "\r\n21:00 " + film + "\r2\r\n"
            << QStringList{"20:00 20:00 Фильм - Канал 4", "21:00 21:00 Фильм\r2 - Канал 4"};
        QTest::newRow("unended CR is part of the last line")
            << QByteArray("\n\n21:00 ") + film + "\r" << QStringList{"21:00 21:00 Фильм\r - Канал 4"};
    }
    void lineEndsAsTheStoreReadsThem()
    {
        QFETCH(QByteArray, listing);
        QFETCH(QStringList, expected);
        dir->WriteLines("05012004/aplp.dat", {"Канал 4:k4.txt"});
        dir->Write("05012004/k4.txt", listing);
        QStringList list;
        QString error;
        // Tuesday 20:30, an hour ahead: Monday's block is over, Tuesday's is on.
        QCOMPARE(NowView::BuildNowList(at(6, 20, 30), 1, &list, &error), NowView::TNowStatus::Built);
        QCOMPARE(list, expected);
    }

    void weekWithoutIndexGivesAnEmptyList()
    {
        QStringList list{"old"};
        QString error;
        // The 12th opens a week whose folder holds no index, so the status is NoIndex and the old
        // list is cleared.
        QCOMPARE(NowView::BuildNowList(at(12, 20, 0), 5, &list, &error), NowView::TNowStatus::NoIndex);
        QVERIFY(list.isEmpty());
    }

    void malformedCorrectionCostsOnlyItsLine()
    {
        // A channel whose name holds "|" once left such a line keyed "Канал 2".
        dir->WriteLines("times.dat", {"Канал 1|1|0", "Канал 2|x|0", "Канал 2|Y|1|0"});
        QStringList list;
        QString error;
        QCOMPARE(NowView::BuildNowList(at(5, 21, 0), 0, &list, &error), NowView::TNowStatus::Built);
        // Канал 1 moves by +1 hour while both Канал 2 lines are dropped, so Спорт stays at 20:00
        // and is on the air at 21:00; Новости, moved to 21:00, starts now, and Фильм, moved to
        // 22:00, does not.
        QCOMPARE(list, (QStringList{"20:00 20:00 Спорт - Канал 2", "21:00 20:00 Новости - Канал 1"}));
    }

    void addNowLineIgnoresLinesWithoutTime()
    {
        QStringList list{"07:00 a - K", "09:00 b - K"};
        // Lines with no leading time are dropped.
        NowView::AddNowLine(&list, QString(), "K");
        NowView::AddNowLine(&list, "Описание", "K");
        QCOMPARE(list.size(), 2);
        NowView::AddNowLine(&list, "08:00 c", "K2");
        NowView::AddNowLine(&list, "23:00 d", "K2");
        // Each kept line gains " - " and the channel, and goes in by its leading time among the
        // lines already there.
        QCOMPARE(list, (QStringList{"07:00 a - K", "08:00 c - K2", "09:00 b - K", "23:00 d - K2"}));
    }
};

QTEST_GUILESS_MAIN(TestNowView)
#include "test_nowview.moc"
