// The selection store and the marking steps on plain lines.
#include "skarvel/store/SelectionSteps.h"
#include "skarvel/store/TSelectionStore.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

using SelectionSteps::EntryExtentAt;

class TestSelectionStore : public QObject
{
    Q_OBJECT

private slots:
    // FindInsertPosition returns the index of the first timed line whose time is at or after the
    // given time, or the list size if there is none. Untimed lines are passed over and the list is
    // never sorted first. In the not re-sorted row, 22:00 at index 0 already stops the search for
    // 09:00.
    void findInsertPosition_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("expected");
        const QStringList three{"19:00 А - К", "20:00 Б - К", "21:00 В - К"};
        QTest::newRow("empty list") << QStringList() << "20:00" << 0;
        QTest::newRow("before an equal time") << three << "20:00" << 1;
        QTest::newRow("before a later time") << three << "20:30" << 2;
        QTest::newRow("first") << three << "6:00" << 0;
        QTest::newRow("append") << three << "23:59" << 3;
        // 7.30 is 450 minutes, after 07:00's 420, so the new entry goes before it at index 1.
        QTest::newRow("untimed lines skipped") << QStringList{"примечание", "7.30 Утро - К", "ещё"} << "07:00" << 1;
        QTest::newRow("untimed only") << QStringList{"а", "б"} << "07:00" << 2;
        // 9.30 is 570 minutes, between 9:00's 540 and 10:00's 600.
        QTest::newRow("one-digit hour") << QStringList{"9:00 А", "10:00 Б"} << "9.30" << 1;
        // An end-time entry is placed by its first time, 20:00.
        QTest::newRow("end-time entries") << QStringList{"20:00 - 20:30 20:00 Н - К"} << "19:00" << 0;
        QTest::newRow("not re-sorted") << QStringList{"22:00 А", "08:00 Б"} << "09:00" << 0;
    }
    void findInsertPosition()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, time);
        QFETCH(int, expected);
        QCOMPARE(SelectionTime::FindInsertPosition(lines, SelectionTime::TimeOfDay(time)), expected);
    }

    // Minutes since midnight, hours × 60 + minutes, with a colon or a dot: 6 × 60 + 5 = 365. Text
    // without a leading time gives -1.
    void timeOfDay()
    {
        QCOMPARE(SelectionTime::TimeOfDay("06:05"), 365);
        QCOMPARE(SelectionTime::TimeOfDay("6.05"), 365);
        QCOMPARE(SelectionTime::TimeOfDay("23:59"), 1439);
        QCOMPARE(SelectionTime::TimeOfDay("Новости"), -1);
        QCOMPARE(SelectionTime::TimeOfDay(""), -1);
    }

    void entryExtentAt_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("chars");
        // 0 name, 1 separator, 2 untimed, 3 timed, 4-5 untimed, 6 empty, 7 timed, 8 timed (last)
        QTest::newRow("channel name") << 0 << false << 0 << 0 << 0;
        QTest::newRow("separator blank, nothing timed above") << 1 << false << 0 << 0 << 0;
        QTest::newRow("untimed before first programme") << 2 << false << 0 << 0 << 0;
        QTest::newRow("timed line with continuation") << 3 << true << 3 << 4 << 10 + 8 + 5 + 0;
        QTest::newRow("continuation goes up") << 5 << true << 3 << 4 << 23;
        // Pressing the empty line itself finds nothing, though it belongs to the extent above it.
        QTest::newRow("empty line") << 6 << false << 0 << 0 << 0;
        QTest::newRow("timed followed by timed") << 7 << true << 7 << 1 << 10;
        QTest::newRow("last line") << 8 << true << 8 << 1 << 9;
        // Line numbers outside the list on either side give no extent.
        QTest::newRow("past the end") << 9 << false << 0 << 0 << 0;
        QTest::newRow("negative") << -1 << false << 0 << 0 << 0;
    }
    void entryExtentAt()
    {
        const QStringList lines{"Канал 1", " ", "заметка", "06:00 Утро", "описание", "далее", "",
                                "7.30 Спорт", "8:00 Кино"};
        QFETCH(int, line);
        QFETCH(bool, found);
        const auto extent = EntryExtentAt(lines, line);
        QCOMPARE(extent.has_value(), found);
        if (!found)
            return;
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(int, chars);
        QCOMPARE(extent->firstLine, first);
        QCOMPARE(extent->lineCount, count);
        QCOMPARE(extent->charCount, chars);
    }

    // Rows compare the message code, the bold flag, the target day and the entry. Every row that
    // yields an entry has message 0, and each refusal has target -1.
    void planAddition_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("highlight");
        QTest::addColumn<int>("firstLine");
        QTest::addColumn<bool>("endTime");
        QTest::addColumn<int>("message");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("entry");
        QTest::newRow("nothing highlighted") << 0 << "" << 2 << false << 105 << false << -1 << "";
        QTest::newRow("no leading time") << 0 << "Утро" << 2 << false << 107 << false << -1 << "";
        // The entry is the highlight with " - " and the channel appended. With endTime set, the
        // next view line's time, 21:00, becomes the end of the range.
        QTest::newRow("basic") << 0 << "20:00 Новости" << 3 << false << 0 << true << 0 << "20:00 Новости - К1";
        QTest::newRow("end time") << 0 << "20:00 Новости" << 3 << true << 0 << true << 0
                                  << "20:00 - 21:00 20:00 Новости - К1";
        // 00:30 on the last view line has no following time. Being after midnight, it goes to the
        // next day's list, from day 0 to day 1.
        QTest::newRow("no end time after the last line") << 0 << "00:30 Ночь" << 5 << true << 0 << true << 1
                                                         << "00:30 Ночь - К1";
        QTest::newRow("after midnight, Wednesday") << 2 << "00:30 Ночь" << 5 << false << 0 << true << 3
                                                   << "00:30 Ночь - К1";
        // Sunday's after-midnight programme targets day 7, the next-Monday list.
        QTest::newRow("after midnight, Sunday") << 6 << "00:30 Ночь" << 5 << false << 0 << true << 7
                                                << "00:30 Ночь - К1";
        // Day 1's stored line holds the entry lowercased inside longer text, which counts as
        // already selected.
        QTest::newRow("already there, caseless, inside a line") << 1 << "06:00 Утро" << 2 << false << 108 << false
                                                                << -1 << "";
        // The end-time form holds the basic form, so the first check already refuses it.
        QTest::newRow("end-time entry already in the day") << 4 << "20:00 Новости" << 3 << true << 108 << false << -1
                                                           << "";
        // Day 3's 00:30 programme belongs to day 4, which already holds it. The plan refuses it
        // yet still asks for bold.
        QTest::newRow("already in the next day's list") << 3 << "00:30 Ночь" << 5 << false << 108 << true << -1 << "";
    }
    void planAddition()
    {
        QFETCH(int, day);
        QFETCH(QString, highlight);
        QFETCH(int, firstLine);
        QFETCH(bool, endTime);
        const QStringList view{"К1", "", "06:00 Утро", "20:00 Новости", "21:00 Фильм", "00:30 Ночь"};
        TSelectionStore store;
        store.SetLines(1, {"смотреть 06:00 утро - к1 обязательно"});
        store.SetLines(4, {"20:00 - 21:00 20:00 Новости - К1", "00:30 Ночь - К1"});
        // firstLine is the view line the highlight starts on; the end time is read from the line
        // that follows the highlighted programme.
        const auto plan = SelectionSteps::PlanAddition(store, day, view, highlight, firstLine, "К1", endTime);
        QTEST(plan.message, "message");
        QTEST(plan.markBold, "bold");
        QTEST(plan.targetDay, "target");
        QTEST(plan.entry, "entry");
    }

    // Day files are read and written whole. The byte literal is written raw, without a final
    // newline, and must load as the two lines compared below.
    void filesAreWholeListsInWindows1251()
    {
        TTempProgramDir dir;
        dir.WriteLines("05012004/selpn", {"19:00 А - К", "20:00 Б - К"});
        dir.Write("05012004/selvt", "7:00 \xd3\xf2\xf0\xee\n8:00 last");
        TSelectionStore store;
        QVERIFY(store.LoadWeek("05012004/"));
        QCOMPARE(store.Lines(1), QStringList({"7:00 Утро", "8:00 last"}));
        // Day 7, the next Monday, has no file and loads empty.
        QVERIFY(store.Lines(7).isEmpty());
        QString error;
        // 20:00 goes before the existing 20:00 Б line, as in the equal-time row above, and the
        // whole file is rewritten.
        QVERIFY(store.InsertByTime(0, "20:00 Новости - Канал 1", "20:00", &error));
        QCOMPARE(dir.Read("05012004/selpn"), Cp1251Lines({"19:00 А - К", "20:00 Новости - Канал 1", "20:00 Б - К"}));
        // A highlight over several lines becomes several lines of the list and the file.
        QVERIFY(store.InsertByTime(7, "06:00 А\nописание - К", "06:00", &error));
        QCOMPARE(store.Lines(7), QStringList({"06:00 А", "описание - К"}));
        QCOMPARE(dir.Read("05012004/selsledpn"), Cp1251Lines({"06:00 А", "описание - К"}));
        // ContainsText matches without regard to case and across the list's line breaks.
        QVERIFY(store.ContainsText(7, "а\nОПИСАНИЕ"));
        store.RemoveLine(7, 5);
        store.RemoveLine(7, 0);
        QVERIFY(store.SaveDay(7, &error));
        QCOMPARE(dir.Read("05012004/selsledpn"), Cp1251Lines({"описание - К"}));
    }

    // A selection the file does not hold is not shown as one.
    void unwritableFileIsNamedAndListStaysAsSaved()
    {
        TTempProgramDir dir;
        QDir().mkpath(dir.FilePath("05012004"));
        TSelectionStore store;
        QVERIFY(store.LoadWeek("05012004/"));
        // The folder, made after the load, turns the Wednesday write into a failure. The error
        // names the path, and the list does not keep the refused line.
        QDir().mkpath(dir.FilePath("05012004/selsr"));
        QString error;
        QVERIFY(!store.InsertByTime(2, "10:00 А - К", "10:00", &error));
        QVERIFY2(error.contains("05012004/selsr"), qPrintable(error));
        QVERIFY(store.Lines(2).isEmpty());
        // A second try is tried again, not refused as already selected.
        QVERIFY(!store.ContainsText(2, "10:00 А - К"));
    }

    void unreadableFileIsNeverWrittenOver()
    {
        TTempProgramDir dir;
        // A folder in the Friday file's place makes the load fail. The store then refuses writes
        // to that day and leaves the folder where it is.
        QDir().mkpath(dir.FilePath("05012004/selpt"));
        TSelectionStore store;
        QString error;
        QVERIFY(!store.LoadWeek("05012004/", &error));
        QVERIFY2(error.contains("05012004/selpt"), qPrintable(error));
        QVERIFY(!store.InsertByTime(4, "10:00 А - К", "10:00", &error));
        QVERIFY2(error.contains("05012004/selpt"), qPrintable(error));
        QVERIFY(QFileInfo(dir.FilePath("05012004/selpt")).isDir());
    }
};

QTEST_GUILESS_MAIN(TestSelectionStore)
#include "test_selection_store.moc"
