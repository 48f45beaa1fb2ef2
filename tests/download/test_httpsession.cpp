// THttpSession against a scripted server on 127.0.0.1, where the exact bytes
// on the wire matter.
#include "common/Messages.h"
#include "common/ProductHome.h"
#include "common/TextFile.h"
#include "skarvel/net/THttpSession.h"
#include "tests/support/TestServers.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// Tests THttpSession by running each transfer against a TScriptedServer on the loopback address,
// which replays queued replies and records every request byte for byte. Each test opens a session
// with a time-out in seconds and proxy parameters, calls the blocking Get, and then checks the
// status, body, byte counts, error text and, through TEventLog, the order of the session's
// signals. The two constants are header lines the session is expected to add to each request, and
// the request rows build exact expected bytes from them.
const QByteArray from = "From: Skarvel (skarvel.example.org)\r\n";
// The request tests expect each of these two lines exactly once, even after the pre-send hook runs
// twice or a redirect sends the request again.
const QByteArray noCache = "Pragma: no-cache\r\nCache-Control: no-cache,no-store\r\n";

// Records the notifications in the order they arrive.
struct TEventLog
{
    // Event names in arrival order. A run of PacketSent or PacketRecvd is kept as one entry, so
    // the expected lists do not depend on how many packets a reply was split into.
    QStringList events;
    // Call once per session: each call adds another set of connections, and every event would then
    // be logged once per call.
    void Attach(THttpSession *s)
    {
        QObject::connect(s, &THttpSession::HostResolved, [this] { events << "resolved"; });
        QObject::connect(s, &THttpSession::Connected, [this] { events << "connected"; });
        QObject::connect(s, &THttpSession::PacketSent, [this] {
            // Only the first PacketSent of a run is kept, so several writes still log a single
            // "sent".
            if (events.isEmpty() || events.last() != "sent")
                events << "sent";
        });
        QObject::connect(s, &THttpSession::PacketRecvd, [this] {
            // A reply read in several pieces fires PacketRecvd many times; only the first of the
            // run is logged.
            if (events.isEmpty() || events.last() != "received")
                events << "received";
        });
        QObject::connect(s, &THttpSession::Success, [this] { events << "success"; });
        QObject::connect(s, &THttpSession::Failure, [this] { events << "failure"; });
        QObject::connect(s, &THttpSession::Disconnected, [this] { events << "disconnected"; });
        QObject::connect(s, &THttpSession::ConnectionFailed, [this] { events << "connection failed"; });
    }
};

} // namespace

// Each slot ending in _data fills the rows that QtTest feeds, one by one, to the slot of the same
// name without the suffix.
class TestHttpSession : public QObject
{
    Q_OBJECT

private slots:
    void encodeBase64_data();
    void encodeBase64();
    void requestLines_data();
    void requestLines();
    void headersAreSetByName();
    void replies_data();
    void replies();
    void redirects_data();
    void redirects();
    void redirectLoopStops();
    void bodyBound_data();
    void bodyBound();
    void timeOut();
    void timeOutRestartsWithEveryBlock();
    void noTimeLimit();
    void overallLimitEndsADrip();
    void overallLimitDefault_data();
    void overallLimitDefault();
    void abortEndsTheWait();
    void oneGetAtATime_data();
    void oneGetAtATime();
    void connectionRefused();
    void invalidHost_data();
    void invalidHost();
    void refusedAddresses_data();
    void refusedAddresses();
    void proxyPortMustBeANumber();
};

// The first three rows cover the padding rule. One byte gives two characters plus "==", two bytes
// give three plus "=", and three bytes give four with no padding.
void TestHttpSession::encodeBase64_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("one byte") << QByteArray("f") << QByteArray("Zg==");
    QTest::newRow("two bytes") << QByteArray("fo") << QByteArray("Zm8=");
    QTest::newRow("three bytes") << QByteArray("foo") << QByteArray("Zm9v");
    QTest::newRow("lone colon") << QByteArray(":") << QByteArray("Og==");
    QTest::newRow("credentials") << QByteArray("user:secret") << QByteArray("dXNlcjpzZWNyZXQ=");
    // 0xfb 0xff 0xbf splits into the 6-bit groups 62, 63, 62, 63, which gives "+/+/". This row
    // checks the two characters outside letters and digits.
    QTest::newRow("high bytes, + and /") << QByteArray("\xfb\xff\xbf", 3) << QByteArray("+/+/");
    // The input is whatever TextFile::Encode produces, so the fixed expected string also pins down
    // that encoding.
    QTest::newRow("windows-1251") << TextFile::Encode(QStringLiteral("логин:пароль"))
                                  << QByteArray("6+7j6O067+Dw7uv8");
}

