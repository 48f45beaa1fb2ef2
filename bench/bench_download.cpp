// 300 channel files of about 20 KB from a local nginx: THttpSession against
// curl -0 fetching the same files one after another in one process.
#include "skarvel/download/THttpSession.h"
#include "tests/support/TestServers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

constexpr int fileCount = 300;

// CPU seconds of finished child processes: curl's own work, which the
// benchmark's CPU column (this process only) does not see.
double ChildCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct TBenchServer
{
    QTemporaryDir root;
    TNginx nginx;
    QStringList urls;
    bool ok = false;

    TBenchServer()
    {
        QByteArray listing;
        for (int line = 0; listing.size() < 20 * 1024; ++line)
            listing += QByteArray::number(line % 24).rightJustified(2, '0') + ":" +
                       QByteArray::number(line % 60).rightJustified(2, '0') + " \xcf\xe5\xf0\xe5\xe4\xe0\xf7\xe0 " +
                       QByteArray::number(line) + "\r\n";
        QDir(root.path()).mkpath(QStringLiteral("14122026"));
        for (int i = 0; i < fileCount; ++i) {
            QFile f(root.filePath(QStringLiteral("14122026/ch%1.txt").arg(i)));
            if (!f.open(QIODevice::WriteOnly) || f.write(listing) != listing.size())
                return;
        }
        QString error;
        if (TNginx::Binary().isEmpty() || !nginx.Start(root.path(), &error))
            return;
        for (int i = 0; i < fileCount; ++i)
            urls << nginx.BaseUrl() + QStringLiteral("14122026/ch%1.txt").arg(i);
        ok = true;
    }
};

TBenchServer &Server()
{
    static TBenchServer server;
    return server;
}

void BM_HttpSession300Files(benchmark::State &state)
{
    TBenchServer &server = Server();
    if (!server.ok) {
        state.SkipWithError("nginx could not be started");
        return;
    }
    QTemporaryDir out;
    for (auto _ : state) {
        THttpSession session;
        QString error;
        session.OpenSession(300, TProxyParameters(), &error);
        for (int i = 0; i < fileCount; ++i) {
            if (!session.Get(server.urls.at(i), &error) || !session.IsSuccess()) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            QFile f(out.filePath(QStringLiteral("ch%1.txt").arg(i)));
            f.open(QIODevice::WriteOnly);
            f.write(session.Body());
        }
    }
    state.SetItemsProcessed(state.iterations() * fileCount);
}

void BM_Curl300Files(benchmark::State &state)
{
    TBenchServer &server = Server();
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (!server.ok || curl.isEmpty()) {
        state.SkipWithError("nginx or curl is missing");
        return;
    }
    QTemporaryDir out;
    QStringList args{QStringLiteral("-0"), QStringLiteral("-s"), QStringLiteral("--fail")};
    for (int i = 0; i < fileCount; ++i)
        args << QStringLiteral("-o") << out.filePath(QStringLiteral("ch%1.txt").arg(i)) << server.urls.at(i);
    const double before = ChildCpuSeconds();
    for (auto _ : state) {
        QProcess p;
        p.start(curl, args);
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    state.counters["curl_cpu_ms"] = benchmark::Counter((ChildCpuSeconds() - before) * 1000 / double(state.iterations()));
    state.SetItemsProcessed(state.iterations() * fileCount);
}

} // namespace

BENCHMARK(BM_HttpSession300Files)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Curl300Files)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
