// The alarm logic with a fixed clock, real selection files in a temporary
// program directory and recorded outputs.
#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "dromlet/TSelectionAlarm.h"
#include "tests/dromlet/RecordingOutputs.h"
#include "tests/support/TestSupport.h"

#include <QtTest>
#include <memory>

namespace {

// A Wednesday whose week folder, named after that week's Monday, is 06092004.
const QDate Wednesday(2004, 9, 8);
const QString WednesdayFile = QStringLiteral("06092004/selsr");
// Thursday's file sits in the same week folder as Wednesday's.
const QString ThursdayFile = QStringLiteral("06092004/selcht");

QDateTime At(const QDate &date, int h, int m, int s = 0)
{
    return QDateTime(date, QTime(h, m, s));
}

// Opened read-write because setFileTime works on an open file; a failing check here records the
// failure and leaves only this helper, not the test.
void SetModified(const QString &path, const QDateTime &when)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Everything one alarm needs, started at a given moment.
struct TAlarmRig
{
    // Settings are reset and the lead written before the alarm is made, so the alarm finds this
    // lead at Start and never a value left by an earlier case.
    explicit TAlarmRig(const QDateTime &start, int lead = 0)
        : clock(start)
    {
        ResetSettingsFile();
        settings = std::make_unique<TSettingsStore>();
        settings->WriteInteger(QStringLiteral("dromlet"), QStringLiteral("TimeSlideMin"), lead);
        alarm = std::make_unique<TSelectionAlarm>(clock, *settings, outputs, dir.Path());
        // A colon is set explicitly so these cases do not depend on the time format of the
        // machine's locale.
        alarm->SetTimeSeparator(QStringLiteral(":"));
    }
    void Start() { alarm->Start(); }
    // One tick a minute up to and including the given moment.
    void RunUntil(const QDateTime &end)
    {
        // Advances one minute per tick while the next minute is not past end: from 19:00 to 19:01
        // gives one tick at 19:01. The cap of 3 × 24 × 60 = 4320 ticks bounds the loop at three
        // days.
        for (int i = 0; i < 3 * 24 * 60 && clock.Now().addSecs(60) <= end; ++i) {
            clock.AddSecs(60);
            alarm->Tick();
        }
    }
    // Jumps the clock straight to a moment and ticks once, as after a sleep or a clock change.
    void TickAt(const QDateTime &when)
    {
        clock.Set(when);
        alarm->Tick();
    }
    // Writes a text setting in the alarm's group; values written after Start are seen only by
    // settings the alarm reads again later.
    void Set(const char *name, const QString &value)
    {
        settings->WriteText(QStringLiteral("dromlet"), QLatin1String(name), value);
    }

    TTempProgramDir dir;
    TFixedClock clock;
    std::unique_ptr<TSettingsStore> settings;
    TRecordingOutputs outputs;
    // Declared last so it is destroyed first, before the clock, settings, outputs and folder it
    // was built on.
    std::unique_ptr<TSelectionAlarm> alarm;
};

} // namespace

class TestSelectionAlarm : public QObject
{
    Q_OBJECT

private slots:
    void todaySelectionPath_data();
    void todaySelectionPath();
    void stampPacksModificationTime();
    void readLineTime_data();
    void readLineTime();
    void startedBeforeProgrammeWithLead();
    void sameTimeTwiceSignalsFirstOnly();
    void programmeBeforeLeadFromMidnightNeverSignals();
    void unorderedFileFirstQualifyingLineWins();
    void afterLastProgrammeNextSearchIsNewDay();
    void momentPassedWhileAsleepIsSignalled();
    void lineAddedWhileHiddenShowsWindow_data();
    void lineAddedWhileHiddenShowsWindow();
    void bothFilesMissingDayChangeShowsNothing();
    void otherSeparatorAndBadLeadSkipLines_data();
    void otherSeparatorAndBadLeadSkipLines();
    void leadIsReadOnceAtStart();
    void unreadableFileKeepsPendingAlarm();
    void unreadableFileWithNothingPendingIsSaid();
    void clockChangeDayRingsOnWallClockTime();
    void signalProgramme_data();
    void signalProgramme();
};