void TestHttpSession::encodeBase64()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    QCOMPARE(EncodeBase64(input), expected);
}

void TestHttpSession::requestLines_data()
{
    QTest::addColumn<bool>("viaProxy");
    QTest::addColumn<bool>("passwordRequired");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    // The port is only known once the server is listening, so the real port replaces this
    // placeholder before the compare.
    QTest::addColumn<QByteArray>("expected");  // %PORT% stands for the server's port
    QTest::addColumn<QString>("homePage");     // empty: none set

    // A direct request uses the path alone as its target, and Host includes the port. From and the
    // no-cache lines follow, and a blank line ends the headers.
    const QByteArray direct = "GET /week/files.dat?x=1 HTTP/1.0\r\nHost: 127.0.0.1:%PORT%\r\n" + from + noCache + "\r\n";
    QTest::newRow("direct") << false << false << QString() << QString() << direct << QString();
    // Ticking the password without using a proxy must send exactly the direct bytes, with no
    // Proxy-Authorization line.
    QTest::newRow("password ticked without proxy") << false << true << "user" << "secret" << direct << QString();
    // With a home page set, the From line comes from ProductHome::Identification instead of the
    // default one.
    QTest::newRow("home page set")
        << false << false << QString() << QString()
        << QByteArray(direct).replace(from, "From: Skarvel (tv.example.net)\r\n") << "https://tv.example.net/";

    // Through a proxy the request line carries the absolute URL and a Proxy-Connection line is
    // added. Host has no port because the URL gives none.
    const QByteArray proxied = "GET http://listings.test/week/files.dat?x=1 HTTP/1.0\r\n"
                               "Proxy-Connection: Keep-Alive\r\nHost: listings.test\r\n" + from + noCache;
    // Login and password are present, but passwordRequired is false, so no authorization line is
    // sent.
    QTest::newRow("proxy") << true << false << "user" << "secret" << proxied + "\r\n" << QString();
    QTest::newRow("proxy with password") << true << true << "user" << "secret"
                                         << proxied + "Proxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n\r\n" << QString();
    // Empty credentials still produce the header: the lone ":" encodes to "Og==".
    QTest::newRow("proxy with empty credentials")
        << true << true << QString() << QString() << proxied + "Proxy-Authorization: Basic Og==\r\n\r\n" << QString();
}

void TestHttpSession::requestLines()
{
    QFETCH(bool, viaProxy);
    QFETCH(bool, passwordRequired);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QByteArray, expected);
    QFETCH(QString, homePage);

    // In proxy rows the server itself plays the proxy, so it receives the absolute-URL request.
    TScriptedServer server;
    server.Queue(TScriptedServer::Reply(200, "ok"));
    TProxyParameters proxy;
    proxy.use = viaProxy;
    proxy.host = QStringLiteral("127.0.0.1");
    // The proxy port is kept as text; OpenSession parses it, as proxyPortMustBeANumber checks.
    proxy.port = QString::number(server.Port());
    proxy.passwordRequired = passwordRequired;
    proxy.login = login;
    proxy.password = password;

    THttpSession session;
    if (!homePage.isEmpty())
        session.SetIdentification(ProductHome::Identification(homePage));
    QString error;
    // 300 is the idle time-out in seconds.
    QVERIFY(session.OpenSession(300, proxy, &error));
    // Through the proxy the server's name is never looked up here.
    session.SetResolver([](const QString &host, QString *why) {
        *why = QStringLiteral("unexpected lookup of ") + host;
        // Any lookup returns a null address with a reason that names the host, so an unwanted
        // lookup shows up in the error printed by QVERIFY2.
        return QHostAddress();
    });
    const QString url = viaProxy ? QStringLiteral("http://listings.test/week/files.dat?x=1")
                                 : server.Url(QStringLiteral("/week/files.dat?x=1"));
    QVERIFY2(session.Get(url, &error), qPrintable(error));
    QVERIFY(session.IsSuccess());
    QCOMPARE(session.Body(), QByteArray("ok"));
    QCOMPARE(server.Requests().size(), 1);
    QCOMPARE(server.Requests().first(), QByteArray(expected).replace("%PORT%", QByteArray::number(server.Port())));
    // BytesSent counts the whole request, headers and blank line included.
    QCOMPARE(session.BytesSent(), qint64(server.Requests().first().size()));
}

