// Opening a channel's week (the store's work alone, and in the viewing panel
// with its seven day views filled) beside a bare open and read of the same
// file (goal: at most 8 times that), and reading the store at start-up.
#include "common/TextFile.h"
#include "bench/ViewingPanelOnWeek.h"
#include "skarvel/listings/TViewingPanel.h"
#include "skarvel/store/WeekStore.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct Store
{
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    Store()
    {
        QDir::setCurrent(dir.path());
        QDir().mkpath("05012004");
        QStringList weeks;
        for (int w = 0; w < 52; ++w)
            weeks << QDate(2003, 1, 6).addDays(7 * w).toString("dd.MM.yyyy");
        TextFile::WriteLines("dats.dat", TextFile::EncodeLines(weeks), nullptr);
        QStringList index;
        for (int c = 0; c < 300; ++c)
            index << QStringLiteral("Канал номер %1:channel%1.txt").arg(c);
        TextFile::WriteLines("05012004/aplp.dat", TextFile::EncodeLines(index), nullptr);
        // About 250 lines: a header, seven blocks of programmes and descriptions.
        QStringList listing = {"Программа передач на неделю"};
        for (int d = 0; d < 7; ++d) {
            listing << QString();
            for (int p = 0; p < 35; ++p)
                listing << QStringLiteral("%1:%2 Передача номер %3 с длинным названием")
                               .arg(6 + p / 2, 2, 10, QLatin1Char('0'))
                               .arg(p % 2 ? 30 : 0, 2, 10, QLatin1Char('0'))
                               .arg(p);
        }
        TextFile::WriteLines("05012004/channel7.txt", TextFile::EncodeLines(listing), nullptr);
        QStringList times;
        for (int c = 0; c < 40; ++c)
            times << QStringLiteral("Канал номер %1|1|30").arg(c);
        TextFile::WriteLines("times.dat", TextFile::EncodeLines(times), nullptr);
    }
    ~Store() { QDir::setCurrent(previous); }
};

void BM_OpenChannelWeek(benchmark::State &state)
{
    Store store;
    const auto channel = WeekStore::SplitIndexLine("Канал номер 7:channel7.txt");
    for (auto _ : state) {
        std::array<QStringList, 7> days;
        QString error;
        if (!WeekStore::LoadChannelWeekLines("05012004/", channel, &days, &error))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(days);
    }
}
BENCHMARK(BM_OpenChannelWeek)->Unit(benchmark::kMicrosecond);

// What a click on the channel does in the panel: the week read and shown in
// the seven day views, the pressed day's painted.
void BM_OpenChannelWeekInPanel(benchmark::State &state)
{
    Store store;
    TViewingPanelOnWeek on;
    TViewingPanel &panel = on.panel;
    QString error;
    if (!on.Open(QStringLiteral("05012004/"), &error))
        state.SkipWithError(qPrintable(error));
    panel.TextListBox1->setCurrentRow(7);
    panel.FlatSpeedButton3->setChecked(true);
    for (auto _ : state) {
        panel.LoadChannelWeek();
        QApplication::processEvents();
        benchmark::DoNotOptimize(panel.RichEdit4->viewport()->grab());
    }
}
BENCHMARK(BM_OpenChannelWeekInPanel)->Unit(benchmark::kMicrosecond);

// The yardstick of the ones above: the same listing file read and nothing done with it.
void BM_BareReadChannelWeek(benchmark::State &state)
{
    Store store;
    for (auto _ : state) {
        QFile f("05012004/channel7.txt");
        if (!f.open(QIODevice::ReadOnly))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(f.readAll());
    }
}
BENCHMARK(BM_BareReadChannelWeek)->Unit(benchmark::kMicrosecond);

void BM_StartupReadStore(benchmark::State &state)
{
    Store store;
    for (auto _ : state) {
        QStringList weeks;
        QList<WeekStore::TChannelIndexEntry> channels;
        QString error;
        WeekStore::ReadWeekList(&weeks, &error);
        WeekStore::ReadChannelIndex("05012004/", &channels, &error);
        benchmark::DoNotOptimize(channels);
    }
}
BENCHMARK(BM_StartupReadStore)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
