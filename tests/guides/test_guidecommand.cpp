// "skarvel --add-guide" and "skarvel --refresh" run as a script runs them, in
// a fresh program directory, against nginx on 127.0.0.1.
#include "common/SingleInstance.h"
#include "tests/guides/GuideFixtures.h"
#include "tests/support/TestServers.h"
#include "tests/support/TestSupport.h"

#include <QLockFile>
#include <QtTest>

using namespace GuideFixtures;

// Runs the built program as a child process against nginx serving one gzipped guide, then checks
// exit codes, output and the settings file.
class TestGuideCommand : public QObject
{
    Q_OBJECT

    QString program;
    QTemporaryDir www;
    TNginx nginx;

    // Starts the program with args for the given program folder; the result holds the exit code
    // and both output streams.
    TProgramRun run(const TTempProgramDir &dir, const QStringList &args)
    {
        return RunProgram(program, args, dir.Path());
    }

private slots:
    void initTestCase()
    {
        // The program is taken from SKARVEL_TEST_PROGRAM_DIR and must exist. Without nginx every
        // test is skipped.
        program = qEnvironmentVariable("SKARVEL_TEST_PROGRAM_DIR") + QStringLiteral("/skarvel");
        QVERIFY2(QFile::exists(program), "the skarvel program must be built");
        if (TNginx::Binary().isEmpty())
            QSKIP("nginx is not installed");
        WriteFile(www.filePath(QStringLiteral("guide.xml.gz")), Gzip(Guide()));
        QString error;
        QVERIFY2(nginx.Start(www.path(), &error), qPrintable(error));
    }

    // Each test starts from a reset settings file, so the Url1 checks see only that test's
    // additions.
    void init() { ResetSettingsFile(); }

    void addThenRefresh()
    {
        TTempProgramDir dir;
        const QString url = nginx.BaseUrl() + QStringLiteral("guide.xml.gz");
        const TProgramRun added =
            run(dir, {"--add-guide", url, "--time-zone", "+03:00", "--day-start", "6", "--every", "6"});
        QCOMPARE(added.exitCode, 0);
        QVERIFY2(added.out.contains(url), qPrintable(added.out));
        QCOMPARE(ReadSetting("Guides", "Url1"), url);
        QCOMPARE(ReadSetting("Guides", "Every1"), QStringLiteral("6"));

        const TProgramRun first = run(dir, {"--refresh"});
        QCOMPARE(first.exitCode, 0);
        // The report must match the fixture's single week and two channels.
        QVERIFY2(first.out.contains(url + QStringLiteral(": 1 weeks, 2 channels")), qPrintable(first.out + first.err));
        QCOMPARE(dir.Read("dats.dat"), QByteArray("14.12.2026\r\n"));
        // The channel index is written in CP1251, pairing each display name with a file named
        // after its channel id.
        QCOMPARE(dir.Read("14122026/aplp.dat"), Cp1251Lines({"Первый:one.ru.txt", "Второй:two.ru.txt"}));

        // Refreshed just now: nothing is due, unless every address is asked for.
        const TProgramRun notDue = run(dir, {"--refresh"});
        QCOMPARE(notDue.exitCode, 0);
        QVERIFY2(notDue.out.contains("No guide address is due"), qPrintable(notDue.out));
        const TProgramRun all = run(dir, {"--refresh", "--all"});
        QCOMPARE(all.exitCode, 0);
        // With --all the address is fetched again, and the report says it is unchanged.
        QVERIFY2(all.out.contains(url + QStringLiteral(": unchanged")), qPrintable(all.out + all.err));
    }

    void failedAddressMakesTheExitStatus()
    {
        TTempProgramDir dir;
        const QString good = nginx.BaseUrl() + QStringLiteral("guide.xml.gz");
        const QString missing = nginx.BaseUrl() + QStringLiteral("missing.xml");
        QCOMPARE(run(dir, {"--add-guide", good, "--time-zone", "+03:00"}).exitCode, 0);
        QCOMPARE(run(dir, {"--add-guide", missing}).exitCode, 0);
        const TProgramRun r = run(dir, {"--refresh", "--all"});
        // Of one good and one missing address, the good one is still imported. The failure alone
        // makes the exit status 2, and the 404 is reported on stderr.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.out.contains(good + QStringLiteral(": 1 weeks")), qPrintable(r.out));
        QVERIFY2(r.err.contains(missing + QStringLiteral(": failed")) && r.err.contains("404"), qPrintable(r.err));
    }

    // Every row must end with exit status 1, a message on stderr and no address saved.
    void badCommandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("not an address") << QStringList{"--add-guide", "guide.xml"};
        QTest::newRow("ftp") << QStringList{"--add-guide", "ftp://127.0.0.1/guide.xml"};
        QTest::newRow("unknown zone") << QStringList{"--add-guide", "http://127.0.0.1/g.xml", "--time-zone", "Mars/Olympus"};
        QTest::newRow("hour out of range") << QStringList{"--add-guide", "http://127.0.0.1/g.xml", "--day-start", "24"};
        QTest::newRow("interval not a number") << QStringList{"--add-guide", "http://127.0.0.1/g.xml", "--every", "often"};
        QTest::newRow("both commands") << QStringList{"--add-guide", "http://127.0.0.1/g.xml", "--refresh"};
        QTest::newRow("--all without --refresh") << QStringList{"--add-guide", "http://127.0.0.1/g.xml", "--all"};
        QTest::newRow("a stray argument") << QStringList{"--refresh", "now"};
    }
    void badCommandLines()
    {
        QFETCH(QStringList, args);
        TTempProgramDir dir;
        const TProgramRun r = run(dir, args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!r.err.isEmpty());
        // "<missing>" is what ReadSetting gives here when no address was saved.
        QCOMPARE(ReadSetting("Guides", "Url1"), QStringLiteral("<missing>"));
    }

    void refusedWhileTheWindowRuns_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("refresh") << QStringList{"--refresh"};
        QTest::newRow("add") << QStringList{"--add-guide", "http://127.0.0.1/g.xml"};
    }
    void refusedWhileTheWindowRuns()
    {
        QFETCH(QStringList, args);
        TTempProgramDir dir;
        // Holds the instance lock the window holds, trying once without waiting. The program must
        // then refuse both commands with exit status 4.
        QLockFile window(InstanceLockPath(QStringLiteral("Skarvel24")));
        QVERIFY(window.tryLock(0));
        const TProgramRun r = run(dir, args);
        QCOMPARE(r.exitCode, 4);
        QVERIFY2(r.err.contains("window is running"), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestGuideCommand)
#include "test_guidecommand.moc"
