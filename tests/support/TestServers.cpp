#include "tests/support/TestServers.h"

#include "common/TextFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

quint16 FreeLocalPort()
{
    // Listening on port 0 lets the system choose a port; the probe closes on return, which leaves
    // the number for the caller to bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool WaitForListener(quint16 port, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Each try may block up to 500 ms, followed by a 50 ms pause that keeps the event loop
    // turning. The deadline is checked only before a try, so the whole wait can run past timeoutMs
    // by about half a second.
    while (clock.elapsed() < timeoutMs) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(500))
            return true;
        QTest::qWait(50);
    }
    return false;
}

// ---------------------------------------------------------------------------

TScriptedServer::TScriptedServer()
{
    // Port 0 gives a system-chosen port, which is read back later through Port() and Url().
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &TScriptedServer::OnConnection);
}

QString TScriptedServer::Url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path);
}

QByteArray TScriptedServer::Reply(int status, const QByteArray &body, bool withLength, const QByteArray &extraHeaders)
{
    // Only 200 gets the reason OK; every other status gets Other. Reply(404, "abc") gives
    // "HTTP/1.0 404 Other", "Server: scripted" and "Content-Length: 3", each ending in CR LF, then
    // an empty line and abc.
    QByteArray out = "HTTP/1.0 " + QByteArray::number(status) + (status == 200 ? " OK" : " Other") + "\r\n";
    out += "Server: scripted\r\n";
    if (withLength)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // extraHeaders go in verbatim, so each header must carry its own CR LF.
    out += extraHeaders;
    out += "\r\n";
    return out + body;
}

void TScriptedServer::OnConnection()
{
    // Drains every pending connection, since one newConnection signal may stand for several.
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        // Each socket gets its own heap buffer, freed when the socket object is destroyed. The
        // socket deletes itself once it disconnects, whether the peer closed or Answer did.
        auto *buffer = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, socket, [buffer] { delete buffer; });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            // Once the buffer ends with the blank line that closes a request's headers, later
            // reads are ignored, so the connection is answered only once.
            if (buffer->endsWith("\r\n\r\n"))
                return;
            *buffer += socket->readAll();
            // A request counts as complete once its header block has arrived; bodies are not
            // awaited, and partial headers wait for the next readyRead.
            if (!buffer->contains("\r\n\r\n"))
                return;
            // The request is recorded before any answer, so Requests() also lists requests whose
            // reply stalls or whose connection is closed without a reply.
            requests_.append(*buffer);
            if (!replies_.isEmpty())
                Answer(socket, replies_.dequeue());
            else if (hasDefault_)
                Answer(socket, default_);
            else
                socket->disconnectFromHost();
        });
    }
}

void TScriptedServer::Answer(QTcpSocket *socket, const TReply &reply)
{
    // A stall sends nothing and leaves the socket open, so the client runs into its own timeout.
    if (reply.stall)
        return;
    // Without blocks, bytes goes out in one write; when blocks is not empty, bytes is ignored.
    if (reply.blocks.isEmpty()) {
        socket->write(reply.bytes);
        socket->disconnectFromHost();
        return;
    }
    for (int i = 0; i < reply.blocks.size(); ++i) {
        const bool last = i + 1 == reply.blocks.size();
        const QByteArray block = reply.blocks.at(i);
        // Block i fires after i * blockIntervalMs: three blocks at 100 ms go out at 0, 100 and 200
        // ms, and the connection closes after the last. With the socket as context, pending timers
        // are dropped if the socket is deleted first.
        QTimer::singleShot(i * reply.blockIntervalMs, socket, [socket, block, last] {
            socket->write(block);
            if (last)
                socket->disconnectFromHost();
        });
    }
}

// ---------------------------------------------------------------------------

QString TNginx::Binary()
{
    // Falls back to /usr/sbin, which is often not on a user's PATH.
    QString found = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("nginx"), {QStringLiteral("/usr/sbin")});
    return found;
}

bool TNginx::Start(const QString &root, QString *error, const QString &serverExtra)
{
    port_ = FreeLocalPort();
    const QString d = dir_.path();
    QDir(d).mkpath(QStringLiteral("logs"));
    // Runs nginx in the foreground as a single process, with its pid file, error log and every
    // temp path inside the temporary folder, so it needs no root and writes nowhere else. %4
    // places serverExtra inside the server block. root and serverExtra are filled in one
    // multi-argument arg call, which does not rescan inserted text, so a % in either stays
    // literal.
    const QString conf = QStringLiteral(
        "daemon off;\nmaster_process off;\npid %1/nginx.pid;\nerror_log stderr;\n"
        "events { worker_connections 64; }\n"
        "http {\n access_log off;\n client_body_temp_path %1/body;\n proxy_temp_path %1/proxy;\n"
        " fastcgi_temp_path %1/fastcgi;\n uwsgi_temp_path %1/uwsgi;\n scgi_temp_path %1/scgi;\n"
        " default_type application/octet-stream;\n"
        " server {\n  listen 127.0.0.1:%2;\n  root %3;\n%4 }\n}\n")
                             .arg(d)
                             .arg(port_)
                             .arg(root, serverExtra);
    QFile f(d + QStringLiteral("/nginx.conf"));
    if (!f.open(QIODevice::WriteOnly) || f.write(conf.toUtf8()) < 0) {
        *error = QStringLiteral("cannot write nginx.conf");
        return false;
    }
    f.close();
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -p makes nginx resolve relative paths in the temporary folder. An empty Binary() makes the
    // start fail, and waitForStarted then reports it.
    process_.start(Binary(), {QStringLiteral("-p"), d, QStringLiteral("-c"), d + QStringLiteral("/nginx.conf"),
                              QStringLiteral("-e"), QStringLiteral("stderr")});
    // Started means the process launched and something accepts on the port within
    // WaitForListener's default 10 s.
    if (!process_.waitForStarted(5000) || !WaitForListener(port_)) {
        *error = QStringLiteral("nginx did not start on port %1").arg(port_);
        return false;
    }
    return true;
}

