// Favourites against a small week in a temporary program directory: what they
// mark must be byte for byte what the user's own marking writes.
#include "common/Messages.h"
#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "dromlet/TSelectionAlarm.h"
#include "skarvel/listings/Favourites.h"
#include "skarvel/store/SelectionSteps.h"
#include "skarvel/store/TSelectionStore.h"
#include "skarvel/store/WeekStore.h"
#include "tests/dromlet/RecordingOutputs.h"
#include "tests/support/TestSupport.h"

#include <QtTest>
#include <memory>

namespace {

// Folder of the week under test, relative to the temporary program directory; every selection path
// below is built by putting it in front of a file name.
const QString Week = QStringLiteral("14122026/");
// First day of that week; each rig sets its clock relative to it, so the clock decides which
// programmes are already past and so never marked.
const QDate Monday(2026, 12, 14);

// Records the three outputs instead of showing them, so a test can compare what was told, what
// errors came and which week folders were reported changed.
class TRecordingFavouritesOutputs : public TFavouritesOutputs
{
public:
    void Tell(const QString &text) override { told << text; }
    void ReportError(const QString &text) override { errors << text; }
    void SelectionsChanged(const QString &weekDir) override { changed << weekDir; }
    QStringList told, errors, changed;
};

// The favourites with their clock, list and outputs, as the window has them.
struct TFavouritesRig
{
    // The favourites get lambdas rather than the values of list and endTimes, so a test may assign
    // rig.list or rig.endTimes after construction and the next call still sees them.
    explicit TFavouritesRig(const QDateTime &now) : clock(now)
    {
        favourites = std::make_unique<TFavourites>(
            clock, [this] { return list; }, [this] { return endTimes; }, outputs);
    }
    TFixedClock clock;
    QList<TFavourite> list;
    bool endTimes = false;
    TRecordingFavouritesOutputs outputs;
    // Created in the constructor body, after clock and outputs exist, because the favourites keep
    // using both; declared last, it is also destroyed first.
    std::unique_ptr<TFavourites> favourites;
};

// Splits each "phrase|channel|channel" row at the bars: the first field is the phrase and the rest
// are the channels, so a row without a bar gives an empty channel list, and "футбол|спорт" gives
// phrase "футбол" with the one channel "спорт".
QList<TFavourite> parseFavourites(const QStringList &rows)
{
    QList<TFavourite> out;
    for (const QString &row : rows) {
        QStringList fields = row.split(QLatin1Char('|'));
        TFavourite f;
        f.phrase = fields.takeFirst();
        f.channels = fields;
        out << f;
    }
    return out;
}

// Takes the raw bytes of each day's selection list, keyed by relative path; days without a file
// are left out, so comparing two snapshots also checks which lists exist, while the favourites'
// own marks file is never part of it.
QMap<QString, QByteArray> selectionFiles(const TTempProgramDir &dir)
{
    QMap<QString, QByteArray> files;
    for (int day = 0; day < WeekNaming::DayCount; ++day) {
        const QString rel = Week + WeekNaming::SelectionFileName(day);
        if (QFile::exists(dir.FilePath(rel)))
            files.insert(rel, dir.Read(rel));
    }
    return files;
}

// Deletes every day's list and the favourites' record of marks, so each pass of a test row starts
// from the same files.
void removeSelectionFiles(const TTempProgramDir &dir)
{
    for (int day = 0; day < WeekNaming::DayCount; ++day)
        QFile::remove(dir.FilePath(Week + WeekNaming::SelectionFileName(day)));
    QFile::remove(dir.FilePath(Week + QLatin1String(TFavouriteMarks::FileName)));
}

// The user's own marking of a programme: its line in the channel's day view,
// highlighted and added by the marking steps.
bool markByHand(const QString &channel, int day, const QString &lineText, bool endTimes)
{
    // A failed index read, or a channel missing from it, fails the whole marking, and the caller's
    // QVERIFY2 then names the row.
    QList<WeekStore::TChannelIndexEntry> channels;
    if (!WeekStore::ReadChannelIndex(Week, &channels, nullptr))
        return false;
    for (const auto &c : channels) {
        if (c.name != channel)
            continue;
        // One list of day view lines per day, indexed by the row's day number, with 0 for Monday
        // as the test data uses it.
        std::array<QStringList, 7> days;
        if (!WeekStore::LoadChannelWeekLines(Week, c, &days, nullptr))
            return false;
        const QStringList &lines = days[day];
        // The line is found by its exact text, so an expected row must quote the day view line as
        // it stands, including the corrected time in front in the end-times row.
        const int line = int(lines.indexOf(lineText));
        // The extent spans the whole entry, which is how the continuation line "Комедия" joins the
        // hand-marked list in the ё row.
        const auto extent = SelectionSteps::EntryExtentAt(lines, line);
        if (!extent)
            return false;
        // A fresh store loaded from disk for each marking sees the lists as the previous marking
        // left them, as successive marks by the user would.
        TSelectionStore store;
        store.LoadWeek(Week);
        // The plan chooses the target day, which can differ from the day viewed: in the
        // across-midnight row a programme listed under Wednesday lands in another day's list.
        const auto plan = SelectionSteps::PlanAddition(store, day, lines, SelectionSteps::EntryText(lines, *extent),
                                                       extent->firstLine, lines.first(), endTimes);
        // A nonzero message means the steps refuse the addition; nothing is inserted then and the
        // marking counts as failed.
        return plan.message == 0 && store.InsertByTime(plan.targetDay, plan.entry, plan.startTime, nullptr);
    }
    return false;
}

} // namespace