// Runs the pre-send hook on a hand-made request without any connection. It checks that the hook
// overwrites a header it already finds, whatever its case, in its own place and spelling. It
// leaves Host alone and appends each missing line once, even on a second call.
void TestHttpSession::headersAreSetByName()
{
    THttpSession session;
    // Fields in order: use, host, port, passwordRequired, login, password. "a:b" encodes to
    // "YTpi".
    TProxyParameters proxy{true, QStringLiteral("127.0.0.1"), QStringLiteral("3128"), true, QStringLiteral("a"), QStringLiteral("b")};
    QString error;
    QVERIFY(session.OpenSession(0, proxy, &error));
    THttpRequest r;
    r.requestLine = "GET / HTTP/1.0";
    r.SetHeader("pragma", "cache");
    r.SetHeader("Host", "h");
    session.NMHTTP1AboutToSend(&r);
    session.NMHTTP1AboutToSend(&r);
    QCOMPARE(r.Serialize(), QByteArray("GET / HTTP/1.0\r\npragma: no-cache\r\nHost: h\r\n"
                                       "Cache-Control: no-cache,no-store\r\nProxy-Authorization: Basic YTpi\r\n\r\n"));
}

void TestHttpSession::replies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QByteArray>("body");
    // BytesTotal is the announced Content-Length, or 0 when the reply has none.
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("outcome");

    // The body starts with CRLF and holds non-ASCII bytes and a blank line. Everything after the
    // first blank line must come back unchanged.
    const QByteArray listing = "\r\n07:00 \xcd\xee\xe2\xee\xf1\xf2\xe8\r\n\r\n";
    QTest::newRow("200 with length") << TScriptedServer::Reply(200, listing) << 200 << true << listing
                                     << qint64(listing.size()) << "success";
    // The third argument false leaves out Content-Length, so the body runs to the close and
    // BytesTotal stays 0.
    QTest::newRow("200 without length") << TScriptedServer::Reply(200, listing, false) << 200 << true << listing
                                        << qint64(0) << "success";
    QTest::newRow("200 empty body") << TScriptedServer::Reply(200, QByteArray()) << 200 << true << QByteArray()
                                    << qint64(0) << "success";
    // "200" appears in a header value here. The status must come only from the status line, and
    // the 7-byte body is still kept.
    QTest::newRow("404 with 200 in its header")
        << TScriptedServer::Reply(404, "missing", true, "Date: Mon, 14 Dec 2026 12:00:00 GMT\r\nX-Size: 200\r\n")
        << 404 << false << QByteArray("missing") << qint64(7) << "failure";
    // IsSuccess is false for 204 while the Success signal still fires. Across these rows the flag
    // is true only for status 200, and the signal fires for every row except the 404.
    QTest::newRow("204") << QByteArray("HTTP/1.0 204 No Content\r\n\r\n") << 204 << false << QByteArray()
                         << qint64(0) << "success";
    // Bare LF line ends must be accepted just like CRLF.
    QTest::newRow("bare line ends") << QByteArray("HTTP/1.0 200 OK\nContent-Length: 2\n\nab") << 200 << true
                                    << QByteArray("ab") << qint64(2) << "success";
}