void TestSelectionAlarm::todaySelectionPath_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    // Folders are named day, month and year of the week's Monday; the file name within the folder
    // depends on the weekday.
    QTest::newRow("Monday") << QDate(2004, 9, 6) << "06092004/selpn";
    QTest::newRow("Tuesday") << QDate(2004, 9, 7) << "06092004/selvt";
    QTest::newRow("Wednesday") << QDate(2004, 9, 8) << "06092004/selsr";
    QTest::newRow("Thursday") << QDate(2004, 9, 9) << "06092004/selcht";
    QTest::newRow("Friday") << QDate(2004, 9, 10) << "06092004/selpt";
    QTest::newRow("Saturday") << QDate(2004, 9, 11) << "06092004/selsb";
    // Sunday ends the week, so its file sits in the folder of the Monday six days earlier.
    QTest::newRow("Sunday: the Monday six days before") << QDate(2004, 9, 12) << "06092004/selvs";
    // That Monday can lie in the previous year, and the folder takes that year.
    QTest::newRow("Sunday across a year end") << QDate(2006, 1, 1) << "26122005/selvs";
}

void TestSelectionAlarm::todaySelectionPath()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    TAlarmRig rig(At(date, 12, 0));
    // The expected path lies inside the rig's program folder.
    QCOMPARE(rig.alarm->TodaySelectionPath(At(date, 12, 0)), rig.dir.FilePath(expected));
}

void TestSelectionAlarm::stampPacksModificationTime()
{
    TTempProgramDir dir;
    const QString path = dir.FilePath(QStringLiteral("selvs"));
    // A file that does not exist gives -1.
    QCOMPARE(TSelectionAlarm::SelectionStamp(path), -1);
    dir.Write(QStringLiteral("selvs"), "20:00 x\r\n");
    SetModified(path, At(QDate(2004, 9, 12), 20, 31, 47));
    // Packed as in a FAT file time: years since 1980 (2004 gives 24) from bit 9, month from bit 5,
    // day in the low bits.
    const qint32 date = (24 << 9) | (9 << 5) | 12;
    // Hours from bit 11, minutes from bit 5, seconds halved in the low bits, so 47 seconds is
    // stored as 23.
    const qint32 time = (20 << 11) | (31 << 5) | (47 / 2);
    // The date fills the upper 16 bits and the time the lower 16.
    QCOMPARE(TSelectionAlarm::SelectionStamp(path), qint32((quint32(date) << 16) | quint32(time)));
    // A folder in the file's place is no file.
    QVERIFY(QDir(dir.Path()).mkdir(QStringLiteral("selpn")));
    // An existing folder also gives -1, the same as a missing file.
    QCOMPARE(TSelectionAlarm::SelectionStamp(dir.FilePath(QStringLiteral("selpn"))), -1);
}

void TestSelectionAlarm::readLineTime_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("minutes");
    // A time is one or two hour digits, the separator and two minute digits at the start of the
    // line.
    QTest::newRow("five characters") << "20:00 Новости - Канал 1" << 20 * 60;
    QTest::newRow("four characters and a blank") << "6:00 Утро" << 6 * 60;
    // When a line starts with a range, only its first time is read.
    QTest::newRow("end time form") << "20:00 - 20:30 20:00 Новости" << 20 * 60;
    QTest::newRow("leading blank") << " 7:15" << 7 * 60 + 15;
    QTest::newRow("short line") << "9:05" << 9 * 60 + 5;
    QTest::newRow("no time") << "Новости" << -1;
    QTest::newRow("empty") << "" << -1;
    // The rig sets a colon as separator, so a point makes the line unreadable.
    QTest::newRow("point separator") << "20.00 Новости" << -1;
    // Hours run from 0 to 23 and minutes from 0 to 59.
    QTest::newRow("hours out of range") << "24:00 x" << -1;
    QTest::newRow("minutes out of range") << "20:60 x" << -1;
    QTest::newRow("letters") << "2a:00 x" << -1;
}