// Each test runs in a fresh temporary program directory holding the same small two-week layout.
class TestFavourites : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTempProgramDir> dir;

    // The older week is listed first in dats.dat and has its own football programme; the "past
    // week" row checks that it is never marked.
    void writeWeek()
    {
        dir->WriteLines("dats.dat", {"07.12.2026", "14.12.2026"});
        dir->WriteLines("07122026/aplp.dat", {"Первый:k1.txt"});
        dir->WriteLines("07122026/k1.txt", {"", "20:00 Футбол старой недели"});
        dir->WriteLines(Week + "aplp.dat", {"Первый:k1.txt", "Спорт:sport.txt"});
        // After the two header lines each day begins at an empty or space-only line; "Комедия" has
        // no time, so it continues the entry before it.
        dir->WriteLines(Week + "k1.txt",
                        {"Первый", "  14.12.2026 - 20.12.2026",
                         "",   // Monday
                         "06:00 Утро с футболом", "20:00 Футбол. Лига чемпионов", "23:00 Что? Где? Когда?",
                         " ",  // Tuesday
                         "19:00 Новости", "21:00 Ёлки-палки", "Комедия", "22:00 Большой футбол",
                         "",   // Wednesday
                         "20:00 Футбол", "23:50 Поздний сеанс", "0.30 Ночной футбол",
                         "", "", "",   // Thursday, Friday, Saturday
                         "",   // Sunday
                         "23:00 Кино", "1:00 Футбол ночью"});
        // This file has no header lines, so its first empty line opens Monday and the third opens
        // Tuesday.
        dir->WriteLines(Week + "sport.txt",
                        {"", "12:30 Футбол. Обзор", "", "20:00 Футбол. Прямая трансляция"});
    }