void TestHttpSession::replies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(bool, success);
    QFETCH(QByteArray, body);
    QFETCH(qint64, total);
    QFETCH(QString, outcome);

    TScriptedServer server;
    server.Queue(reply);
    THttpSession session;
    TEventLog log;
    log.Attach(&session);
    QString error;
    QVERIFY(session.OpenSession(300, TProxyParameters(), &error));
    QVERIFY2(session.Get(server.Url(QStringLiteral("/x")), &error), qPrintable(error));
    QCOMPARE(session.StatusCode(), status);
    QCOMPARE(session.IsSuccess(), success);
    QCOMPARE(session.Body(), body);
    QCOMPARE(session.BytesTotal(), total);
    QCOMPARE(session.BytesRecvd(), qint64(body.size()));
    QVERIFY(session.HeaderText().startsWith("HTTP/1.0 " + QByteArray::number(status)));
    // HeaderText keeps the status line first and drops the trailing line breaks.
    QVERIFY(!session.HeaderText().endsWith('\n'));
    // Every row must produce this full sequence, ending in disconnected after the outcome.
    QCOMPARE(log.events, (QStringList{"resolved", "connected", "sent", "received", outcome, "disconnected"}));
}

void TestHttpSession::redirects_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("location");  // %PORT% stands for the server's port
    QTest::addColumn<QByteArray>("secondTarget");
    // Each row's Location is resolved against /base/dir/datas.dat. An absolute URL keeps its own
    // path, "../other/datas.dat" climbs from /base/dir/ to /base/ to give /base/other/datas.dat,
    // and "/top.dat" replaces the whole path.
    QTest::newRow("301 absolute") << 301 << QByteArray("http://127.0.0.1:%PORT%/moved/datas.dat")
                                  << QByteArray("/moved/datas.dat");
    QTest::newRow("302 relative") << 302 << QByteArray("../other/datas.dat") << QByteArray("/base/other/datas.dat");
    QTest::newRow("300 root-relative") << 300 << QByteArray("/top.dat") << QByteArray("/top.dat");
}

void TestHttpSession::redirects()
{
    QFETCH(int, status);
    QFETCH(QByteArray, location);
    QFETCH(QByteArray, secondTarget);

    TScriptedServer server;
    location.replace("%PORT%", QByteArray::number(server.Port()));
    server.Queue(TScriptedServer::Reply(status, "moved", true, "Location: " + location + "\r\n"));
    server.Queue(TScriptedServer::Reply(200, "here"));
    THttpSession session;
    TEventLog log;
    log.Attach(&session);
    QString error;
    QVERIFY(session.OpenSession(300, TProxyParameters(), &error));
    QVERIFY2(session.Get(server.Url(QStringLiteral("/base/dir/datas.dat")), &error), qPrintable(error));
    QVERIFY(session.IsSuccess());
    QCOMPARE(session.Body(), QByteArray("here"));
    QCOMPARE(server.Requests().size(), 2);
    const QByteArray second = server.Requests().at(1);
    // The follow-up request again uses the path alone as its target.
    QVERIFY(second.startsWith("GET " + secondTarget + " HTTP/1.0\r\n"));
    // The repeated request carries the no-cache lines again, once each.
    QCOMPARE(second.count("Pragma: no-cache\r\n"), 1);
    QCOMPARE(second.count("Cache-Control: no-cache,no-store\r\n"), 1);
    // Each hop uses its own connection, so there are two disconnects, but only the final reply
    // signals success.
    QCOMPARE(log.events.count("disconnected"), 2);
    QCOMPARE(log.events.count("success"), 1);
}

void TestHttpSession::redirectLoopStops()
{
    TScriptedServer server;
    TScriptedServer::TReply loop;
    // The server answers every request with this 301 to the same path, so the session must stop
    // following by itself.
    loop.bytes = TScriptedServer::Reply(301, QByteArray(), true, "Location: /loop\r\n");
    server.SetDefault(loop);
    THttpSession session;
    QString error;
    QVERIFY(session.OpenSession(300, TProxyParameters(), &error));
    QVERIFY(!session.Get(server.Url(QStringLiteral("/loop")), &error));
    QVERIFY2(error.contains(QLatin1String("redirect")), qPrintable(error));
    // The first request plus MaxRedirects follow-ups reach the server before Get gives up with an
    // error that mentions redirects.
    QCOMPARE(server.Requests().size(), THttpSession::MaxRedirects + 1);
}

void TestHttpSession::bodyBound_data()
{
    QTest::addColumn<bool>("withLength");
    QTest::newRow("announced by Content-Length") << true;
    QTest::newRow("found while reading") << false;
}

