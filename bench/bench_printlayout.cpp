// The week printout of 300 channels x 7 days: the report text, its layout
// into pages, and the whole report written as a PDF file.
#include "bench/WeekListingsFixture.h"
#include "skarvel/print/ReportLayout.h"
#include "skarvel/print/ReportText.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
// Written into the store by main and selected whole in weekText, so the printout covers every
// channel written.
constexpr int Channels = 300;
// One caption per day, matched to the seven entries of days in weekText.
const std::array<QString, 7> Captions{"Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота", "Воскресенье"};

// Reads the week 05012004/ from the current directory, which main has filled before any benchmark
// runs; the error text is not looked at here.
ReportText::TReportText weekText()
{
    ReportText::TReportText text;
    QString error;
    const std::array<bool, 7> days{true, true, true, true, true, true, true};
    ReportText::BuildWeekPrintout(QStringLiteral("05012004/"), QList<bool>(Channels, true), days, Captions, &text,
                                  &error);
    return text;
}

// Default settings but an 8-point font, so page counts follow that font's metrics.
ReportLayout::TPageSettings pageSettings()
{
    ReportLayout::TPageSettings s;
    s.font = QFont(QStringLiteral("DejaVu Sans"), 8);
    return s;
}
} // namespace

static void BM_BuildWeekPrintout(benchmark::State &state)
{
    ReportText::TReportText text;
    for (auto _ : state) {
        text = weekText();
        benchmark::DoNotOptimize(text);
    }
    state.counters["lines"] = double(text.lines.size());
}
BENCHMARK(BM_BuildWeekPrintout)->Unit(benchmark::kMillisecond);

static void BM_PaginateWeekPrintout(benchmark::State &state)
{
    // The text is built once before timing, so only pagination is measured.
    const ReportText::TReportText text = weekText();
    ReportLayout::TReportPages pages;
    for (auto _ : state) {
        pages = ReportLayout::Paginate(text, pageSettings());
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages.pageCount;
}
BENCHMARK(BM_PaginateWeekPrintout)->Unit(benchmark::kMillisecond);

static void BM_WeekPrintoutToPdf(benchmark::State &state)
{
    const ReportText::TReportText text = weekText();
    // In the temporary directory main made current; each iteration writes over the same file.
    const QString path = QDir::current().filePath(QStringLiteral("week.pdf"));
    QString error;
    for (auto _ : state) {
        if (!ReportLayout::WriteReportPdf(path, text, pageSettings(), QStringLiteral("Skarvel"), &error))
            state.SkipWithError(qPrintable(error));
    }
    // From the last file written: 3,145,728 bytes shows as 3.0.
    state.counters["MB"] = double(QFileInfo(path).size()) / (1024 * 1024);
}
// Three iterations only, each writing the whole report.
BENCHMARK(BM_WeekPrintoutToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication on the offscreen platform, since fonts and PDF painting need a GUI
    // application but no display.
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const int programmes = WeekListingsFixture::WriteStore(Channels);
    std::fprintf(stderr, "store: %d channels, %d programmes\n", Channels, programmes);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The old directory is made current again before dir is destroyed and its files removed.
    QDir::setCurrent(previous);
    return 0;
}
