// The news text area showing what a source may show at most: one line at the
// line bound, and a whole text at the total bound in lines at the line bound.
// The window is blocked for as long as putting the text in and painting the
// first screen take; the rest of the layout runs in steps between events.
// Goal: each well under a second, every layout step well under a frame.
#include "skarvel/news/NewsText.h"
#include "skarvel/news/TNewsTextArea.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBlock>
#include <benchmark/benchmark.h>

namespace {

QString Words(qsizetype size)
{
    QString text;
    text.reserve(size + 16);
    int i = 0;
    while (text.size() < size)
        text += QStringLiteral("новости%1 ").arg(i++);
    text.truncate(size);
    return text;
}

void Show(benchmark::State &state, const QStringList &lines)
{
    TNewsTextArea area;
    area.resize(600, 400);
    area.show();
    for (auto _ : state) {
        area.SetLines(lines);
        // The first screen, as the window paints it.
        benchmark::DoNotOptimize(area.viewport()->grab());
    }
    state.counters["chars"] = double(lines.join(QString()).size());
}

void BM_LineAtTheBound(benchmark::State &state)
{
    Show(state, {QStringLiteral("EZHEpravda"), Words(NewsText::MaxShownLineChars)});
}

void BM_TextAtTheBound(benchmark::State &state)
{
    Show(state, NewsText::BoundForReading(QStringList(200, Words(NewsText::MaxShownLineChars + 1))));
}

// One block is laid out in one go: the longest pause a layout step can make.
void BM_LayoutOfALineAtTheBound(benchmark::State &state)
{
    TNewsTextArea area;
    area.resize(600, 400);
    area.show();
    area.SetLines({Words(NewsText::MaxShownLineChars)});
    for (auto _ : state) {
        QTextBlock block = area.document()->firstBlock();
        block.layout()->clearLayout();
        area.document()->markContentsDirty(0, area.document()->characterCount());
        benchmark::DoNotOptimize(area.document()->documentLayout()->blockBoundingRect(block));
    }
}

} // namespace

BENCHMARK(BM_LineAtTheBound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextAtTheBound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutOfALineAtTheBound)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
