// Guide addresses refreshed against a real nginx (and tinyproxy, and a
// scripted server for the misbehaving ones) on 127.0.0.1, in a temporary
// program directory: what arrives is imported as opening the file would, a
// second refresh asks only for a change, and every failure is a clear error
// in the address's row with nothing written.
#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "skarvel/guides/GuideAddresses.h"
#include "skarvel/guides/TGuideRefresh.h"
#include "skarvel/net/TTransferSession.h"
#include "skarvel/store/XmltvImport.h"
#include "tests/guides/GuideFixtures.h"
#include "tests/support/TestServers.h"
#include "tests/support/TestSupport.h"
#include "common/TextFile.h"

#include <QSignalSpy>
#include <QtTest>

using namespace GuideFixtures;

namespace {

// Time of the fixed clock; every lastGood, lastTry and due check is measured from it.
const QDateTime Start(QDate(2026, 12, 13), QTime(8, 0), Qt::UTC);

// Import outputs that answer Replace to every question and true to every progress call, so the
// reference import runs without asking.
class TImportAll : public TXmltvImport::TOutputs
{
public:
    TXmltvImport::TAnswer AskReplace(const TXmltvImport::TWeekPlan &) override { return TXmltvImport::TAnswer::Replace; }
    bool Progress(int) override { return true; }
};

// An address in +03:00 whose days start at 6. The reference import uses the same options, so both
// stores can match.
TGuideAddress addressOf(const QString &url)
{
    TGuideAddress a;
    a.url = url;
    a.zone = QStringLiteral("+03:00");
    a.dayStartHour = 6;
    return a;
}

} // namespace

class TestGuideRefresh : public QObject
{
    Q_OBJECT

    QTemporaryDir www;
    TNginx nginx;
    // A fixed clock makes lastGood equal Start exactly. A test that moves it sets it back.
    TFixedClock clock{Start};
    // Read through a lambda each time a session is made, so a test can lower it before calling
    // refresh; init sets it back to 10.
    int timeoutSeconds = 10;
    // Read the same way as the time-out, so the proxy test's settings reach each refresh; init
    // clears it.
    TProxyParameters proxy;

    // Adds the address alone to a fresh list and refreshes it; the outcome.
    TGuideRefresh::TOutcome refresh(const TGuideAddress &address, bool add = true)
    {
        // With add false, the row already saved is refreshed as it stands, keeping its etag and
        // counters.
        TSettingsStore settings;
        if (add)
            GuideAddresses::Save(settings, {address});
        TTransferSession transfer;
        transfer.SetTimeoutSource([this] { return timeoutSeconds; });
        transfer.SetProxySource([this] { return proxy; });
        TGuideRefresh refresh(transfer, settings, clock);
        // The spy is attached before Start, so no Finished signal is missed.
        QSignalSpy finished(&refresh, &TGuideRefresh::Finished);
        QString why;
        if (!refresh.Start({address.url}, &why))
            qFatal("refresh does not start: %s", qPrintable(why));
        // Bounded by the session's time-out and the test's own.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000); }();
        // Only the first outcome is returned; value(0) gives a default outcome when the list is
        // empty.
        return refresh.Outcomes().value(0);
    }

    TGuideAddress row()
    {
        // A new store reads back what the refresh saved, so the row shows the stored state.
        TSettingsStore settings;
        return GuideAddresses::Load(settings).value(0);
    }

    // The store an import of the guide file leaves in a fresh program directory.
    QMap<QString, QByteArray> importedStore(const QByteArray &xml)
    {
        // The reference import runs in its own fresh program directory. Tests compare their own
        // folder's snapshot with it.
        TTempProgramDir dir;
        WriteFile(www.filePath(QStringLiteral("reference.xml")), xml);
        TXmltvGuide::TOptions options;
        options.zone = TXmltvGuide::ZoneFrom(QStringLiteral("+03:00"));
        options.dayStartHour = 6;
        TXmltvImport import(options);
        TImportAll outputs;
        QString error;
        if (import.Run(www.filePath(QStringLiteral("reference.xml")), &outputs, &error) != TXmltvImport::TResult::Done)
            qFatal("reference import failed: %s", qPrintable(error));
        return FolderSnapshot(dir.Path());
    }

private slots:
    void initTestCase()
    {
        if (TNginx::Binary().isEmpty())
            QSKIP("nginx is not installed");
        WriteFile(www.filePath(QStringLiteral("guide.xml")), Guide());
        WriteFile(www.filePath(QStringLiteral("guide.xml.gz")), Gzip(Guide()));
        // Sent as gzip by the server, whatever the name says.
        WriteFile(www.filePath(QStringLiteral("enc/guide.xml")), Gzip(Guide()));
        const QByteArray gz = Gzip(Guide());
        // Cut in half so the gzip stream ends early.
        WriteFile(www.filePath(QStringLiteral("truncated.xml.gz")), gz.left(gz.size() / 2));
        // 3 MB of spaces packs into a small file, so only the unpacked size passes a 1 MB limit.
        WriteFile(www.filePath(QStringLiteral("bomb.xml.gz")), Gzip(QByteArray(3 * 1024 * 1024, ' ')));
        QString error;
        // absolute_redirect off makes the 301 carry a relative Location. Files under /enc/ are
        // sent with Content-Encoding gzip, and moved.xml.gz redirects to guide.xml.gz.
        QVERIFY2(nginx.Start(www.path(), &error,
                             QStringLiteral("  absolute_redirect off;\n"
                                            "  location /enc/ { add_header Content-Encoding gzip; }\n"
                                            "  location = /moved.xml.gz { return 301 /guide.xml.gz; }\n")),
                 qPrintable(error));
    }

