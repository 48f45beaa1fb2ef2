// The Now list over 300 channels x 7 days. With SKARVEL_BENCH_XMLTV=path the
// same listings are also written in XMLTV form, for a side-by-side run of
// tv_grep (see now_vs_tvgrep.sh).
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
    const int hoursAhead = int(state.range(0));
    QStringList list;
    QString error;
    for (auto _ : state) {
        if (NowView::BuildNowList(benchNow(), hoursAhead, &list, &error) != NowView::TNowStatus::Built)
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(list);
    }
    state.counters["entries"] = double(list.size());
}
BENCHMARK(BM_BuildNowList)->Arg(0)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);

// The yardstick: the files BuildNowList reads ("aplp.dat", "times.dat" and
// every listing), read and nothing done with them.
static void BM_BareReadNowFiles(benchmark::State &state)
{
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
BENCHMARK(BM_BareReadNowFiles)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const int programmes = WeekListingsFixture::WriteStore(Channels);
    std::fprintf(stderr, "store: %d channels, %d programmes\n", Channels, programmes);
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
