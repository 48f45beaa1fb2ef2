// Finding a programme as one types, at the sizes real guides have (300, 1,000
// and 3,000 channels x 7 days): the search alone (loading the week, then a key
// press: checking the files and searching in memory), and a key press in the
// viewing panel with its result list shown. Goal: 50 ms per key at 3,000
// channels, list included, and the window never blocked that long.
#include "bench/WeekListingsFixture.h"
#include "skarvel/listings/ProgrammeSearch.h"
#include "skarvel/listings/TIncrementalSearch.h"
#include "bench/ViewingPanelOnWeek.h"
#include "skarvel/listings/TViewingPanel.h"

#include <QAbstractItemView>
#include <QListView>
#include <QListWidget>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>

namespace {
const QString Week = QStringLiteral("05012004/");
// A first key (one letter), a common word, a rarer one, two words, and one that
// finds nothing.
const QStringList Queries{QStringLiteral("н"), QStringLiteral("новости"), QStringLiteral("фильм 5"),
                          QStringLiteral("ДОКУМЕНТАЛЬНЫЙ сериал"), QStringLiteral("футбол")};

void sizes(benchmark::internal::Benchmark *b)
{
    for (int channels : {300, 1000, 3000})
        for (int q = 0; q < Queries.size(); ++q)
            b->Args({channels, q});
}
} // namespace

static void BM_LoadAndFind(benchmark::State &state)
{
    WeekListingsFixture::EnterStore(int(state.range(0)), true);
    QString error;
    qsizetype hits = 0;
    for (auto _ : state) {
        TProgrammeSearch search;
        if (!search.Load(Week, &error))
            state.SkipWithError(qPrintable(error));
        hits = search.Find(Queries.at(state.range(1))).size();
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(BM_LoadAndFind)->Apply(sizes)->Unit(benchmark::kMillisecond);

static void BM_RefreshAndFind(benchmark::State &state)
{
    WeekListingsFixture::EnterStore(int(state.range(0)), true);
    QString error;
    TProgrammeSearch search;
    if (!search.Load(Week, &error))
        state.SkipWithError(qPrintable(error));
    qsizetype hits = 0;
    for (auto _ : state) {
        if (!search.Refresh(&error))
            state.SkipWithError(qPrintable(error));
        hits = search.Find(Queries.at(state.range(1))).size();
    }
    state.counters["hits"] = double(hits);
    state.counters["programmes"] = double(search.ProgrammeCount());
}
BENCHMARK(BM_RefreshAndFind)->Apply(sizes)->Unit(benchmark::kMillisecond);

// What every key pays before it searches: the week's files compared with
// what was read.
static void BM_CheckFiles(benchmark::State &state)
{
    WeekListingsFixture::EnterStore(int(state.range(0)), true);
    QString error;
    TProgrammeSearch search;
    if (!search.Load(Week, &error))
        state.SkipWithError(qPrintable(error));
    for (auto _ : state)
        benchmark::DoNotOptimize(search.Changed());
}
BENCHMARK(BM_CheckFiles)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// A key press in the panel, the week already loaded by an earlier key: from
// the text changed to the result list painted. "longest" is the longest the
// window went without handling its events.
static void BM_KeyInPanel(benchmark::State &state)
{
    WeekListingsFixture::EnterStore(int(state.range(0)), true);
    TViewingPanelOnWeek on;
    TViewingPanel &panel = on.panel;
    QString error;
    if (!on.Open(Week, &error))
        state.SkipWithError(qPrintable(error));
    QElapsedTimer block;
    qint64 longest = 0;
    auto key = [&](const QString &text) {
        panel.SearchEdit->setText(text);
        block.start();
        panel.SearchEditChange();
        do {
            longest = std::max(longest, block.nsecsElapsed());
            block.start();
            QApplication::processEvents();
            longest = std::max(longest, block.nsecsElapsed());
            block.start();
        } while (panel.SearchBusy());
        panel.SearchResults->viewport()->grab();
    };
    key(QStringLiteral("загрузка"));
    longest = 0;
    const QString query = Queries.at(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        key(QStringLiteral("x"));
        longest = 0;
        state.ResumeTiming();
        key(query);
    }
    state.counters["rows"] = double(panel.SearchResults->model()->rowCount());
    state.counters["longest_ms"] = double(longest) / 1e6;
}
BENCHMARK(BM_KeyInPanel)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(3);

// The steps of a first key's search alone: the week read and matched. The
// longest step is the longest a key can wait (CPU time of the thread).
static void BM_FirstKeySteps(benchmark::State &state)
{
    WeekListingsFixture::EnterStore(int(state.range(0)), true);
    auto cpuNow = [] {
        timespec t;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    double longest = 0;
    int steps = 0;
    for (auto _ : state) {
        TIncrementalSearch run;
        run.Start(Week, QStringLiteral("н"));
        bool more = true;
        steps = 0;
        while (more) {
            const double before = cpuNow();
            more = run.Step();
            longest = std::max(longest, cpuNow() - before);
            ++steps;
        }
    }
    state.counters["steps"] = steps;
    state.counters["longest_step_ms"] = longest;
}
BENCHMARK(BM_FirstKeySteps)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The first key in a panel: the week read as well, in steps between events.
static void BM_FirstKeyInPanel(benchmark::State &state)
{
    WeekListingsFixture::EnterStore(int(state.range(0)), true);
    qint64 longest = 0;
    for (auto _ : state) {
        TViewingPanelOnWeek on;
        TViewingPanel &panel = on.panel;
        QString error;
        if (!on.Open(Week, &error))
            state.SkipWithError(qPrintable(error));
        QElapsedTimer block;
        panel.SearchEdit->setText(QStringLiteral("н"));
        block.start();
        panel.SearchEditChange();
        longest = std::max(longest, block.nsecsElapsed());
        while (panel.SearchBusy()) {
            block.start();
            QApplication::processEvents();
            longest = std::max(longest, block.nsecsElapsed());
        }
        panel.SearchResults->viewport()->grab();
    }
    state.counters["longest_ms"] = double(longest) / 1e6;
}
BENCHMARK(BM_FirstKeyInPanel)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QDir::setCurrent(previous);
    return 0;
}
