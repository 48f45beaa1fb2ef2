// What closing the window writes: 26 kept values through the settings store,
// one write per value and in one batch, beside the yardstick of a bare
// QSettings that sets the same values and syncs once.
#include "common/TSettingsStore.h"

#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
constexpr int Values = 26;

QString nameOf(int i)
{
    return QStringLiteral("Value%1").arg(i);
}

// Each run writes values that differ from the last run's, as a real close does.
QString valueOf(int i, qint64 run)
{
    return QString::number(run * 100 + i);
}

void writeAll(TSettingsStore &store, qint64 run)
{
    for (int i = 0; i < Values; ++i)
        store.WriteText(QStringLiteral("fm"), nameOf(i), valueOf(i, run));
}
} // namespace

static void BM_CloseOneWritePerValue(benchmark::State &state)
{
    TSettingsStore store;
    qint64 run = 0;
    for (auto _ : state)
        writeAll(store, ++run);
}
BENCHMARK(BM_CloseOneWritePerValue)->Unit(benchmark::kMillisecond);

static void BM_CloseOneBatch(benchmark::State &state)
{
    TSettingsStore store;
    qint64 run = 0;
    for (auto _ : state) {
        store.BeginBatch();
        writeAll(store, ++run);
        if (!store.EndBatch())
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_CloseOneBatch)->Unit(benchmark::kMillisecond);

static void BM_BareSettingsOnce(benchmark::State &state)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Plinvast"),
                       QStringLiteral("skarvel"));
    qint64 run = 0;
    for (auto _ : state) {
        ++run;
        for (int i = 0; i < Values; ++i)
            settings.setValue(QStringLiteral("fm/") + nameOf(i), valueOf(i, run));
        settings.sync();
    }
}
BENCHMARK(BM_BareSettingsOnce)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // A private config folder, so the benchmark never touches the user's settings.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