void TestHttpSession::bodyBound()
{
    QFETCH(bool, withLength);
    TScriptedServer server;
    // A 5000-byte body against a 1000-byte bound. One row announces the size through
    // Content-Length and the other lets it grow while reading; both must fail with the same error
    // and end disconnected.
    server.Queue(TScriptedServer::Reply(200, QByteArray(5000, 'x'), withLength));
    THttpSession session;
    TEventLog log;
    log.Attach(&session);
    session.SetMaxBodyBytes(1000);
    QString error;
    QVERIFY(session.OpenSession(300, TProxyParameters(), &error));
    QVERIFY(!session.Get(server.Url(QStringLiteral("/big")), &error));
    QVERIFY2(error.contains(QLatin1String("larger than the limit")), qPrintable(error));
    QVERIFY(!session.IsSuccess());
    QCOMPARE(log.events.last(), QStringLiteral("disconnected"));
}

void TestHttpSession::timeOut()
{
    TScriptedServer server;
    // A stalled reply: the server accepts the request and never answers.
    TScriptedServer::TReply stall;
    stall.stall = true;
    server.Queue(stall);
    THttpSession session;
    TEventLog log;
    log.Attach(&session);
    QString error;
    QVERIFY(session.OpenSession(1, TProxyParameters(), &error));
    QVERIFY(!session.Get(server.Url(QStringLiteral("/slow")), &error));
    QVERIFY2(error.startsWith(QLatin1String("Time-out")), qPrintable(error));
    // After a time-out no "received", success or failure is logged; the connection is just closed.
    QCOMPARE(log.events, (QStringList{"resolved", "connected", "sent", "disconnected"}));
}

void TestHttpSession::timeOutRestartsWithEveryBlock()
{
    TScriptedServer server;
    TScriptedServer::TReply slow;
    // The step size/5+1 splits the reply into at most five blocks. A 40-byte reply, for example,
    // gives step 9 and blocks at 0, 9, 18, 27 and 36. The 300 ms gaps add up to more than the 1 s
    // time-out while each gap stays under it, so the pass shows the idle timer restarts with every
    // block.
    const QByteArray reply = TScriptedServer::Reply(200, "abcdef");
    for (int i = 0; i < reply.size(); i += reply.size() / 5 + 1)
        slow.blocks << reply.mid(i, reply.size() / 5 + 1);
    slow.blockIntervalMs = 300;
    server.Queue(slow);
    THttpSession session;
    QString error;
    QVERIFY(session.OpenSession(1, TProxyParameters(), &error));
    QVERIFY2(session.Get(server.Url(QStringLiteral("/dribble")), &error), qPrintable(error));
    QCOMPARE(session.Body(), QByteArray("abcdef"));
}

void TestHttpSession::noTimeLimit()
{
    TScriptedServer server;
    TScriptedServer::TReply late;
    // An empty first block, then the whole reply 1500 ms later. That wait is longer than a 1 s
    // time-out, so time-out 0 must mean no idle limit at all.
    late.blocks << QByteArray() << TScriptedServer::Reply(200, "late");
    late.blockIntervalMs = 1500;
    server.Queue(late);
    THttpSession session;
    QString error;
    QVERIFY(session.OpenSession(0, TProxyParameters(), &error));
    QVERIFY2(session.Get(server.Url(QStringLiteral("/late")), &error), qPrintable(error));
    QCOMPARE(session.Body(), QByteArray("late"));
}