void TestSelectionAlarm::readLineTime()
{
    QFETCH(QString, line);
    QFETCH(int, minutes);
    TAlarmRig rig(At(Wednesday, 12, 0));
    int got = -1;
    // The minutes are compared only when the line was read.
    const bool ok = rig.alarm->ReadLineTime(line, &got);
    QCOMPARE(ok, minutes >= 0);
    if (ok)
        QCOMPARE(got, minutes);
}

void TestSelectionAlarm::startedBeforeProgrammeWithLead()
{
    TAlarmRig rig(At(Wednesday, 19, 0), 5);
    rig.dir.WriteLines(WednesdayFile, {QStringLiteral("20:00 Новости - Канал 1")});
    rig.Start();
    QCOMPARE(rig.outputs.events, QStringList{QStringLiteral("wait:") + TSelectionAlarm::StartText()});
    // Before any file is read, the first alarm moment is ten seconds after the start.
    QCOMPARE(rig.alarm->AlarmMoment(), At(Wednesday, 19, 0, 10));

    // The first tick reads the file: 20:00 less the 5-minute lead gives 19:55.
    rig.RunUntil(At(Wednesday, 19, 1));
    QCOMPARE(rig.outputs.waiting, QStringLiteral("Ждем передачу: 20:00 Новости - Канал 1"));
    QCOMPARE(rig.alarm->AlarmMoment(), At(Wednesday, 19, 55));

    // Nothing is signalled at 19:54; the signal comes on the tick at 19:55 exactly.
    rig.RunUntil(At(Wednesday, 19, 54));
    QVERIFY(rig.outputs.Signals().isEmpty());
    rig.RunUntil(At(Wednesday, 19, 55));
    QCOMPARE(rig.outputs.Signals(), QStringList{QStringLiteral("Начинается: 20:00 Новости - Канал 1")});
    QCOMPARE(rig.outputs.waiting, QStringLiteral("Больше на сегодня отобранных нет"));
    // With nothing left today, the next moment is the following midnight.
    QCOMPARE(rig.alarm->AlarmMoment(), At(Wednesday.addDays(1), 0, 0));
    rig.RunUntil(At(Wednesday, 23, 59));
    // Further ticks up to 23:59 bring no second signal.
    QCOMPARE(rig.outputs.Signals().size(), 1);
}

void TestSelectionAlarm::sameTimeTwiceSignalsFirstOnly()
{
    TAlarmRig rig(At(Wednesday, 19, 50));
    rig.dir.WriteLines(WednesdayFile, {QStringLiteral("20:00 Первый - Канал 1"), QStringLiteral("20:00 Второй - Канал 2")});
    rig.Start();
    rig.RunUntil(At(Wednesday, 21, 0));
    // Once the first 20:00 line is signalled, the second line at the same time is not taken.
    QCOMPARE(rig.outputs.Signals(), QStringList{QStringLiteral("Начинается: 20:00 Первый - Канал 1")});
}

void TestSelectionAlarm::programmeBeforeLeadFromMidnightNeverSignals()
{
    // 00:05 less the 10-minute lead falls at 23:55 on the day before, so the line can never be
    // signalled from this day's start.
    TAlarmRig rig(At(Wednesday, 0, 0), 10);
    rig.dir.WriteLines(WednesdayFile, {QStringLiteral("00:05 Ночной фильм - Канал 1")});
    rig.Start();
    rig.RunUntil(At(Wednesday, 1, 0));
    QVERIFY(rig.outputs.Signals().isEmpty());
    QCOMPARE(rig.outputs.waiting, TSelectionAlarm::NothingLeftText());
}

void TestSelectionAlarm::unorderedFileFirstQualifyingLineWins()
{
    // At 00:10 both lines are still ahead; the first in file order is taken, even though 00:30
    // comes sooner.
    TAlarmRig rig(At(Wednesday, 0, 9));
    rig.dir.WriteLines(WednesdayFile, {QStringLiteral("09:00 Утро"), QStringLiteral("00:30 Ночь")});
    rig.Start();
    rig.RunUntil(At(Wednesday, 0, 10));
    QCOMPARE(rig.alarm->CurrentLine(), QStringLiteral("09:00 Утро"));
    QCOMPARE(rig.alarm->AlarmMoment(), At(Wednesday, 9, 0));
}

