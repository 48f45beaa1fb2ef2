// The Now list over 300, 1,000 and 3,000 channels x 7 days of listings with
// description lines, beside its yardstick, the bare reads of the same files
// (goal: at most 3 times those, and 100 ms). With SKARVEL_BENCH_XMLTV=path the
// 300-channel listings are also written in XMLTV form, for a side-by-side run
// of tv_grep (see now_vs_tvgrep.sh).
#include "bench/WeekListingsFixture.h"
#include "skarvel/listings/NowView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
constexpr int Channels = 300;
// Wednesday 20:10 of the fixture week.
QDateTime benchNow()
{
    return QDateTime(WeekListingsFixture::Monday().addDays(2), QTime(20, 10));
}
} // namespace

static void BM_BuildNowList(benchmark::State &state)
{
    WeekListingsFixture::EnterStore(int(state.range(0)), true);
    const int hoursAhead = int(state.range(1));
    QStringList list;
    QString error;
    for (auto _ : state) {
        if (NowView::BuildNowList(benchNow(), hoursAhead, &list, &error) != NowView::TNowStatus::Built)
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(list);
    }
    state.counters["entries"] = double(list.size());
}
BENCHMARK(BM_BuildNowList)->ArgsProduct({{300, 1000, 3000}, {0, 3}})->Unit(benchmark::kMillisecond);

// The yardstick: the files BuildNowList reads ("aplp.dat", "times.dat" and
// every listing), read and nothing done with them.
static void BM_BareReadNowFiles(benchmark::State &state)
{
    WeekListingsFixture::EnterStore(int(state.range(0)), true);
    QStringList paths{QStringLiteral("05012004/aplp.dat"), QStringLiteral("times.dat")};
    for (const QString &name : QDir(QStringLiteral("05012004")).entryList({QStringLiteral("k*.txt")}, QDir::Files))
        paths << QStringLiteral("05012004/") + name;
    for (auto _ : state) {
        for (const QString &path : std::as_const(paths)) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                state.SkipWithError("read failed");
            benchmark::DoNotOptimize(f.readAll());
        }
    }
    state.counters["files"] = double(paths.size());
}
BENCHMARK(BM_BareReadNowFiles)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QByteArray xmltv = qgetenv("SKARVEL_BENCH_XMLTV");
    if (!xmltv.isEmpty() && !WeekListingsFixture::WriteXmltv(Channels, QDir(previous).absoluteFilePath(QString::fromLocal8Bit(xmltv)))) {
        std::fprintf(stderr, "cannot write %s\n", xmltv.constData());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir::setCurrent(previous);
    return 0;
}
