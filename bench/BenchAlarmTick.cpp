// The alarm's once-a-minute work: an idle tick (only the stamp of today's
// file is looked at) and a search through a day's selection file.
#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "dromlet/TSelectionAlarm.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Every output the alarm could call is empty, so the timings hold only the alarm's own work and
// nothing is shown, played or launched.
class TNullOutputs : public TAlarmOutputs
{
public:
    void SetStartingText(const QString &) override {}
    void SetWaitingText(const QString &) override {}
    void ShowWindow() override {}
    void PlaySound(const QString &) override {}
    void Beep() override {}
    void Launch(const QString &, const QString &, const QString &) override {}
};

struct TBenchRig
{
    // The clock is fixed at 06:30; the 40 lines run three to an hour from 06:00. For example, i =
    // 5 gives hour 6 + 5/3 = 7 and minute (5 % 3) * 20 = 40, so "07:40", and the last line, i =
    // 39, is "19:00".
    TBenchRig() : clock(QDateTime(QDate(2004, 9, 8), QTime(6, 30)))
    {
        const QString week = dir.filePath(WeekNaming::WeekDirectoryForDate(clock.Now().date()));
        QDir().mkpath(week);
        QList<QByteArray> lines;
        for (int i = 0; i < 40; ++i)
            lines << TextFile::Encode(QStringLiteral("%1:%2 Передача номер %3 - Канал %4")
                                          .arg(6 + i / 3, 2, 10, QLatin1Char('0'))
                                          .arg((i % 3) * 20, 2, 10, QLatin1Char('0'))
                                          .arg(i)
                                          .arg(i % 7));
        QString error;
        TextFile::WriteLines(week + QStringLiteral("/selsr"), lines, &error);
        alarm.SetTimeSeparator(QStringLiteral(":"));
    }
    QTemporaryDir dir;
    TFixedClock clock;
    TSettingsStore settings;
    TNullOutputs outputs;
    // Declared last, so dir, clock, settings and outputs are all constructed before the alarm is
    // given them.
    TSelectionAlarm alarm{clock, settings, outputs, dir.path()};
};

void IdleTick(benchmark::State &state)
{
    TBenchRig rig;
    // Start and a first tick one minute on happen outside the timed loop, so each timed Tick runs
    // at an unchanged clock.
    rig.alarm.Start();
    rig.clock.AddSecs(60);
    rig.alarm.Tick();
    for (auto _ : state)
        rig.alarm.Tick();
}
BENCHMARK(IdleTick);

void SearchLateInTheDay(benchmark::State &state)
{
    TBenchRig rig;
    const QDateTime evening(QDate(2004, 9, 8), QTime(18, 30));
    for (auto _ : state)
        rig.alarm.FindNextProgramme(evening);
}
BENCHMARK(SearchLateInTheDay);

} // namespace

BENCHMARK_MAIN();