void TestSelectionAlarm::afterLastProgrammeNextSearchIsNewDay()
{
    TAlarmRig rig(At(Wednesday, 21, 0));
    rig.dir.WriteLines(WednesdayFile, {QStringLiteral("22:00 Последний")});
    rig.dir.WriteLines(ThursdayFile, {QStringLiteral("08:00 Завтрак")});
    // Thursday's file gets a modification time of its own, so its stamp differs from Wednesday's.
    SetModified(rig.dir.FilePath(ThursdayFile), At(Wednesday, 10, 0));
    rig.Start();
    rig.RunUntil(At(Wednesday, 22, 0));
    QCOMPARE(rig.outputs.waiting, TSelectionAlarm::NothingLeftText());
    rig.RunUntil(At(Wednesday, 23, 59));
    // Between the last signal and midnight no line is pending.
    QCOMPARE(rig.alarm->CurrentLine(), QString());
    rig.outputs.Clear();
    // The tick at midnight reads Thursday's file for the new day.
    rig.RunUntil(At(Wednesday.addDays(1), 0, 0));
    QCOMPARE(rig.alarm->CurrentLine(), QStringLiteral("08:00 Завтрак"));
    QCOMPARE(rig.outputs.waiting, QStringLiteral("Ждем передачу: 08:00 Завтрак"));
    // The new day's file has another stamp: the window comes up with it.
    QCOMPARE(rig.outputs.Shows(), 1);
}

void TestSelectionAlarm::momentPassedWhileAsleepIsSignalled()
{
    TAlarmRig rig(At(Wednesday, 19, 58));
    rig.dir.WriteLines(WednesdayFile, {QStringLiteral("20:00 Фильм"), QStringLiteral("23:00 Поздний фильм")});
    rig.Start();
    rig.RunUntil(At(Wednesday, 19, 59));
    QCOMPARE(rig.alarm->CurrentLine(), QStringLiteral("20:00 Фильм"));
    // A single tick jumps past 20:00: the missed moment is signalled on it and the next line
    // becomes pending.
    rig.TickAt(At(Wednesday, 21, 30, 17));
    QCOMPARE(rig.outputs.Signals(), QStringList{QStringLiteral("Начинается: 20:00 Фильм")});
    QCOMPARE(rig.alarm->CurrentLine(), QStringLiteral("23:00 Поздний фильм"));
}

void TestSelectionAlarm::lineAddedWhileHiddenShowsWindow_data()
{
    QTest::addColumn<bool>("onlySound");
    QTest::newRow("window") << false;
    QTest::newRow("sound only") << true;
}

void TestSelectionAlarm::lineAddedWhileHiddenShowsWindow()
{
    QFETCH(bool, onlySound);
    TAlarmRig rig(At(Wednesday, 19, 0));
    // OnlyZvuk is written as text, 1 or 0.
    rig.Set("OnlyZvuk", onlySound ? QStringLiteral("1") : QStringLiteral("0"));
    const QString path = rig.dir.FilePath(WednesdayFile);
    rig.dir.WriteLines(WednesdayFile, {QStringLiteral("20:00 Фильм")});
    // Distinct modification times guarantee the stamp changes, even when both writes fall in the
    // same two-second step the stamp can tell apart.
    SetModified(path, At(Wednesday, 10, 0));
    rig.Start();
    rig.RunUntil(At(Wednesday, 19, 1));
    // Reading the file for the first time brings no window.
    QCOMPARE(rig.outputs.Shows(), 0);

    rig.dir.WriteLines(WednesdayFile, {QStringLiteral("19:30 Новый - Канал 2"), QStringLiteral("20:00 Фильм")});
    SetModified(path, At(Wednesday, 19, 1, 30));
    rig.RunUntil(At(Wednesday, 19, 2));
    QCOMPARE(rig.outputs.waiting, QStringLiteral("Ждем передачу: 19:30 Новый - Канал 2"));
    // A changed stamp brings the window up for the new line unless OnlyZvuk is set.
    QCOMPARE(rig.outputs.Shows(), onlySound ? 0 : 1);
    QCOMPARE(rig.alarm->LastSeenStamp(), TSelectionAlarm::SelectionStamp(path));
}

