// https through the session: nginx on 127.0.0.1 with certificates made by
// openssl at test time, a test CA trusted only inside this test, and a second
// certificate that nobody trusts.
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "skarvel/guides/GuideFetch.h"
#include "skarvel/net/THttpSession.h"
#include "skarvel/download/TListingsTransfer.h"
#include "skarvel/net/TTransferSession.h"
#include "tests/support/TStoreBuilder.h"
#include "tests/support/TestServers.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs openssl in dir with the given arguments and waits up to 30 s for it to finish.
bool Run(const QString &dir, const QStringList &args, QString *error)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    // Output and errors are merged into one stream, so the failure message carries whatever
    // openssl printed.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    // A time-out, a crash or a non-zero exit code each count as failure.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("openssl %1: %2").arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only if the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A user who takes the first week offered and answers yes; what is told is kept.
struct TAcceptingOutputs : TTransferOutputs
{
    // Each message passed to Tell or ReportError, in order; the tests expect it to stay empty.
    QStringList told;
    // The last list passed to ListOffers; ClearOffers empties it.
    QList<TListingsUpdater::TOffer> offers;
    // Each week label reported as received.
    QStringList weeks;

    // An empty label list gives an empty string.
    QString ChooseWeek(const QStringList &labels) override { return labels.value(0); }
    bool Ask(const QString &) override { return true; }
    void Tell(const QString &text) override { told << text; }
    void ReportError(const QString &text) override { told << text; }
    void ShowProgress(const QString &) override {}
    void ClearOffers() override { offers.clear(); }
    void ListOffers(const QList<TListingsUpdater::TOffer> &list) override { offers = list; }
    void NewWeekReceived(const QString &label) override { weeks << label; }
};

// Arguments for a new, unencrypted elliptic-curve key on the prime256v1 curve; -nodes lets nginx
// load the key without a passphrase.
const QStringList EcKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

} // namespace

class TestHttps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void getOverTls();
    void certificateNotAccepted_data();
    void certificateNotAccepted();
    void redirectsBetweenHttpAndHttps();
    void guideFetchRefusesHttpsToHttp_data();
    void guideFetchRefusesHttpsToHttp();
    void throughProxyTunnel_data();
    void throughProxyTunnel();
    void silentServerTimesOut();
    void listingsServerOverHttps();
    void cleanupTestCase();

private:
    bool MakeCertificates(QString *error);
    bool StartNginx(QString *error);
    void Prepare(THttpSession *session, bool trustTestCa = true);
    QString Url(quint16 port, const QString &path, const QString &host = QStringLiteral("bank.test")) const;

    // Holds the certificates, the nginx configuration, its temporary paths and the served root; it
    // is removed when the test object is destroyed.
    QTemporaryDir dir_;
    QProcess nginx_;
    // Port of the TLS server with the certificate signed by the test CA.
    quint16 tlsPort_ = 0;
    // Port of the TLS server with the self-signed certificate.
    quint16 untrustedPort_ = 0;
    // Port of the plain-HTTP server used in the redirect tests.
    quint16 httpPort_ = 0;
    // The test CA certificate, trusted only by sessions that Prepare sets up.
    QList<QSslCertificate> testCa_;
    // Exact bytes of rates.xml, kept so response bodies can be compared with them.
    QByteArray rates_;
};

