// Start-up to first paint, whole processes: the program's main window on a
// store of 52 weeks x 300 channels against an empty main window of the same
// size, and a plain one with a menu bar and a line of text. Each is started
// offscreen (or on the platform QT_QPA_PLATFORM names) and ends at its first
// paint; the ratio to the empty window is the figure to watch, the plain one
// shows what any window of the kind pays beyond it (fonts, menu bar, the
// accessibility bus).
#include "bench/WeekListingsFixture.h"
#include "common/TextFile.h"
#include "common/WeekNaming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// The newest week complete; the 51 before it each with its channel index, so
// the week list and the week chooser are full-sized.
struct TStartupStore
{
    QTemporaryDir root;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    bool ok = false;

    TStartupStore()
    {
        const QString previous = QDir::currentPath();
        QDir::setCurrent(root.path());
        WeekListingsFixture::WriteStore(300);
        const QByteArray index = [] {
            QFile f(QStringLiteral("05012004/aplp.dat"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QList<QByteArray> labels;
        for (int w = 51; w >= 1; --w) {
            const QString label = WeekListingsFixture::Monday().addDays(-7 * w).toString(QStringLiteral("dd.MM.yyyy"));
            labels << label.toLatin1();
            const QString dir = WeekNaming::WeekDirectoryOf(label);
            QDir().mkpath(dir);
            QFile f(dir + QStringLiteral("aplp.dat"));
            if (!f.open(QIODevice::WriteOnly) || f.write(index) != index.size())
                return;
        }
        labels << "05.01.2004";
        QString error;
        ok = !index.isEmpty() && TextFile::WriteLines(QStringLiteral("dats.dat"), labels, &error) &&
             TextFile::WriteWhole(QStringLiteral("ag_news.dat"), QByteArray(), &error);
        QDir::setCurrent(previous);
        // Offscreen unless a platform is named, with settings and lock files of its own.
        for (const char *folder : {"config", "runtime"})
            QDir(root.path()).mkpath(QStringLiteral(".home/") + QLatin1String(folder));
        QFile::setPermissions(root.filePath(QStringLiteral(".home/runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral(".home/config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral(".home/runtime")));
    }
};

TStartupStore &Store()
{
    static TStartupStore store;
    return store;
}

// User and system time of the ended child processes, milliseconds.
double childCpuMs()
{
    struct rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void RunProbe(benchmark::State &state, const char *probe)
{
    TStartupStore &store = Store();
    if (!store.ok) {
        state.SkipWithError("the store could not be written");
        return;
    }
    const QString program = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(probe);
    // The probes' own CPU time too: the machine is shared, and that figure
    // does not grow with what else runs on it.
    const double cpuBefore = childCpuMs();
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(store.environment);
        p.setWorkingDirectory(store.root.path());
        p.start(program, {});
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError(qPrintable(QLatin1String(probe) + QStringLiteral(" failed: ") +
                                           QString::fromLocal8Bit(p.readAllStandardError())));
            return;
        }
    }
    state.counters["cpu_ms"] = benchmark::Counter(childCpuMs() - cpuBefore, benchmark::Counter::kAvgIterations);
}

void BM_StartupMainWindow(benchmark::State &state)
{
    RunProbe(state, "startup_probe_window");
}

void BM_StartupEmptyMainWindow(benchmark::State &state)
{
    RunProbe(state, "startup_probe_empty");
}

void BM_StartupPlainMainWindow(benchmark::State &state)
{
    RunProbe(state, "startup_probe_plain");
}

} // namespace

BENCHMARK(BM_StartupMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartupEmptyMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartupPlainMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