void TestSelectionAlarm::bothFilesMissingDayChangeShowsNothing()
{
    TAlarmRig rig(At(Wednesday, 23, 50));
    rig.Start();
    // With no file there is no stamp, shown as -1.
    QCOMPARE(rig.alarm->LastSeenStamp(), -1);
    rig.RunUntil(At(Wednesday.addDays(1), 0, 10));
    // A day change with neither file present neither shows the window nor signals.
    QCOMPARE(rig.outputs.Shows(), 0);
    QVERIFY(rig.outputs.Signals().isEmpty());
    QCOMPARE(rig.outputs.waiting, TSelectionAlarm::NothingLeftText());
}

void TestSelectionAlarm::otherSeparatorAndBadLeadSkipLines_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("lead");
    QTest::addColumn<QString>("pending");
    QTest::newRow("colon skips a point") << ":" << 0 << "21:00 Второй";
    QTest::newRow("point skips a colon") << "." << 0 << "20.00 Первый";
    QTest::newRow("lead 59 still valid") << ":" << 59 << "21:00 Второй";
    // A lead of 60 or above, or below 0, leaves no usable line; an empty pending value means no
    // current line.
    QTest::newRow("lead 60 makes every line unusable") << ":" << 60 << "";
    QTest::newRow("negative lead too") << ":" << -1 << "";
}

void TestSelectionAlarm::otherSeparatorAndBadLeadSkipLines()
{
    QFETCH(QString, separator);
    QFETCH(int, lead);
    QFETCH(QString, pending);
    TAlarmRig rig(At(Wednesday, 18, 0), lead);
    // The separator is set after the rig's colon, overriding it.
    rig.alarm->SetTimeSeparator(separator);
    rig.dir.WriteLines(WednesdayFile, {QStringLiteral("20.00 Первый"), QStringLiteral("21:00 Второй")});
    rig.Start();
    rig.RunUntil(At(Wednesday, 18, 1));
    QCOMPARE(rig.alarm->CurrentLine(), pending);
}

void TestSelectionAlarm::leadIsReadOnceAtStart()
{
    TAlarmRig rig(At(Wednesday, 19, 0), 5);
    rig.dir.WriteLines(WednesdayFile, {QStringLiteral("20:00 Фильм")});
    rig.Start();
    // A lead changed after Start is ignored: the alarm keeps 5 minutes, and 20:00 still rings at
    // 19:55.
    rig.Set("TimeSlideMin", QStringLiteral("30"));
    rig.RunUntil(At(Wednesday, 19, 1));
    QCOMPARE(rig.alarm->LeadMinutes(), 5);
    QCOMPARE(rig.alarm->AlarmMoment(), At(Wednesday, 19, 55));
}