TNginx::~TNginx()
{
    // Asks the process to stop, kills it after 5 s, then waits so it does not outlive the test.
    // dir_ is removed only afterwards, because members are destroyed after this body.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(2000);
    }
}

QString TNginx::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port_);
}

// ---------------------------------------------------------------------------

QString TTinyproxy::Binary()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("tinyproxy"), {QStringLiteral("/usr/sbin")});
    return found;
}

bool TTinyproxy::Start(QString *error)
{
    port_ = FreeLocalPort();
    // Listens and accepts only on loopback, and requires the Basic credentials named in the
    // header.
    const QString conf = QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\n"
                                        "BasicAuth user secret\nLogLevel Warning\nMaxClients 20\n")
                             .arg(port_);
    QFile f(dir_.filePath(QStringLiteral("tinyproxy.conf")));
    if (!f.open(QIODevice::WriteOnly) || f.write(conf.toUtf8()) < 0) {
        *error = QStringLiteral("cannot write tinyproxy.conf");
        return false;
    }
    f.close();
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -d keeps tinyproxy in the foreground, so QProcess tracks the real server and can stop it.
    process_.start(Binary(), {QStringLiteral("-d"), QStringLiteral("-c"), f.fileName()});
    if (!process_.waitForStarted(5000) || !WaitForListener(port_)) {
        *error = QStringLiteral("tinyproxy did not start on port %1").arg(port_);
        return false;
    }
    return true;
}

TTinyproxy::~TTinyproxy()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(2000);
    }
}

// ---------------------------------------------------------------------------

TServerWeek WriteServerDirectory(const QString &root)
{
    TServerWeek week;
    // Any file that cannot be written completely aborts the test run through qFatal.
    auto write = [&root](const QString &rel, const QByteArray &bytes) {
        const QString path = root + QLatin1Char('/') + rel;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    };
    // Builds one channel file: the channel name, a week range line, then seven days. Each day
    // opens with an empty line and holds six timed lines at 06, 09 and so on up to 21 hours, plus
    // one line without a time. Minutes are (seed * 7) % 60, so seeds 1, 2 and 3 give :07, :14 and
    // :21. The number after the title is d * 10 + h, so day 2 at 09 gives 29.
    auto listing = [](const QString &channel, int seed) {
        QStringList lines{channel, QStringLiteral("14.12.2026 - 20.12.2026")};
        for (int d = 0; d < 7; ++d) {
            lines << QString();
            for (int h = 6; h < 24; h += 3)
                lines << QStringLiteral("%1:%2 Передача %3").arg(h, 2, 10, QLatin1Char('0')).arg((seed * 7) % 60, 2, 10, QLatin1Char('0')).arg(d * 10 + h);
            lines << QStringLiteral("Описание без времени");
        }
        // Every line ends in CR LF, the last one too, and the text is encoded with
        // TextFile::Encode.
        return TextFile::Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    };
    // datas.dat names two weeks, but only the first gets files.dat and channel files; the second
    // has just its data.dat.
    write(QStringLiteral("datas.dat"), "14.12.2026\r\n07.12.2026\r\n");
    write(QStringLiteral("14122026/data.dat"), "14.12.2026");
    write(QStringLiteral("07122026/data.dat"), "07.12.2026");
    week.files = {{QStringLiteral("perviy.txt"), listing(QStringLiteral("Первый канал"), 1)},
                  {QStringLiteral("rossiya.txt"), listing(QStringLiteral("Россия"), 2)},
                  {QStringLiteral("kultura.txt"), listing(QStringLiteral("Культура"), 3)}};
    // files.dat alternates channel names and file names, each followed by a colon, in the same
    // order as week.files.
    week.offers = TextFile::Encode(QStringLiteral("Первый канал:perviy.txt:Россия:rossiya.txt:Культура:kultura.txt:"));
    write(QStringLiteral("14122026/files.dat"), week.offers);
    for (const auto &file : week.files)
        write(QStringLiteral("14122026/") + file.first, file.second);
    // offers and files hold exactly the bytes written to disk.
    return week;
}
