// A day's selection file, read by the main program's selection store and by
// the alarm. Promise: the store reads the lines as they are and an inserted
// entry is written and read back with the other days untouched; the alarm
// only ever announces a line of the file, at a moment still ahead.
#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "dromlet/TSelectionAlarm.h"
#include "skarvel/store/TimeText.h"
#include "skarvel/store/TSelectionStore.h"
#include "tests/dromlet/RecordingOutputs.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = SplitParts(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), 2);
    const QByteArray file = parts.at(0);
    // A Wednesday; the minute of the day comes from the input.
    const QDate day(2004, 1, 7);
    const int minuteOfDay = int((size * 7919u) % 1440u);
    const QDateTime now(day, QTime(minuteOfDay / 60, minuteOfDay % 60, int(size % 60)));
    TFuzzProgramDir dir;
    const QString week = WeekNaming::WeekDirectoryForDate(day) + QLatin1Char('/');
    const int weekday = day.dayOfWeek() - 1;
    dir.Write(week + WeekNaming::SelectionFileName(weekday), file);
    dir.Write(week + WeekNaming::SelectionFileName(0), "07:00 keep\r\n");

    TFixedClock clock(now);
    TSettingsStore settings;
    TRecordingOutputs outputs;
    TSelectionAlarm alarm(clock, settings, outputs, dir.Path());
    alarm.SetTimeSeparator(QStringLiteral(":"));
    const QStringList lines = TextFile::DecodeLines(TextFile::SplitLines(file));
    // The alarm shows a line without the stray carriage returns at its end.
    QStringList shown;
    for (QString line : lines) {
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        shown << line;
    }
    alarm.FindNextProgramme(now);
    if (!alarm.CurrentLine().isEmpty()) {
        FUZZ_CHECK(shown.contains(alarm.CurrentLine()), alarm.CurrentLine());
        FUZZ_CHECK(alarm.AlarmMoment() > now.addMSecs(-now.time().msec()), alarm.AlarmMoment().toString());
    }
    alarm.Start();
    for (int i = 0; i < 3; ++i) {
        clock.AddSecs(60);
        alarm.Tick();
    }
    for (const QString &announced : outputs.Signals())
        FUZZ_CHECK(announced.startsWith(TSelectionAlarm::StartingPrefix()) &&
                       shown.contains(announced.mid(TSelectionAlarm::StartingPrefix().size())),
                   announced);

    TSelectionStore store;
    QString error;
    FUZZ_CHECK(store.LoadWeek(week, &error), error);
    FUZZ_CHECK(store.Lines(weekday) == lines, QString());
    const QString entry = TextFile::Decode(parts.at(1));
    const QString start = TimeText::LeadingTimeOf(entry);
    FUZZ_CHECK(store.InsertByTime(weekday, entry, start, &error), error);
    TSelectionStore back;
    FUZZ_CHECK(back.LoadWeek(week, &error), error);
    // Written through the code page, so read back as the store would show it.
    FUZZ_CHECK(back.Lines(weekday) == TextFile::DecodeLines(TextFile::EncodeLines(store.Lines(weekday))), entry);
    FUZZ_CHECK(dir.Read(week + WeekNaming::SelectionFileName(0)) == "07:00 keep\r\n", QString());
    FUZZ_CHECK(dir.OutsideUntouched(), QString());
    return 0;
}