void TestSelectionAlarm::unreadableFileKeepsPendingAlarm()
{
    TAlarmRig rig(At(Wednesday, 19, 0));
    const QString path = rig.dir.FilePath(WednesdayFile);
    rig.dir.WriteLines(WednesdayFile, {QStringLiteral("20:00 Фильм")});
    rig.Start();
    rig.RunUntil(At(Wednesday, 19, 1));
    const QString waiting = rig.outputs.waiting;

    // Something that exists but cannot be read as a file takes its place.
    QVERIFY(QFile::rename(path, path + QStringLiteral(".away")));
    QVERIFY(QDir().mkdir(path));
    rig.RunUntil(At(Wednesday, 19, 2));
    // While the file cannot be read, the pending line, its moment and the waiting text stay as
    // they were.
    QCOMPARE(rig.alarm->CurrentLine(), QStringLiteral("20:00 Фильм"));
    QCOMPARE(rig.alarm->AlarmMoment(), At(Wednesday, 20, 0));
    QCOMPARE(rig.outputs.waiting, waiting);

    // Back again: the next tick searches even though the stamp is unchanged.
    QVERIFY(QDir().rmdir(path));
    // New contents with an earlier programme, written once the folder is removed.
    rig.dir.WriteLines(WednesdayFile, {QStringLiteral("19:45 Новости"), QStringLiteral("20:00 Фильм")});
    rig.RunUntil(At(Wednesday, 19, 3));
    QCOMPARE(rig.alarm->CurrentLine(), QStringLiteral("19:45 Новости"));

    // Unreadable right after a signal: nothing is signalled twice.
    QVERIFY(QFile::rename(path, path + QStringLiteral(".away2")));
    QVERIFY(QDir().mkdir(path));
    rig.RunUntil(At(Wednesday, 19, 50));
    // The pending 19:45 line still rings, exactly once.
    QCOMPARE(rig.outputs.Signals(), QStringList{QStringLiteral("Начинается: 19:45 Новости")});
    QVERIFY(QDir().rmdir(path));
    // The original file comes back, and the next search finds 20:00 as the next line.
    QVERIFY(QFile::rename(path + QStringLiteral(".away2"), path));
    rig.RunUntil(At(Wednesday, 20, 0));
    QCOMPARE(rig.outputs.Signals().size(), 2);
    QCOMPARE(rig.outputs.Signals().last(), QStringLiteral("Начинается: 20:00 Фильм"));
}

// A file that cannot be read from the start: the window says so instead of
// the start text, and the search goes on once it can be read.
void TestSelectionAlarm::unreadableFileWithNothingPendingIsSaid()
{
    TAlarmRig rig(At(Wednesday, 19, 0));
    // A folder stands where the file should be from the start.
    QVERIFY(QDir().mkpath(rig.dir.FilePath(WednesdayFile)));
    rig.Start();
    rig.RunUntil(At(Wednesday, 19, 1));
    // The message is built from the file's path relative to the program folder.
    QCOMPARE(rig.outputs.waiting, TSelectionAlarm::UnreadableText(QStringLiteral("06092004/selsr")));
    QVERIFY(rig.outputs.waiting.contains(QStringLiteral("06092004/selsr")));
    // The unreadable message brings no window.
    QCOMPARE(rig.outputs.Shows(), 0);
    rig.RunUntil(At(Wednesday, 19, 3));
    QCOMPARE(rig.outputs.waiting, TSelectionAlarm::UnreadableText(QStringLiteral("06092004/selsr")));

    QVERIFY(QDir().rmdir(rig.dir.FilePath(WednesdayFile)));
    rig.dir.WriteLines(WednesdayFile, {QStringLiteral("20:00 Фильм")});
    rig.RunUntil(At(Wednesday, 19, 4));
    QCOMPARE(rig.outputs.waiting, QStringLiteral("Ждем передачу: 20:00 Фильм"));
}

void TestSelectionAlarm::clockChangeDayRingsOnWallClockTime()
{
    // The test runs in Berlin time: on 28 March 2004 the clocks went from 02:00 to 03:00.
    const QDate changeDay(2004, 3, 28);
    // With no daylight change between 01:00 and 20:00, the zone data lacks this change and the
    // case cannot show anything.
    if (At(changeDay, 1, 0).isDaylightTime() == At(changeDay, 20, 0).isDaylightTime())
        QSKIP("no time zone data for Europe/Berlin");
    TAlarmRig rig(At(changeDay, 1, 0));
    // The Sunday file, kept in the folder of that week's Monday.
    rig.dir.WriteLines(QStringLiteral("22032004/selvs"), {QStringLiteral("20:00 Фильм")});
    rig.Start();
    rig.RunUntil(At(changeDay, 1, 1));
    // The moment is 20:00 on the wall clock, although the day has only 23 hours.
    QCOMPARE(rig.alarm->AlarmMoment().time(), QTime(20, 0));
    rig.TickAt(At(changeDay, 19, 59));
    QVERIFY(rig.outputs.Signals().isEmpty());
    // The signal comes at 20:00 wall-clock time, not one hour off.
    rig.TickAt(At(changeDay, 20, 0));
    QCOMPARE(rig.outputs.Signals(), QStringList{QStringLiteral("Начинается: 20:00 Фильм")});
}