bool TestHttps::MakeCertificates(QString *error)
{
    const QString d = dir_.path();
    // Extensions for the server certificate: the names bank.test and localhost, not a CA, and for
    // server authentication only.
    if (!WriteFile(d + QStringLiteral("/server.ext"),
                   "subjectAltName=DNS:bank.test,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                   "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n"))
        return false;
    // Four openssl steps in order: the CA, the server key and request, the server certificate
    // signed by the CA, and the self-signed one. The && chain stops at the first failure, leaving
    // its message in error.
    return Run(d,
               QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + EcKey +
                   QStringList{"-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj", "/CN=Skarvel Test CA",
                               "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                               "keyUsage=critical,keyCertSign,cRLSign"},
               error) &&
           Run(d,
               QStringList{QStringLiteral("req")} + EcKey +
                   QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=bank.test"},
               error) &&
           Run(d,
               {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                "server.crt", "-days", "2", "-extfile", "server.ext"},
               error) &&
           // Same names, but signed by itself: trusted by nobody.
           Run(d,
               QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + EcKey +
                   QStringList{"-keyout", "untrusted.key", "-out", "untrusted.crt", "-days", "2", "-subj", "/CN=bank.test",
                               "-addext", "subjectAltName=DNS:bank.test,DNS:localhost"},
               error);
}

bool TestHttps::StartNginx(QString *error)
{
    const QString d = dir_.path();
    QDir(d).mkpath(QStringLiteral("root"));
    // Encoded with TextFile::Encode, so the served file holds the same bytes the body checks use.
    rates_ = TextFile::Encode(QStringLiteral("<ValCurs><Valute><Name>Доллар США</Name></Valute></ValCurs>\r\n"));
    if (!WriteFile(d + QStringLiteral("/root/rates.xml"), rates_) ||
        !WriteFile(d + QStringLiteral("/root/plain.txt"), "plain http\n"))
        return false;
    // The three ports are chosen before the configuration is written, since it names them.
    tlsPort_ = FreeLocalPort();
    untrustedPort_ = FreeLocalPort();
    httpPort_ = FreeLocalPort();
    // The echo shows the request as the server received it.
    const QString conf =
        QStringLiteral(
            "daemon off;\nmaster_process off;\npid %1/nginx.pid;\nerror_log stderr;\n"
            "events { worker_connections 64; }\n"
            "http {\n access_log off;\n client_body_temp_path %1/body;\n proxy_temp_path %1/proxy;\n"
            " fastcgi_temp_path %1/fastcgi;\n uwsgi_temp_path %1/uwsgi;\n scgi_temp_path %1/scgi;\n"
            " default_type application/octet-stream;\n"
            " server {\n  listen 127.0.0.1:%2 ssl;\n  ssl_certificate %1/server.crt;\n"
            "  ssl_certificate_key %1/server.key;\n  root %1/root;\n"
            "  location = /echo { default_type text/plain; return 200 "
            "\"$request|$http_host|$http_from|$http_pragma|$http_cache_control|$http_proxy_authorization|"
            "$http_proxy_connection\"; }\n"
            "  location = /to-http { return 302 http://bank.test:%4/plain.txt; }\n"
            " }\n"
            " server {\n  listen 127.0.0.1:%3 ssl;\n  ssl_certificate %1/untrusted.crt;\n"
            "  ssl_certificate_key %1/untrusted.key;\n  root %1/root;\n }\n"
            " server {\n  listen 127.0.0.1:%4;\n  root %1/root;\n"
            "  location = /to-https { return 301 https://bank.test:%2/to-http; }\n }\n"
            "}\n")
            .arg(d)
            .arg(tlsPort_)
            .arg(untrustedPort_)
            .arg(httpPort_);
    if (!WriteFile(d + QStringLiteral("/nginx.conf"), conf.toUtf8()))
        return false;
    // nginx's error output goes straight to the test output.
    nginx_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    nginx_.start(TNginx::Binary(), {QStringLiteral("-p"), d, QStringLiteral("-c"), d + QStringLiteral("/nginx.conf"),
                                    QStringLiteral("-e"), QStringLiteral("stderr")});
    // Starting the process is not enough; each of the three ports must also accept connections
    // before the tests run.
    if (!nginx_.waitForStarted(5000) || !WaitForListener(tlsPort_) || !WaitForListener(untrustedPort_) ||
        !WaitForListener(httpPort_)) {
        *error = QStringLiteral("nginx did not start");
        return false;
    }
    return true;
}

void TestHttps::initTestCase()
{
    // Both programs are needed; without either, every test in this class is skipped.
    if (TNginx::Binary().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        QSKIP("nginx and openssl are needed");
    QVERIFY2(QSslSocket::supportsSsl(), "Qt has no TLS backend here");
    QVERIFY(dir_.isValid());
    QString error;
    QVERIFY2(MakeCertificates(&error), qPrintable(error));
    // Loaded after MakeCertificates, which creates ca.crt; exactly one certificate is expected in
    // the file.
    testCa_ = QSslCertificate::fromPath(dir_.filePath(QStringLiteral("ca.crt")));
    QCOMPARE(testCa_.size(), 1);
    QVERIFY2(StartNginx(&error), qPrintable(error));
}

void TestHttps::Prepare(THttpSession *session, bool trustTestCa)
{
    if (trustTestCa)
        session->AddCaCertificates(testCa_);
    // The test's host names lead to 127.0.0.1 and never leave the machine.
    session->SetResolver([](const QString &host, QString *why) {
        if (host.endsWith(QLatin1String(".test")))
            return QHostAddress(QHostAddress::LocalHost);
        *why = QStringLiteral("unexpected lookup of ") + host;
        return QHostAddress();
    });
}

QString TestHttps::Url(quint16 port, const QString &path, const QString &host) const
{
    return QStringLiteral("https://%1:%2%3").arg(host).arg(port).arg(path);
}

void TestHttps::getOverTls()
{
    THttpSession session;
    Prepare(&session);
    QStringList events;
    connect(&session, &THttpSession::HostResolved, this, [&] { events << "resolved"; });
    connect(&session, &THttpSession::Connected, this, [&] { events << "connected"; });
    // Sent and received are noted once per run of packets, however many packets there are.
    // events.last() needs a non-empty list, which the resolved and connected entries provide
    // first.
    connect(&session, &THttpSession::PacketSent, this, [&] {
        if (events.last() != QLatin1String("sent"))
            events << "sent";
    });
    connect(&session, &THttpSession::PacketRecvd, this, [&] {
        if (events.last() != QLatin1String("received"))
            events << "received";
    });
    connect(&session, &THttpSession::Success, this, [&] { events << "success"; });
    connect(&session, &THttpSession::Disconnected, this, [&] { events << "disconnected"; });

    QString error;
    QVERIFY(session.OpenSession(30, TProxyParameters(), &error));
    QVERIFY2(session.Get(Url(tlsPort_, QStringLiteral("/rates.xml")), &error), qPrintable(error));
    QVERIFY(session.IsSuccess());
    QCOMPARE(session.Body(), rates_);
    QCOMPARE(session.BytesTotal(), qint64(rates_.size()));
    // The session disconnects after each Get, so the full sequence is seen for one request.
    QCOMPARE(events, (QStringList{"resolved", "connected", "sent", "received", "success", "disconnected"}));

    QVERIFY2(session.Get(Url(tlsPort_, QStringLiteral("/echo?a=1")), &error), qPrintable(error));
    const QString host = QStringLiteral("bank.test:%1").arg(tlsPort_);
    // The echo shows an HTTP/1.0 request with the port in Host, the session's identification as
    // From, no-cache headers, and both proxy headers empty.
    QCOMPARE(QString::fromLatin1(session.Body()),
             QStringLiteral("GET /echo?a=1 HTTP/1.0|%1|%2|no-cache|no-cache,no-store||")
                 .arg(host, QString::fromLatin1(session.Identification())));
}

void TestHttps::certificateNotAccepted_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("untrustedServer");
    QTest::addColumn<bool>("trustTestCa");
    QTest::addColumn<QString>("reason");
    // Rows: the self-signed server, a host name the certificate lacks, and the CA not trusted by
    // this session.
    QTest::newRow("signed by itself") << "bank.test" << true << true << "self-signed";
    QTest::newRow("other host name") << "other.test" << false << true << "host name";
    QTest::newRow("test CA unknown to the system") << "bank.test" << false << false << "issuer";
}

void TestHttps::certificateNotAccepted()
{
    QFETCH(QString, host);
    QFETCH(bool, untrustedServer);
    QFETCH(bool, trustTestCa);
    QFETCH(QString, reason);
    THttpSession session;
    Prepare(&session, trustTestCa);
    QSignalSpy failed(&session, &THttpSession::ConnectionFailed);
    QSignalSpy connected(&session, &THttpSession::Connected);
    QString error;
    QVERIFY(session.OpenSession(30, TProxyParameters(), &error));
    QVERIFY(!session.Get(Url(untrustedServer ? untrustedPort_ : tlsPort_, QStringLiteral("/rates.xml"), host), &error));
    QVERIFY2(error.contains(host) && error.contains(QLatin1String("certificate")) &&
                 error.contains(reason, Qt::CaseInsensitive),
             qPrintable(error));
    QVERIFY(!session.IsSuccess());
    QVERIFY(session.Body().isEmpty());
    // The handshake failure is reported once, and never as a connection.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(connected.size(), 0);
}

void TestHttps::redirectsBetweenHttpAndHttps()
{
    THttpSession session;
    Prepare(&session);
    QString error;
    QVERIFY(session.OpenSession(30, TProxyParameters(), &error));
    // http -> https -> http
    QVERIFY2(session.Get(QStringLiteral("http://bank.test:%1/to-https").arg(httpPort_), &error), qPrintable(error));
    QCOMPARE(session.StatusCode(), 200);
    QCOMPARE(session.Body(), QByteArray("plain http\n"));
}

void TestHttps::guideFetchRefusesHttpsToHttp_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("https") << Url(tlsPort_, QStringLiteral("/rates.xml")) << true;
    QTest::newRow("https to http") << Url(tlsPort_, QStringLiteral("/to-http")) << false;
    // The third row reaches https before it falls back to http, so it is refused like the second.
    QTest::newRow("http to https to http") << QStringLiteral("http://bank.test:%1/to-https").arg(httpPort_) << false;
}

void TestHttps::guideFetchRefusesHttpsToHttp()
{
    QFETCH(QString, url);
    QFETCH(bool, fetched);
    THttpSession session;
    Prepare(&session);
    QString error;
    QVERIFY(session.OpenSession(30, TProxyParameters(), &error));
    TGuideAddress address;
    address.url = url;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // The guide is written into the in-memory buffer, so the test can check that nothing was
    // written when the fetch is refused.
    const TGuideFetchResult r = GuideFetch::Fetch(session, address, out);
    QCOMPARE(r.kind == TGuideFetchResult::Kind::Fetched, fetched);
    if (fetched) {
        QCOMPARE(out.data(), rates_);
        return;
    }
    // A checked connection is never handed to an unchecked one.
    QVERIFY2(r.error.contains(QStringLiteral("unsecured address http://bank.test")), qPrintable(r.error));
    // When the fetch is refused, not a byte of the plain-http body is written.
    QCOMPARE(out.data(), QByteArray());
}

void TestHttps::throughProxyTunnel_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ok");
    QTest::newRow("right credentials") << "secret" << true;
    QTest::newRow("wrong credentials") << "guess" << false;
}

void TestHttps::throughProxyTunnel()
{
    QFETCH(QString, password);
    QFETCH(bool, ok);
    // Skipped when tinyproxy is not installed.
    if (TTinyproxy::Binary().isEmpty())
        QSKIP("tinyproxy is needed");
    TTinyproxy proxyServer;
    QString error;
    QVERIFY2(proxyServer.Start(&error), qPrintable(error));

    THttpSession session;
    Prepare(&session);
    TProxyParameters proxy{true, QStringLiteral("127.0.0.1"), QString::number(proxyServer.Port()), true,
                           QStringLiteral("user"), password};
    QVERIFY(session.OpenSession(30, proxy, &error));
    // The proxy looks the name up itself; "localhost" is one it knows.
    const bool got = session.Get(Url(tlsPort_, QStringLiteral("/echo"), QStringLiteral("localhost")), &error);
    QCOMPARE(got, ok);
    if (ok) {
        // The request inside the tunnel is the server's: no proxy lines, no proxy credentials.
        QCOMPARE(QString::fromLatin1(session.Body()),
                 QStringLiteral("GET /echo HTTP/1.0|localhost:%1|%2|no-cache|no-cache,no-store||")
                     .arg(tlsPort_)
                     .arg(QString::fromLatin1(session.Identification())));
    } else {
        // A refused tunnel is reported with the proxy's refusal and the target host and port.
        QVERIFY2(error.contains(QLatin1String("proxy refused")) && error.contains(QStringLiteral("localhost:%1").arg(tlsPort_)),
                 qPrintable(error));
    }
}

void TestHttps::silentServerTimesOut()
{
    // Accepts the connection and never answers the TLS greeting.
    TScriptedServer server;
    TScriptedServer::TReply stall;
    stall.stall = true;
    server.SetDefault(stall);
    THttpSession session;
    Prepare(&session);
    QString error;
    // A one-second timeout, not 30, so the silent server fails quickly.
    QVERIFY(session.OpenSession(1, TProxyParameters(), &error));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!session.Get(Url(server.Port(), QStringLiteral("/")), &error));
    QVERIFY2(error.contains(QLatin1String("bank.test")) && error.contains(QLatin1String("Time-out")), qPrintable(error));
    // The bound is generous; it only shows the timeout ended the wait.
    QVERIFY(clock.elapsed() < 20000);
}