// A server that keeps sending a byte just inside the idle time-out: the
// transfer still ends, at its overall limit, with a reply taken for none.
void TestHttpSession::overallLimitEndsADrip()
{
    TScriptedServer server;
    TScriptedServer::TReply drip;
    // Headers first, then 40 single bytes 300 ms apart, about 12 s in all. Each gap is under the 1
    // s idle time-out, so only the 1500 ms overall limit can end the transfer.
    drip.blocks << "HTTP/1.0 200 OK\r\n\r\n";
    for (int i = 0; i < 40; ++i)
        drip.blocks << "x";
    drip.blockIntervalMs = 300;
    server.Queue(drip);
    THttpSession session;
    TEventLog log;
    log.Attach(&session);
    session.SetOverallLimitMs(1500);
    QString error;
    QVERIFY(session.OpenSession(1, TProxyParameters(), &error));
    QVERIFY(!session.Get(server.Url(QStringLiteral("/drip")), &error));
    // The message gives whole seconds: 1500 ms appears as "1 s".
    QVERIFY2(error.contains(QLatin1String("longer than 1 s in all")), qPrintable(error));
    QVERIFY(!session.IsSuccess());
    // The bytes received before the limit are dropped, not returned as a body.
    QVERIFY(session.Body().isEmpty());
    QVERIFY(!session.IsBusy());
    QCOMPARE(log.events.last(), QStringLiteral("disconnected"));

    // The next transfer has its whole limit again.
    server.Queue(TScriptedServer::Reply(200, "next"));
    QVERIFY2(session.Get(server.Url(QStringLiteral("/next")), &error), qPrintable(error));
    QCOMPARE(session.Body(), QByteArray("next"));
}

void TestHttpSession::overallLimitDefault_data()
{
    QTest::addColumn<int>("timeoutSeconds");
    QTest::addColumn<qint64>("limitMs");
    // The rows fit four times the time-out, with a floor of ten minutes and 0 meaning none. 4×10 s
    // is 40 s, raised to 600000 ms; 4×300 s gives 1200000 ms and 4×900 s gives 3600000 ms.
    QTest::newRow("no time limit") << 0 << qint64(0);
    QTest::newRow("short time-out: ten minutes") << 10 << qint64(600000);
    QTest::newRow("the start value: four times") << 300 << qint64(1200000);
    QTest::newRow("the largest") << 900 << qint64(3600000);
}

void TestHttpSession::overallLimitDefault()
{
    QFETCH(int, timeoutSeconds);
    QFETCH(qint64, limitMs);
    THttpSession session;
    QString error;
    QVERIFY(session.OpenSession(timeoutSeconds, TProxyParameters(), &error));
    QCOMPARE(session.OverallLimitMs(), limitMs);
}

void TestHttpSession::abortEndsTheWait()
{
    TScriptedServer server;
    TScriptedServer::TReply stall;
    stall.stall = true;
    server.Queue(stall);
    THttpSession session;
    TEventLog log;
    log.Attach(&session);
    QString error;
    QVERIFY(session.OpenSession(0, TProxyParameters(), &error));
    // With a stall and no time limit, Abort is the only way out. Queuing it makes Abort run from
    // the event loop inside Get, after the PacketSent emission has returned.
    connect(&session, &THttpSession::PacketSent, &session, &THttpSession::Abort, Qt::QueuedConnection);
    QVERIFY(!session.Get(server.Url(QStringLiteral("/stalled")), &error));
    QVERIFY2(error.contains(QLatin1String("aborted")), qPrintable(error));
    QVERIFY(!session.IsBusy());
    QCOMPARE(log.events.last(), QStringLiteral("disconnected"));
}

void TestHttpSession::oneGetAtATime_data()
{
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("said");
    QTest::newRow("eng") << false << "Another transfer is still in progress";
    // The refusal text follows the message language chosen through Messages::SetRussian.
    QTest::newRow("rus") << true << "Еще идет другая передача";
}

void TestHttpSession::oneGetAtATime()
{
    QFETCH(bool, russian);
    QFETCH(QString, said);
    Messages::SetRussian(russian);
    // Restores English when the slot exits, pass or fail, so later tests still match English error
    // text.
    const auto english = qScopeGuard([] { Messages::SetRussian(false); });
    TScriptedServer server;
    TScriptedServer::TReply stall;
    stall.stall = true;
    server.Queue(stall);
    THttpSession session;
    QString error;
    QVERIFY(session.OpenSession(0, TProxyParameters(), &error));
    QString secondError;
    bool secondResult = true;
    // The second Get runs from a zero-delay timer after Connected, while the first is still
    // waiting on the stalled server. Abort then ends the first transfer.
    connect(&session, &THttpSession::Connected, &session, [&] {
        QTimer::singleShot(0, &session, [&] {
            secondResult = session.Get(server.Url(QStringLiteral("/again")), &secondError);
            session.Abort();
        });
    });
    QVERIFY(!session.Get(server.Url(QStringLiteral("/first")), &error));
    QVERIFY(!secondResult);
    QCOMPARE(secondError, said);
    // The refused second Get never opened a connection of its own.
    QVERIFY(server.Requests().size() <= 1);
}

