// Opening an XMLTV guide into the week store at 300, 1,000 and 3,000
// channels (a week; two weeks of the largest), beside `xmllint --stream` reading the same file. The guides are
// made here from a small guide day (a morning to night schedule with
// descriptions, Cyrillic as real guides are) repeated for every channel and
// day; nothing large is kept.
//
// Counters: the guide's and the written store's size, the import's peak
// memory above what the process held before it (peak_MB, and as a share of
// each), and xmllint's CPU time on the same file with the import's multiple
// of it (x_xmllint).
#include "skarvel/store/XmltvImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <sys/resource.h>

namespace {

// One channel's day: start time (minutes after midnight), title, description.
struct TSlot
{
    int minute;
    const char *title;
    const char *desc;
};
const TSlot smallGuideDay[] = {
    {6 * 60, "Доброе утро", "Утренний информационно-развлекательный канал: новости, погода, гости студии."},
    {9 * 60, "Новости", "Главные события дня в России и мире."},
    {9 * 60 + 20, "Жить здорово!", "Ведущие рассказывают о здоровье и о том, как его сохранить."},
    {10 * 60 + 30, "Модный приговор", ""},
    {11 * 60 + 45, "Время покажет", "Общественно-политическое ток-шоу."},
    {14 * 60, "Художественный фильм \"Иван Васильевич меняет профессию\"",
     "Комедия. Инженер-изобретатель Тимофеев сконструировал машину времени."},
    {15 * 60 + 50, "Давай поженимся!", ""},
    {17 * 60, "Мужское / Женское", "Ток-шоу о непростых жизненных ситуациях."},
    {18 * 60, "Вечерние новости", "Новости, спорт, погода."},
    {18 * 60 + 40, "На самом деле", ""},
    {19 * 60 + 45, "Пусть говорят", "Ток-шоу. В студии - участники громких историй недели."},
    {21 * 60, "Время", "Информационная программа."},
    {21 * 60 + 45, "Сериал \"Следствие вели…\"", "Детектив. 12-я серия. Café-бар «Ёлка» у вокзала."},
    {23 * 60 + 40, "Вечерний Ургант", "Развлекательное шоу."},
    {24 * 60 + 35, "Познер", "Авторская программа Владимира Познера."},
    {25 * 60 + 40, "Ночные новости", ""},
};

QByteArray xmltvTime(const QDate &day, int minute)
{
    const QDateTime t(day, QTime(0, 0).addSecs(minute * 60));
    return t.addSecs(qint64(minute / 1440) * 86400).toString(QStringLiteral("yyyyMMddHHmm00")).toLatin1() + " +0300";
}

// Writes the guide of that many channels and days; its size in bytes, 0 on failure.
qint64 writeGuide(int channels, int days, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return 0;
    QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv generator-info-name=\"bench\">\n";
    for (int c = 0; c < channels; ++c)
        head += "  <channel id=\"Ch" + QByteArray::number(c) + ".bench.tv\"><display-name lang=\"ru\">Канал " +
                QByteArray::number(c) + "</display-name></channel>\n";
    f.write(head);
    const QDate monday(2026, 12, 14);
    for (int c = 0; c < channels; ++c) {
        QByteArray chunk;
        const QByteArray id = "Ch" + QByteArray::number(c) + ".bench.tv";
        for (int d = 0; d < days; ++d) {
            const QDate day = monday.addDays(d);
            for (const TSlot &s : smallGuideDay) {
                chunk += "  <programme start=\"" + xmltvTime(day, s.minute) + "\" channel=\"" + id +
                         "\">\n    <title lang=\"ru\">" + QByteArray(s.title).replace("&", "&amp;") + "</title>\n";
                if (*s.desc)
                    chunk += "    <desc lang=\"ru\">" + QByteArray(s.desc) + "</desc>\n";
                chunk += "    <category lang=\"ru\">Развлекательные</category>\n  </programme>\n";
            }
        }
        if (f.write(chunk) != chunk.size())
            return 0;
    }
    f.write("</tv>\n");
    f.close();
    return QFileInfo(path).size();
}

double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double childCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// kB of a line of /proc/self/status ("VmHWM", "VmRSS").
qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Starts the peak over again at what the process holds now.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

qint64 treeBytes(const QString &root)
{
    qint64 total = 0;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

class TQuietOutputs : public TXmltvImport::TOutputs
{
public:
    TXmltvImport::TAnswer AskReplace(const TXmltvImport::TWeekPlan &) override { return TXmltvImport::TAnswer::Replace; }
    bool Progress(int) override { return true; }
};

struct TGuideFile
{
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
    qint64 bytes = 0;
    double xmllintCpu = -1;
};

// One guide per size for the whole run.
TGuideFile &guideOf(const benchmark::State &state)
{
    static std::map<std::pair<int, int>, TGuideFile> guides;
    const int channels = int(state.range(0));
    const int days = int(state.range(1));
    TGuideFile &g = guides[{channels, days}];
    if (!g.dir) {
        g.dir = std::make_unique<QTemporaryDir>();
        g.path = g.dir->filePath(QStringLiteral("guide.xml"));
        g.bytes = writeGuide(channels, days, g.path);
    }
    return g;
}

// xmllint's CPU seconds on the file; negative when it cannot run.
double xmllintOnce(const QString &path)
{
    const double before = childCpuSeconds();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--stream"), QStringLiteral("--noout"), path});
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return childCpuSeconds() - before;
}

void BM_XmllintStream(benchmark::State &state)
{
    TGuideFile &g = guideOf(state);
    if (g.bytes == 0) {
        state.SkipWithError("cannot write the guide");
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        const double one = xmllintOnce(g.path);
        if (one < 0) {
            state.SkipWithError("xmllint --stream failed (package libxml2-utils)");
            return;
        }
        cpu += one;
        state.SetIterationTime(one);
    }
    g.xmllintCpu = cpu / double(state.iterations());
    state.counters["guide_MB"] = double(g.bytes) / (1 << 20);
}

void BM_Import(benchmark::State &state)
{
    TGuideFile &g = guideOf(state);
    if (g.bytes == 0) {
        state.SkipWithError("cannot write the guide");
        return;
    }
    if (g.xmllintCpu < 0)
        g.xmllintCpu = xmllintOnce(g.path);
    const QString home = QDir::currentPath();
    qint64 peakKb = 0;
    qint64 storeBytes = 0;
    double importCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir store;
        QDir::setCurrent(store.path());
        // What the last run freed goes back to the system, so this run's
        // peak counts all it allocates.
        malloc_trim(0);
        resetPeak();
        const qint64 baseKb = statusKb("VmRSS:");
        const double cpuBefore = cpuSeconds(RUSAGE_THREAD);
        state.ResumeTiming();

        TXmltvGuide::TOptions options;
        options.zone = QTimeZone(QByteArrayLiteral("Europe/Moscow"));
        TXmltvImport import(options);
        TQuietOutputs outputs;
        QString error;
        const TXmltvImport::TResult result = import.Run(g.path, &outputs, &error);

        state.PauseTiming();
        importCpu += cpuSeconds(RUSAGE_THREAD) - cpuBefore;
        // The last run's: the first one also counts library pages touched for the first time.
        peakKb = statusKb("VmHWM:") - baseKb;
        storeBytes = treeBytes(store.path());
        QDir::setCurrent(home);
        if (result != TXmltvImport::TResult::Done) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.ResumeTiming();
    }
    const double peakMb = double(peakKb) / 1024;
    state.counters["guide_MB"] = double(g.bytes) / (1 << 20);
    state.counters["store_MB"] = double(storeBytes) / (1 << 20);
    state.counters["peak_MB"] = peakMb;
    state.counters["peak/guide"] = peakMb / (double(g.bytes) / (1 << 20));
    state.counters["peak/store"] = storeBytes > 0 ? peakMb / (double(storeBytes) / (1 << 20)) : 0;
    state.counters["xmllint_s"] = g.xmllintCpu;
    state.counters["x_xmllint"] = g.xmllintCpu > 0 ? importCpu / double(state.iterations()) / g.xmllintCpu : 0;
}

} // namespace

// Channels x days: a week's guide at three sizes, and two weeks of the largest.
void sizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"channels", "days"});
    const std::pair<int, int> all[] = {{300, 7}, {1000, 7}, {3000, 7}, {3000, 14}};
    for (const auto &[channels, days] : all)
        b->Args({channels, days});
}

BENCHMARK(BM_XmllintStream)->Apply(sizes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Import)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