// The window's update check and download against a listings server at an
// https:// address, through the window's own session, which trusts what the
// system trusts: the test CA joins the system's for this test only.
void TestHttps::listingsServerOverHttps()
{
    // The window's session uses the process-wide default configuration, so the test CA is added
    // there.
    const QSslConfiguration system = QSslConfiguration::defaultConfiguration();
    QSslConfiguration withTestCa = system;
    withTestCa.addCaCertificates(testCa_);
    QSslConfiguration::setDefaultConfiguration(withTestCa);
    // The scope guard restores the system configuration on every way out of the test, including a
    // failed QCOMPARE that returns early.
    const auto restore = qScopeGuard([&system] { QSslConfiguration::setDefaultConfiguration(system); });

    const TServerWeek week = WriteServerDirectory(dir_.filePath(QStringLiteral("root/tv")));
    TTempProgramDir program;
    ResetSettingsFile();
    TStoreBuilder(program).Markers();
    TSettingsStore store;
    TTransferSession transfer;
    // A 30-second timeout for each request.
    transfer.SetTimeoutSource([] { return 30; });
    TAcceptingOutputs outputs;
    // The offers and the weeks received go to outputs; any message goes into outputs.told.
    TListingsTransfer listings(transfer, store, outputs);
    // The certificate names "localhost", which the system resolves to 127.0.0.1.
    const QString address = Url(tlsPort_, QStringLiteral("/tv"), QStringLiteral("localhost"));

    QCOMPARE(listings.CheckForUpdate(address), TListingsTransfer::TStepEnd::Completed);
    // Each step is followed by closing the session.
    transfer.CloseSession();
    QVERIFY2(outputs.told.isEmpty(), qPrintable(outputs.told.join(QLatin1Char('\n'))));
    QCOMPARE(listings.ServerWeekPath(), QStringLiteral("14122026/"));
    QCOMPARE(outputs.offers.size(), week.files.size());

    // Takes the first and third offers and skips the second, so two files arrive and exactly those
    // two are compared.
    QCOMPARE(listings.Download(address, {true, false, true}), TListingsTransfer::TStepEnd::Completed);
    transfer.CloseSession();
    QVERIFY2(outputs.told.isEmpty(), qPrintable(outputs.told.join(QLatin1Char('\n'))));
    QCOMPARE(listings.ReceivedCount(), 2);
    QCOMPARE(program.Read(QStringLiteral("14122026/perviy.txt")), week.files.at(0).second);
    QCOMPARE(program.Read(QStringLiteral("14122026/kultura.txt")), week.files.at(2).second);
    // The week folder 14122026/ is reported under its label 14.12.2026.
    QCOMPARE(outputs.weeks, QStringList{QStringLiteral("14.12.2026")});

}

void TestHttps::cleanupTestCase()
{
    if (nginx_.state() != QProcess::NotRunning) {
        nginx_.terminate();
        // nginx is killed if it does not exit within 5 s of terminate.
        if (!nginx_.waitForFinished(5000))
            nginx_.kill();
        nginx_.waitForFinished(2000);
    }
}

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestHttps)
#include "test_https.moc"