    void init()
    {
        // Each test starts with empty settings, the default time-out and no proxy.
        ResetSettingsFile();
        timeoutSeconds = 10;
        proxy = TProxyParameters();
    }

    // Each path must import to the same store as the reference: a plain file, gzip by name, gzip
    // by header, or gzip after a redirect.
    void fetchedAndImported_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "guide.xml";
        QTest::newRow(".xml.gz") << "guide.xml.gz";
        QTest::newRow("Content-Encoding: gzip") << "enc/guide.xml";
        QTest::newRow("redirect") << "moved.xml.gz";
    }
    void fetchedAndImported()
    {
        QFETCH(QString, path);
        // The reference is built before this test's program folder is made, so the two folders
        // never exist at once.
        const auto expected = importedStore(Guide());
        TTempProgramDir dir;
        const TGuideRefresh::TOutcome o = refresh(addressOf(nginx.BaseUrl() + path));
        QVERIFY2(o.kind == TGuideRefresh::TOutcome::Kind::Imported, qPrintable(o.error));
        QCOMPARE(FolderSnapshot(dir.Path()), expected);
        const TGuideAddress a = row();
        // lastGood is the fixed clock's time, not the wall clock.
        QCOMPARE(a.lastGood, Start);
        QCOMPARE(a.weeks, 1);
        QCOMPARE(a.channels, 2);
        QCOMPARE(a.failures, 0);
        // The etag is kept for the next refresh to send.
        QVERIFY(!a.etag.isEmpty());
        QVERIFY(GuideAddresses::StateText(a).contains(QStringLiteral("1 weeks, 2 channels")));
    }

    void secondRefreshAsksOnlyForAChange()
    {
        TTempProgramDir dir;
        const TGuideAddress address = addressOf(nginx.BaseUrl() + QStringLiteral("guide.xml.gz"));
        QVERIFY(refresh(address).kind == TGuideRefresh::TOutcome::Kind::Imported);
        const auto before = FolderSnapshot(dir.Path());
        const QDateTime written = QFileInfo(dir.FilePath(QStringLiteral("14122026/one.ru.txt"))).lastModified();
        // 13 hours on is the gap the due test treats as a passed interval.
        clock.AddSecs(13 * 3600);
        // nginx answers 304 only to the validators of its last reply.
        const TGuideRefresh::TOutcome o = refresh(row(), false);
        QVERIFY2(o.kind == TGuideRefresh::TOutcome::Kind::Unchanged, qPrintable(o.error));
        QCOMPARE(FolderSnapshot(dir.Path()), before);
        // The channel file's time is unchanged, so it was not rewritten, not even with equal
        // bytes.
        QCOMPARE(QFileInfo(dir.FilePath(QStringLiteral("14122026/one.ru.txt"))).lastModified(), written);
        QCOMPARE(row().lastGood, Start.addSecs(13 * 3600));
        QVERIFY(row().unchanged);
        // The clock goes back to Start for the tests that follow.
        clock.Set(Start);
    }

    void changedGuideReplacesWhatChanged()
    {
        TTempProgramDir dir;
        const QString file = www.filePath(QStringLiteral("changing.xml.gz"));
        WriteFile(file, Gzip(Guide()));
        const TGuideAddress address = addressOf(nginx.BaseUrl() + QStringLiteral("changing.xml.gz"));
        QVERIFY(refresh(address).kind == TGuideRefresh::TOutcome::Kind::Imported);
        // The user's selection of the week stays as it is.
        dir.WriteLines(QStringLiteral("14122026/selpn"), {QStringLiteral("20:00 Вечер - Первый")});
        const QByteArray selection = dir.Read(QStringLiteral("14122026/selpn"));

        WriteFile(file, Gzip(Guide(QStringLiteral("Новый вечерний фильм"))));
        // The modification time moves a minute ahead so nginx sends new validators even when the
        // rewrite falls in the same second.
        QFile(file).setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
        const TGuideRefresh::TOutcome o = refresh(row(), false);
        QVERIFY2(o.kind == TGuideRefresh::TOutcome::Kind::Imported, qPrintable(o.error));
        // Both channel files carry the new evening title, so two are replaced.
        QCOMPARE(o.summary.replaced, 2);
        QVERIFY(TextFile::Decode(dir.Read(QStringLiteral("14122026/one.ru.txt"))).contains(QStringLiteral("Новый вечерний фильм")));
        QCOMPARE(dir.Read(QStringLiteral("14122026/selpn")), selection);
        // The week list stays a single line, with no second week added.
        QCOMPARE(dir.Read(QStringLiteral("dats.dat")), QByteArray("14.12.2026\r\n"));
    }

    void throughTheProxyWithCredentials()
    {
        if (TTinyproxy::Binary().isEmpty())
            QSKIP("tinyproxy is not installed");
        TTinyproxy tinyproxy;
        QString error;
        QVERIFY2(tinyproxy.Start(&error), qPrintable(error));
        // These fields reach the session through its proxy lambda on the next refresh.
        proxy.use = true;
        proxy.host = QStringLiteral("127.0.0.1");
        proxy.port = QString::number(tinyproxy.Port());
        proxy.passwordRequired = true;
        proxy.login = QStringLiteral("user");
        proxy.password = QStringLiteral("secret");
        TTempProgramDir dir;
        const TGuideRefresh::TOutcome o = refresh(addressOf(nginx.BaseUrl() + QStringLiteral("guide.xml.gz")));
        QVERIFY2(o.kind == TGuideRefresh::TOutcome::Kind::Imported, qPrintable(o.error));
        QCOMPARE(dir.Read(QStringLiteral("dats.dat")), QByteArray("14.12.2026\r\n"));

        // A wrong password must end as a failure whose text holds 401.
        proxy.password = QStringLiteral("wrong");
        const TGuideRefresh::TOutcome refused = refresh(addressOf(nginx.BaseUrl() + QStringLiteral("guide.xml")));
        QVERIFY(refused.kind == TGuideRefresh::TOutcome::Kind::Failed);
        QVERIFY2(refused.error.contains(QStringLiteral("401")), qPrintable(refused.error));
    }

    void failureIsAClearErrorAndWritesNothing_data()
    {
        QTest::addColumn<QString>("path");   // on nginx; "stall" and "endless" on a scripted server
        QTest::addColumn<int>("limitMegabytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("never answers") << "stall" << 500 << "Time-out";
        QTest::newRow("endless bytes") << "endless" << 1 << "larger than the limit";
        QTest::newRow("truncated gzip") << "truncated.xml.gz" << 500 << "truncated";
        QTest::newRow("unpacks past the limit") << "bomb.xml.gz" << 1 << "larger than the limit of 1 MB";
        QTest::newRow("not found") << "missing.xml" << 500 << "404";
    }
    void failureIsAClearErrorAndWritesNothing()
    {
        QFETCH(QString, path);
        QFETCH(int, limitMegabytes);
        QFETCH(QString, reason);
        TTempProgramDir dir;
        TScriptedServer scripted;
        QString url = nginx.BaseUrl() + path;
        // stall and endless switch to a scripted server. The first never answers and faces a
        // 1-second time-out. The second sends 40 blocks of 64 KB, 2.5 MB in all, past a 1 MB
        // limit.
        if (path == QLatin1String("stall")) {
            TScriptedServer::TReply stall;
            stall.stall = true;
            scripted.Queue(stall);
            timeoutSeconds = 1;
            url = scripted.Url(QStringLiteral("/guide.xml"));
        } else if (path == QLatin1String("endless")) {
            TScriptedServer::TReply endless;
            endless.blocks.append("HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n<tv>");
            for (int i = 0; i < 40; ++i)
                endless.blocks.append(QByteArray(64 * 1024, ' '));
            scripted.Queue(endless);
            url = scripted.Url(QStringLiteral("/guide.xml"));
        }
        TGuideAddress address = addressOf(url);
        address.limitMegabytes = limitMegabytes;
        const TGuideRefresh::TOutcome o = refresh(address);
        QVERIFY(o.kind == TGuideRefresh::TOutcome::Kind::Failed);
        QVERIFY2(o.error.contains(reason), qPrintable(o.error));
        // The program folder stays empty: a failed refresh writes no week and no list.
        QCOMPARE(FolderSnapshot(dir.Path()), (QMap<QString, QByteArray>()));
        const TGuideAddress a = row();
        QCOMPARE(a.failures, 1);
        QCOMPARE(a.error, o.error);
        // lastGood stays invalid since no refresh of this row has succeeded.
        QVERIFY(!a.lastGood.isValid());
        QVERIFY(GuideAddresses::StateText(a).contains(o.error));
    }

    // Rows give hours since the last good refresh, failures in a row, and minutes since the last
    // try; -1 leaves that time unset. One failure 5 minutes ago is not due, two failures 20
    // minutes ago are. Three failures are not due after an hour but are after 12 hours.
    void whenAnAddressIsDue_data()
    {
        QTest::addColumn<int>("goodHoursAgo");   // -1: never
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("triedMinutesAgo");
        QTest::addColumn<bool>("due");
        QTest::newRow("never refreshed") << -1 << 0 << -1 << true;
        QTest::newRow("refreshed an hour ago") << 1 << 0 << 60 << false;
        QTest::newRow("interval passed") << 13 << 0 << 13 * 60 << true;
        QTest::newRow("failed five minutes ago") << 13 << 1 << 5 << false;
        QTest::newRow("failed twenty minutes ago") << 13 << 2 << 20 << true;
        QTest::newRow("third failure an hour ago") << 13 << 3 << 60 << false;
        QTest::newRow("third failure an interval ago") << 30 << 3 << 12 * 60 << true;
        QTest::newRow("never good, failed just now") << -1 << 1 << 1 << false;
    }
    void whenAnAddressIsDue()
    {
        QFETCH(int, goodHoursAgo);
        QFETCH(int, failures);
        QFETCH(int, triedMinutesAgo);
        QFETCH(bool, due);
        TGuideAddress a = addressOf(QStringLiteral("http://127.0.0.1/guide.xml"));
        // A time is set only for a non-negative count, so -1 leaves it invalid.
        if (goodHoursAgo >= 0)
            a.lastGood = Start.addSecs(-goodHoursAgo * 3600);
        if (triedMinutesAgo >= 0)
            a.lastTry = Start.addSecs(-triedMinutesAgo * 60);
        a.failures = failures;
        a.error = QStringLiteral("Time-out");
        QCOMPARE(GuideAddresses::IsDue(a, Start), due);
        // Three failures in a row are said plainly, with the next try.
        QCOMPARE(GuideAddresses::StateText(a).contains(QStringLiteral("3 times in a row")), failures == 3);
    }

    void addressesKeptInTheSettingsFile()
    {
        // Rows are stored as numbered keys in the Guides group, Url1 for the first. Two rows are
        // saved and read back, then one is saved and the second row's key must be gone.
        TSettingsStore settings;
        TGuideAddress a = addressOf(QStringLiteral("https://epg.example.net/guide.xml.gz"));
        a.everyHours = 6;
        a.limitMegabytes = 200;
        a.etag = "\"abc\"";
        a.lastGood = Start;
        TGuideAddress b = addressOf(QStringLiteral("http://127.0.0.1/b.xml"));
        QVERIFY(GuideAddresses::Save(settings, {a, b}));
        QCOMPARE(ReadSetting(QStringLiteral("Guides"), QStringLiteral("Url1")), a.url);
        QList<TGuideAddress> back = GuideAddresses::Load(settings);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(0).everyHours, 6);
        QCOMPARE(back.at(0).limitMegabytes, 200);
        QCOMPARE(back.at(0).etag, a.etag);
        QCOMPARE(back.at(0).lastGood, Start);
        // A removed row leaves nothing to be read back.
        QVERIFY(GuideAddresses::Save(settings, {b}));
        back = GuideAddresses::Load(settings);
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.at(0).url, b.url);
        QCOMPARE(ReadSetting(QStringLiteral("Guides"), QStringLiteral("Url2")), QString());
    }

    // CheckOptions returns an empty text for an accepted address. The rows accept http and https
    // with a host and an empty or known zone. They refuse ftp, a missing host, a bare path and an
    // unknown zone.
    void addressesChecked_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("http") << "http://epg.example.net/guide.xml" << "" << true;
        QTest::newRow("https with zone") << "https://epg.example.net/g.xml.gz" << "Europe/Moscow" << true;
        QTest::newRow("ftp") << "ftp://epg.example.net/guide.xml" << "" << false;
        QTest::newRow("no host") << "http:///guide.xml" << "" << false;
        QTest::newRow("a file") << "/tmp/guide.xml" << "" << false;
        QTest::newRow("unknown zone") << "http://epg.example.net/guide.xml" << "Mars/Olympus" << false;
    }
    void addressesChecked()
    {
        QFETCH(QString, url);
        QFETCH(QString, zone);
        QFETCH(bool, accepted);
        TGuideAddress a = addressOf(url);
        a.zone = zone;
        QCOMPARE(GuideAddresses::CheckOptions(a).isEmpty(), accepted);
    }
};

QTEST_GUILESS_MAIN(TestGuideRefresh)
#include "test_guiderefresh.moc"
