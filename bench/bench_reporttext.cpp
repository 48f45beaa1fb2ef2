// The report text of the week printout at three store sizes, each beside a
// bare read of the files it reads: the ratio shows whether it grows with the lines.
#include "bench/WeekListingsFixture.h"
#include "skarvel/print/ReportText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {
const std::array<QString, 7> Captions{"Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота", "Воскресенье"};
const QString WeekDir = QStringLiteral("05012004/");

// One store per size, written once and kept for the whole run.
QString storeOf(int channels)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> stores;
    auto &dir = stores[channels];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir->path());
        WeekListingsFixture::WriteStore(channels);
        QDir::setCurrent(previous);
    }
    return dir->path();
}

struct InStore
{
    QString previous = QDir::currentPath();
    explicit InStore(int channels) { QDir::setCurrent(storeOf(channels)); }
    ~InStore() { QDir::setCurrent(previous); }
};
} // namespace

static void BM_BuildWeekPrintout(benchmark::State &state)
{
    const int channels = int(state.range(0));
    InStore store(channels);
    const std::array<bool, 7> days{true, true, true, true, true, true, true};
    ReportText::TReportText text;
    QString error;
    for (auto _ : state) {
        if (!ReportText::BuildWeekPrintout(WeekDir, QList<bool>(channels, true), days, Captions, &text, &error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(text);
    }
    state.counters["lines"] = double(text.lines.size());
}
BENCHMARK(BM_BuildWeekPrintout)->Arg(75)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

// The yardstick: "aplp.dat", "times.dat" and every listing read, nothing done with them.
static void BM_BareReadWeekPrintout(benchmark::State &state)
{
    InStore store(int(state.range(0)));
    QStringList paths{WeekDir + QStringLiteral("aplp.dat"), QStringLiteral("times.dat")};
    for (const QString &name : QDir(WeekDir).entryList({QStringLiteral("k*.txt")}, QDir::Files))
        paths << WeekDir + name;
    for (auto _ : state) {
        for (const QString &path : std::as_const(paths)) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                state.SkipWithError("read failed");
            benchmark::DoNotOptimize(f.readAll());
        }
    }
}
BENCHMARK(BM_BareReadWeekPrintout)->Arg(75)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