void TestHttpSession::connectionRefused()
{
    // A port with no listener, so the connect is refused right after the lookup, with no
    // "connected" or "disconnected".
    const quint16 port = FreeLocalPort();
    THttpSession session;
    TEventLog log;
    log.Attach(&session);
    QString error;
    QVERIFY(session.OpenSession(10, TProxyParameters(), &error));
    QVERIFY(!session.Get(QStringLiteral("http://127.0.0.1:%1/x").arg(port), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(log.events, (QStringList{"resolved", "connection failed"}));
}

void TestHttpSession::invalidHost_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("newHost");
    QTest::addColumn<bool>("fetched");
    // The handler is asked once and may supply a new host. good.test resolves to the loopback
    // address, worse.test fails again without a second question, and returning false cancels.
    QTest::newRow("another host that resolves") << true << "good.test" << true;
    QTest::newRow("another host that fails too") << true << "worse.test" << false;
    QTest::newRow("cancelled") << false << QString() << false;
}

void TestHttpSession::invalidHost()
{
    QFETCH(bool, answer);
    QFETCH(QString, newHost);
    QFETCH(bool, fetched);

    TScriptedServer server;
    server.Queue(TScriptedServer::Reply(200, "found"));
    THttpSession session;
    QString error;
    QVERIFY(session.OpenSession(10, TProxyParameters(), &error));
    QStringList lookups;
    session.SetResolver([&lookups](const QString &host, QString *why) {
        lookups << host;
        if (host == QLatin1String("good.test"))
            return QHostAddress(QHostAddress::LocalHost);
        *why = QStringLiteral("Host not found: ") + host;
        return QHostAddress();
    });
    int asked = 0;
    session.SetInvalidHostHandler([&](QString *host) {
        ++asked;
        *host = newHost;
        return answer;
    });
    // The port from the original URL is kept after the host is replaced, as the Host check in the
    // success branch shows.
    const bool ok = session.Get(QStringLiteral("http://bad.test:%1/w/data.dat").arg(server.Port()), &error);
    QCOMPARE(ok, fetched);
    QCOMPARE(asked, 1);
    if (fetched) {
        QCOMPARE(session.Body(), QByteArray("found"));
        QVERIFY(server.Requests().first().contains("\r\nHost: good.test:" + QByteArray::number(server.Port()) + "\r\n"));
    } else {
        QVERIFY2(error.contains(QLatin1String("not found")), qPrintable(error));
        QVERIFY(server.Requests().isEmpty());
    }
    // bad.test is looked up first, and the new host is looked up only when the handler answered
    // true.
    QCOMPARE(lookups.size(), answer ? 2 : 1);
}

void TestHttpSession::refusedAddresses_data()
{
    QTest::addColumn<QString>("url");
    // Schemes other than http, and an http URL with no host, must fail with a non-empty error.
    QTest::newRow("https") << "https://127.0.0.1/datas.dat";
    QTest::newRow("ftp") << "ftp://127.0.0.1/datas.dat";
    QTest::newRow("no host") << "http:///datas.dat";
}

void TestHttpSession::refusedAddresses()
{
    QFETCH(QString, url);
    THttpSession session;
    QString error;
    QVERIFY(session.OpenSession(10, TProxyParameters(), &error));
    QVERIFY(!session.Get(url, &error));
    QVERIFY(!error.isEmpty());
}

void TestHttpSession::proxyPortMustBeANumber()
{
    THttpSession session;
    QString error;
    TProxyParameters proxy;
    proxy.use = true;
    proxy.host = QStringLiteral("127.0.0.1");
    proxy.port = QStringLiteral("80a");
    // A port with trailing letters is rejected, and the error quotes it. With use false the same
    // bad port is never checked.
    QVERIFY(!session.OpenSession(10, proxy, &error));
    QVERIFY(error.contains(QLatin1String("80a")));
    proxy.use = false;
    QVERIFY(session.OpenSession(10, proxy, &error));
}

// Generates main for this test class. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestHttpSession)
#include "test_httpsession.moc"
