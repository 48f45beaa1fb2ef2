// The programme search over 300 channels x 7 days: the first search of a week
// (loading it), and the search per key press (checking the files, then
// searching in memory). Goal: both well under 50 ms.
#include "bench/WeekListingsFixture.h"
#include "skarvel/listings/ProgrammeSearch.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
constexpr int Channels = 300;
const QString Week = QStringLiteral("05012004/");
// A common word, a rarer one, two words, and one that finds nothing.
const QStringList Queries{QStringLiteral("новости"), QStringLiteral("фильм 5"), QStringLiteral("ДОКУМЕНТАЛЬНЫЙ сериал"),
                          QStringLiteral("футбол")};
} // namespace

static void BM_LoadAndFind(benchmark::State &state)
{
    QString error;
    qsizetype hits = 0;
    for (auto _ : state) {
        TProgrammeSearch search;
        if (!search.Load(Week, &error))
            state.SkipWithError(qPrintable(error));
        hits = search.Find(Queries.at(state.range(0))).size();
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_LoadAndFind)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

static void BM_RefreshAndFind(benchmark::State &state)
{
    QString error;
    TProgrammeSearch search;
    if (!search.Load(Week, &error))
        state.SkipWithError(qPrintable(error));
    qsizetype hits = 0;
    for (auto _ : state) {
        if (!search.Refresh(&error))
            state.SkipWithError(qPrintable(error));
        hits = search.Find(Queries.at(state.range(0))).size();
    }
    state.counters["hits"] = double(hits);
    state.counters["programmes"] = double(search.ProgrammeCount());
}
BENCHMARK(BM_RefreshAndFind)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const int programmes = WeekListingsFixture::WriteStore(Channels);
    std::fprintf(stderr, "store: %d channels, %d programmes\n", Channels, programmes);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir::setCurrent(previous);
    return 0;
}