private slots:
    // English is set again for every test, so told texts match MarkedText as built here, even
    // after a Russian row that failed before resetting it.
    void init()
    {
        Messages::SetRussian(false);
        dir = std::make_unique<TTempProgramDir>();
        writeWeek();
    }
    void cleanup() { dir.reset(); }

    void marksAsTheUserWould_data()
    {
        QTest::addColumn<QStringList>("favourites");
        QTest::addColumn<bool>("endTimes");
        // Lines for times.dat, written only when given; the one row using them expects the day
        // view line to carry the corrected time in front of the listed one.
        QTest::addColumn<QStringList>("shifts");
        // Selections and favourites' record before: "file|line".
        QTest::addColumn<QStringList>("before");
        // The programmes the user would mark by hand for the same result, in
        // the order favourites find them: "channel|day|day view line".
        QTest::addColumn<QStringList>("expected");
        // Lines the result must hold, as a reader checks them: "file|line".
        QTest::addColumn<QStringList>("holds");

        QTest::newRow("word in the middle")
            << QStringList{"лига"} << false << QStringList() << QStringList()
            << QStringList{"Первый|0|20:00 Футбол. Лига чемпионов"}
            << QStringList{"selpn|20:00 Футбол. Лига чемпионов - Первый"};
        QTest::newRow("ё typed as е, continuation line")
            << QStringList{"елки"} << false << QStringList() << QStringList()
            << QStringList{"Первый|1|21:00 Ёлки-палки"}
            << QStringList{"selvt|21:00 Ёлки-палки", "selvt|Комедия - Первый"};
        // The words must all occur but in any order; holds stays empty because the byte comparison
        // with the hand marking already decides the result.
        QTest::newRow("two words, any order")
            << QStringList{"когда что"} << false << QStringList() << QStringList()
            << QStringList{"Первый|0|23:00 Что? Где? Когда?"} << QStringList();
        // Ordered by day, then by time across channels; "06:00 Утро с футболом" is left out
        // because the clock stands at noon on Monday, and the after-midnight entries land in other
        // days' lists.
        QTest::newRow("every channel, ordered by time")
            << QStringList{"футбол"} << false << QStringList() << QStringList()
            << QStringList{"Спорт|0|12:30 Футбол. Обзор", "Первый|0|20:00 Футбол. Лига чемпионов",
                           "Спорт|1|20:00 Футбол. Прямая трансляция", "Первый|1|22:00 Большой футбол",
                           "Первый|2|20:00 Футбол", "Первый|2|0.30 Ночной футбол", "Первый|6|1:00 Футбол ночью"}
            << QStringList{"selcht|0.30 Ночной футбол - Первый", "selsledpn|1:00 Футбол ночью - Первый"};
        QTest::newRow("limited to a channel")
            << QStringList{"футбол|спорт"} << false << QStringList() << QStringList()
            << QStringList{"Спорт|0|12:30 Футбол. Обзор", "Спорт|1|20:00 Футбол. Прямая трансляция"}
            << QStringList();
        QTest::newRow("across midnight goes to the next day's list")
            << QStringList{"ночной"} << false << QStringList() << QStringList()
            << QStringList{"Первый|2|0.30 Ночной футбол"} << QStringList{"selcht|0.30 Ночной футбол - Первый"};
        QTest::newRow("past programme and past week are not marked")
            << QStringList{"утро", "старой"} << false << QStringList() << QStringList() << QStringList()
            << QStringList();
        // The record says favourites once marked this programme and it is not in the Monday list,
        // so it counts as taken back by hand; the channel-limited favourite still marks the Sport
        // programmes.
        QTest::newRow("unmarked by hand stays unmarked")
            << QStringList{"лига", "футбол|Спорт"} << false << QStringList()
            << QStringList{"favmarks.dat|pn|лига|20:00 Футбол. Лига чемпионов - Первый"}
            << QStringList{"Спорт|0|12:30 Футбол. Обзор", "Спорт|1|20:00 Футбол. Прямая трансляция"}
            << QStringList();
        // The programme is already in the Monday list, so nothing is added and LastMarks stays
        // empty.
        QTest::newRow("marked by hand is not marked twice")
            << QStringList{"лига"} << false << QStringList()
            << QStringList{"selpn|19:00 Раньше - Спорт", "selpn|20:00 Футбол. Лига чемпионов - Первый"}
            << QStringList() << QStringList();
        // A programme at a time already in the list goes before the existing entry; holds only
        // checks presence, while the byte comparison checks the position.
        QTest::newRow("same time goes before, as by hand")
            << QStringList{"трансляция"} << false << QStringList()
            << QStringList{"selvt|19:00 А - Б", "selvt|20:00 В - Г", "selvt|21:00 Д - Е"}
            << QStringList{"Спорт|1|20:00 Футбол. Прямая трансляция"}
            << QStringList{"selvt|20:00 Футбол. Прямая трансляция - Спорт"};
        // With end times the list line gains a time range in front, as the holds row spells out.
        QTest::newRow("with a correction and end times")
            << QStringList{"лига"} << true << QStringList{"Первый|1|0"} << QStringList()
            << QStringList{"Первый|0|21:00 20:00 Футбол. Лига чемпионов"}
            << QStringList{"selpn|21:00 - 00:00 21:00 20:00 Футбол. Лига чемпионов - Первый"};
    }
    // Two passes from the same starting files, first the marking steps by hand and then
    // favourites; the day lists must come out byte for byte equal.
    void marksAsTheUserWould()
    {
        QFETCH(QStringList, favourites);
        QFETCH(bool, endTimes);
        QFETCH(QStringList, shifts);
        QFETCH(QStringList, before);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, holds);
        if (!shifts.isEmpty())
            dir->WriteLines("times.dat", shifts);
        // Groups the before rows by the file named in front of the first bar, so several rows for
        // one file become its lines in order.
        auto writeBefore = [&] {
            removeSelectionFiles(*dir);
            QMap<QString, QStringList> files;
            for (const QString &b : before) {
                const qsizetype bar = b.indexOf(QLatin1Char('|'));
                files[b.left(bar)] << b.mid(bar + 1);
            }
            for (auto it = files.cbegin(); it != files.cend(); ++it)
                dir->WriteLines(Week + it.key(), it.value());
        };

        // The same programmes marked by hand, through the marking steps.
        writeBefore();
        for (const QString &e : expected) {
            const QStringList f = e.split(QLatin1Char('|'));
            QVERIFY2(markByHand(f[0], f[1].toInt(), f[2], endTimes), qPrintable(e));
        }
        // The hand pass leaves the favourites' record out of the state the second pass starts
        // from; writeBefore restores only what the row gives.
        QFile::remove(dir->FilePath(Week + QLatin1String(TFavouriteMarks::FileName)));
        const QMap<QString, QByteArray> byHand = selectionFiles(*dir);

        writeBefore();
        // At noon on Monday the morning programmes are past and the evening ones still ahead.
        TFavouritesRig rig(QDateTime(Monday, QTime(12, 0)));
        rig.list = parseFavourites(favourites);
        rig.endTimes = endTimes;
        rig.favourites->MarkWeeks();
        QCOMPARE(rig.outputs.errors, QStringList());
        QCOMPARE(selectionFiles(*dir), byHand);
        // LastMarks holds only this run's new marks, so its size must equal the number of hand
        // markings.
        QCOMPARE(rig.favourites->LastMarks().size(), expected.size());
        for (const QString &h : holds) {
            const qsizetype bar = h.indexOf(QLatin1Char('|'));
            QStringList lines;
            QVERIFY(TextFile::ReadDecodedLines(dir->FilePath(Week + h.left(bar)), &lines, nullptr));
            QVERIFY2(lines.contains(h.mid(bar + 1)), qPrintable(h));
        }
        // Nothing marked means nothing told and no change reported; otherwise one message for the
        // one week and one change notice naming its folder.
        if (expected.isEmpty()) {
            QCOMPARE(rig.outputs.told, QStringList());
            QCOMPARE(rig.outputs.changed, QStringList());
        } else {
            QCOMPARE(rig.outputs.told,
                     QStringList{TFavourites::MarkedText(int(expected.size()), Monday)});
            QCOMPARE(rig.outputs.changed, QStringList{Week});
        }

        // A second arrival of the same week marks nothing more.
        rig.outputs.told.clear();
        // The record written by the first run keeps the same programmes from being added again,
        // and nothing is told.
        rig.favourites->MarkWeeks();
        QCOMPARE(selectionFiles(*dir), byHand);
        QCOMPARE(rig.outputs.told, QStringList());
    }

    void undoRemovesOnlyTheFavouritesMarks()
    {
        dir->WriteLines(Week + "selpn", {"20:00 Футбол. Лига чемпионов - Первый"});
        dir->WriteLines(Week + "selvt", {"08:00 Своё - Спорт"});
        const QMap<QString, QByteArray> before = selectionFiles(*dir);
        TFavouritesRig rig(QDateTime(Monday, QTime(12, 0)));
        rig.list = parseFavourites({"футбол"});
        rig.favourites->MarkWeeks();
        // From noon on Monday "футбол" finds seven programmes; the league one already in the
        // Monday list leaves six new marks.
        QCOMPARE(rig.favourites->LastMarks().size(), 6);   // the hand-marked one was there already
        QVERIFY(rig.favourites->CanUndo());
        rig.outputs.changed.clear();
        // Undo takes out exactly those six entries, leaving the hand-marked league line and the
        // user's own Sport line untouched.
        rig.favourites->UndoLastMarks();
        QCOMPARE(rig.outputs.errors, QStringList());
        QCOMPARE(rig.outputs.told.last(), TFavourites::UndoneText(6));
        QCOMPARE(rig.outputs.changed, QStringList{Week});
        QVERIFY(!rig.favourites->CanUndo());
        // Emptied lists stay as empty files, as a removal by hand leaves them.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(dir->Read(it.key()), it.value());
        // Days that had no list before favourites end as empty files rather than being deleted.
        for (const char *code : {"sr", "cht", "sledpn"})
            QCOMPARE(dir->Read(Week + "sel" + QLatin1String(code)), QByteArray());

        // Taken back means unmarked: the next week's arrival leaves them off.
        rig.favourites->MarkWeeks();
        QCOMPARE(rig.favourites->LastMarks().size(), 0);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(dir->Read(it.key()), it.value());
    }

    void addingAFavouriteTellsEvenNothing()
    {
        // 22:00 on the Sunday before the tested week, while the older week is still current.
        TFavouritesRig rig(QDateTime(Monday.addDays(-1), QTime(22, 0)));
        TFavourite f;
        f.phrase = QStringLiteral("Что? Где? Когда?");
        rig.favourites->MarkFavourite(f);
        // Sunday evening: the old week still has its next-Monday list ahead.
        QCOMPARE(rig.outputs.told,
                 QStringList{TFavourites::MarkedText(0, Monday.addDays(-7)) + "\n" +
                             TFavourites::MarkedText(1, Monday)});
        // Expected bytes are built with Cp1251Lines, the encoding every list file here is compared
        // against.
        QCOMPARE(dir->Read(Week + "selpn"), Cp1251Lines({"23:00 Что? Где? Когда? - Первый"}));
    }

    // The Russian rows cover the plural forms: 1 and 21 take one ending, 3 another, 7 and 12 a
    // third.
    void messagesInBothLanguages_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("en 7") << false << 7 << "Favourites marked 7 programmes in the week 14.12.2026";
        QTest::newRow("en 1") << false << 1 << "Favourites marked 1 programme in the week 14.12.2026";
        QTest::newRow("ru 7") << true << 7 << "Избранное отметило 7 передач в неделе 14.12.2026";
        QTest::newRow("ru 1") << true << 1 << "Избранное отметило 1 передачу в неделе 14.12.2026";
        QTest::newRow("ru 3") << true << 3 << "Избранное отметило 3 передачи в неделе 14.12.2026";
        QTest::newRow("ru 12") << true << 12 << "Избранное отметило 12 передач в неделе 14.12.2026";
        QTest::newRow("ru 21") << true << 21 << "Избранное отметило 21 передачу в неделе 14.12.2026";
    }
    void messagesInBothLanguages()
    {
        QFETCH(bool, russian);
        QFETCH(int, count);
        QFETCH(QString, text);
        // Set back to English afterwards; init does the same, which covers a failed comparison
        // returning before the last line.
        Messages::SetRussian(russian);
        QCOMPARE(TFavourites::MarkedText(count, Monday), text);
        Messages::SetRussian(false);
    }

    // With read permission removed from the Monday list, favourites must report one error, tell
    // nothing and leave the file as it was.
    void unreadableListIsNotWrittenOver()
    {
        dir->WriteLines(Week + "selpn", {"19:00 Своё - Спорт"});
        QFile::setPermissions(dir->FilePath(Week + "selpn"), QFileDevice::WriteOwner);
        // If the file still opens, the user ignores permissions, so the check would prove nothing
        // and the test is skipped.
        if (QFile(dir->FilePath(Week + "selpn")).open(QIODevice::ReadOnly))
            QSKIP("running as a user who reads every file");
        TFavouritesRig rig(QDateTime(Monday, QTime(12, 0)));
        rig.list = parseFavourites({"лига"});
        rig.favourites->MarkWeeks();
        QCOMPARE(rig.outputs.errors.size(), 1);
        QVERIFY(rig.outputs.told.isEmpty());
        // Read permission comes back before the file is read for the comparison.
        QFile::setPermissions(dir->FilePath(Week + "selpn"), QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        QCOMPARE(dir->Read(Week + "selpn"), Cp1251Lines({"19:00 Своё - Спорт"}));
    }

    void theAlarmReadsWhatFavouritesWrote()
    {
        const QDate wednesday = Monday.addDays(2);
        // At Wednesday noon only the evening programmes of Первый are ahead; the Wednesday list
        // gets the 20:00 one, while the after-midnight one goes to another day's list.
        TFavouritesRig rig(QDateTime(wednesday, QTime(12, 0)));
        rig.list = parseFavourites({"футбол|Первый"});
        rig.favourites->MarkWeeks();
        QCOMPARE(dir->Read(Week + "selsr"), Cp1251Lines({"20:00 Футбол - Первый"}));

        ResetSettingsFile();
        TSettingsStore settings;
        // A TimeSlideMin of 5 matches the alarm moment of 19:55 for the 20:00 programme checked
        // below.
        settings.WriteInteger(QStringLiteral("dromlet"), QStringLiteral("TimeSlideMin"), 5);
        TRecordingOutputs outputs;
        TFixedClock alarmClock(QDateTime(wednesday, QTime(19, 0)));
        TSelectionAlarm alarm(alarmClock, settings, outputs, dir->Path());
        alarm.SetTimeSeparator(QStringLiteral(":"));
        alarm.Start();
        // From 19:00 on Wednesday the next programme is the one favourites wrote into the
        // Wednesday list.
        alarm.FindNextProgramme(alarmClock.Now());
        QCOMPARE(alarm.CurrentLine(), QStringLiteral("20:00 Футбол - Первый"));
        QCOMPARE(alarm.AlarmMoment(), QDateTime(wednesday, QTime(19, 55)));
    }

    void favouriteListFile()
    {
        QList<TFavourite> list;
        // CleanPhrase trims, collapses runs of spaces and turns the bar into a space, as the
        // written file line shows.
        QVERIFY(FavouriteList::Add(&list, {FavouriteList::CleanPhrase("  Что?  Где?|Когда? "), {}}));
        // SplitChannels trims names and drops empty and repeated ones: " Спорт , Первый,, Спорт"
        // gives Спорт, then Первый.
        QVERIFY(FavouriteList::Add(&list, {"Футбол", FavouriteList::SplitChannels(" Спорт , Первый,, Спорт")}));
        // A phrase that differs only by case from one already in the list is refused.
        QVERIFY(!FavouriteList::Add(&list, {"ФУТБОЛ", {"Спорт", "Первый"}}));
        QString error;
        QVERIFY(FavouriteList::Write(list, &error));
        // One line per favourite, the phrase followed by its channels after bars, the same form
        // parseFavourites reads.
        QCOMPARE(dir->Read("favourites.dat"), Cp1251Lines({"Что? Где? Когда?", "Футбол|Спорт|Первый"}));
        QList<TFavourite> read;
        QVERIFY(FavouriteList::Read(&read, &error));
        QCOMPARE(read, list);
        // Channel matching ignores case, and a favourite without channels covers every channel.
        QVERIFY(read[1].CoversChannel("спорт"));
        QVERIFY(!read[1].CoversChannel("Кино"));
        QVERIFY(read[0].CoversChannel("Кино"));
    }
};

QTEST_GUILESS_MAIN(TestFavourites)
#include "test_favourites.moc"
