// Channel files from a local nginx: the session alone and the receiving
// panel's whole download (window shown, status panels, message area, files
// and index written), each against curl -0 fetching the same files one after
// another in one process.
#include "common/TextFile.h"
#include "skarvel/net/THttpSession.h"
#include "skarvel/widgets/TDialogs.h"
#include "common/TTextTable.h"
#include "tests/download/ReceivingRig.h"
#include "tests/support/TestServers.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QToolButton>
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

// curl -0 fetching the files one after another in one process, as the
// yardstick of both downloads.
void RunCurl(benchmark::State &state, bool serverOk, const QStringList &urls, qint64 bytes)
{
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (!serverOk || curl.isEmpty()) {
        state.SkipWithError("nginx or curl is missing");
        return;
    }
    QTemporaryDir out;
    QStringList args{QStringLiteral("-0"), QStringLiteral("-s"), QStringLiteral("--fail")};
    for (int i = 0; i < urls.size(); ++i)
        args << QStringLiteral("-o") << out.filePath(QStringLiteral("ch%1.txt").arg(i)) << urls.at(i);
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
    state.SetItemsProcessed(state.iterations() * urls.size());
    if (bytes > 0)
        state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_Curl300Files(benchmark::State &state)
{
    RunCurl(state, Server().ok, Server().urls, 0);
}

// A listings server with one week of 254 channels, sized like a real week
// (a few hundred bytes to 40 KB, about 7 KB on average).
struct TListingsServer
{
    static constexpr int channelCount = 254;
    QTemporaryDir root;
    TNginx nginx;
    QStringList fileUrls;
    qint64 bytes = 0;
    bool ok = false;

    TListingsServer()
    {
        const QString week = root.filePath(QStringLiteral("14122026/"));
        QDir().mkpath(week);
        auto write = [](const QString &path, const QByteArray &data) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
        };
        QByteArray offers;
        for (int c = 0; c < channelCount; ++c) {
            const QByteArray name = TextFile::Encode(QStringLiteral("Канал %1").arg(c + 1));
            const QByteArray file = "ch" + QByteArray::number(c) + ".txt";
            offers += name + ':' + file + ':';
            // Sizes spread over the range like a real week's files.
            const int target = 300 + (c * 7919) % 14000;
            QByteArray listing = name + "\r\n14.12.2026 - 20.12.2026\r\n";
            for (int line = 0; listing.size() < target; ++line)
                listing += QByteArray::number(6 + line % 18).rightJustified(2, '0') + ':' +
                           QByteArray::number(line * 5 % 60).rightJustified(2, '0') +
                           " \xcf\xe5\xf0\xe5\xe4\xe0\xf7\xe0 " + QByteArray::number(line) + "\r\n";
            if (!write(week + QString::fromLatin1(file), listing))
                return;
            bytes += listing.size();
            fileUrls << QStringLiteral("14122026/") + QString::fromLatin1(file);
        }
        if (!write(root.filePath(QStringLiteral("datas.dat")), "14.12.2026\r\n") ||
            !write(week + QStringLiteral("data.dat"), "14.12.2026") ||
            !write(week + QStringLiteral("files.dat"), offers))
            return;
        QString error;
        if (TNginx::Binary().isEmpty() || !nginx.Start(root.path(), &error))
            return;
        for (QString &url : fileUrls)
            url.prepend(nginx.BaseUrl());
        ok = true;
    }
};

TListingsServer &Listings()
{
    static TListingsServer server;
    return server;
}

// The download as the user starts it: a check has listed every channel of a
// new week, all are marked, the download button is pressed. Each round gets a
// fresh program directory; the check and the window's start are not timed.
void BM_ReceivingPanelDownload(benchmark::State &state)
{
    TListingsServer &server = Listings();
    if (!server.ok) {
        state.SkipWithError("nginx could not be started");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<TReceivingRig>();
        TSkarvelForm *form = rig->Form();
        rig->EnterReceivingPanel(server.nginx.BaseUrl());
        {
            TChooserAnswer chooser;
            TDialogs::QueueAnswer(true);
            form->Panel6->FlatSpeedButton19->click();
        }
        form->Panel6->CheckBoxMarkAll->click();
        if (rig->Marks().count(true) != TListingsServer::channelCount) {
            state.SkipWithError("the check did not list every channel");
            return;
        }
        TDialogs::ClearShown();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        form->Panel6->FlatSpeedButton20->click();
        // The last state painted as well.
        QCoreApplication::processEvents();

        state.PauseTiming();
        if (form->Panel6->FlatMemo1->toPlainText() != TextOf(68) || !TDialogs::Shown().isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("the download failed: ") + form->Panel6->FlatMemo1->toPlainText() +
                                           TDialogs::Shown().join(QLatin1Char('\n'))));
            return;
        }
        rig.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * TListingsServer::channelCount);
    state.SetBytesProcessed(state.iterations() * server.bytes);
}

void BM_CurlListings(benchmark::State &state)
{
    RunCurl(state, Listings().ok, Listings().fileUrls, Listings().bytes);
}

} // namespace

BENCHMARK(BM_HttpSession300Files)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Curl300Files)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReceivingPanelDownload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlListings)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // Offscreen, with settings and lock files in a folder of its own, so a run
    // never touches the user's settings or a running window.
    QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("runtime"))));
    QDir().mkpath(home.filePath(QStringLiteral("config")));
    QDir().mkpath(home.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