void TestSelectionAlarm::signalProgramme_data()
{
    QTest::addColumn<QStringList>("settings"); // name=value pairs
    QTest::addColumn<QStringList>("files");    // files made in the program directory
    QTest::addColumn<QStringList>("expected"); // events; {dir} is the program directory

    const QString line = QStringLiteral("Начинается: 20:00 Фильм");
    QTest::newRow("standard sound") << QStringList{} << QStringList{"begin.wav"}
                                    << QStringList{"play:{dir}/begin.wav", "start:" + line, "show"};
    QTest::newRow("standard sound missing: beep") << QStringList{} << QStringList{}
                                                  << QStringList{"beep", "start:" + line, "show"};
    QTest::newRow("custom sound") << QStringList{"WavNestandart=1", "WavPath={dir}/sounds/gong.wav"}
                                  << QStringList{"begin.wav", "sounds/gong.wav"}
                                  << QStringList{"play:{dir}/sounds/gong.wav", "start:" + line, "show"};
    // A custom sound that is missing gives a beep, even though begin.wav exists.
    QTest::newRow("custom sound missing: beep, not the standard one")
        << QStringList{"WavNestandart=1", "WavPath={dir}/sounds/gong.wav"} << QStringList{"begin.wav"}
        << QStringList{"beep", "start:" + line, "show"};
    // OnlyZvuk=1 drops the window event, keeping the sound and the start text.
    QTest::newRow("sound only") << QStringList{"OnlyZvuk=1"} << QStringList{"begin.wav"}
                                << QStringList{"play:{dir}/begin.wav", "start:" + line};
    QTest::newRow("launch with parameters in its own folder")
        << QStringList{"SoftStart=1", "SoftPath={dir}/apps/tv viewer", "SoftParam=--channel 1 \"big screen\""}
        << QStringList{"apps/tv viewer"}
        << QStringList{"beep", "start:" + line, "launch:{dir}/apps/tv viewer|--channel 1 \"big screen\"|{dir}/apps/",
                       "show"};
    QTest::newRow("application missing: no launch")
        << QStringList{"SoftStart=1", "SoftPath={dir}/apps/gone", "SoftParam=x"} << QStringList{}
        << QStringList{"beep", "start:" + line, "show"};
    QTest::newRow("launch switched off") << QStringList{"SoftStart=0", "SoftPath={dir}/apps/tv"}
                                         << QStringList{"apps/tv"} << QStringList{"beep", "start:" + line, "show"};
}

void TestSelectionAlarm::signalProgramme()
{
    QFETCH(QStringList, settings);
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    TAlarmRig rig(At(Wednesday, 19, 0));
    // An absolute path is used in place of {dir}, matching the paths the recorded outputs hold.
    const QString dir = QDir(rig.dir.Path()).absolutePath();
    for (const QString &f : files)
        rig.dir.Write(f, "RIFF");
    for (const QString &pair : settings) {
        // Splits each pair at its first equals sign into the setting name and the value.
        const int eq = int(pair.indexOf(QLatin1Char('=')));
        rig.Set(pair.left(eq).toLatin1().constData(), pair.mid(eq + 1).replace(QLatin1String("{dir}"), dir));
    }
    // Signals the line directly, without waiting for its moment.
    rig.alarm->SignalProgramme(QStringLiteral("20:00 Фильм"));
    // The same folder fills the placeholders in the expected events.
    expected.replaceInStrings(QStringLiteral("{dir}"), dir);
    QCOMPARE(rig.outputs.events, expected);
}

QTEST_GUILESS_MAIN(TestSelectionAlarm)
#include "test_selection_alarm.moc"
