// "skarvel --import GUIDE" run as a user runs it, in a fresh program directory.
#include "common/SingleInstance.h"
#include "common/TSettingsStore.h"
#include "tests/support/TestSupport.h"

#include <QLockFile>
#include <QtTest>
#include <sys/stat.h>

namespace {

// One channel with two programmes at 06:30 +0300, seven days apart, so one import fills two weeks.
const QByteArray guide = R"(<tv>
  <channel id="one.ru"><display-name>Первый</display-name></channel>
  <programme start="20261214063000 +0300" channel="one.ru"><title>Утро</title></programme>
  <programme start="20261221063000 +0300" channel="one.ru"><title>Утро</title></programme>
</tv>)";

} // namespace

// Each test runs the built program as a separate process in its own temporary program directory,
// then checks its exit code, its output and the files it leaves there.
class TestImportCommand : public QObject
{
    Q_OBJECT

    QString program;

    // No terminal to answer on: listings a week holds stay unless --replace.
    TProgramRun run(const TTempProgramDir &dir, const QStringList &args)
    {
        return RunProgram(program, args, dir.Path());
    }

private slots:
    void initTestCase()
    {
        // SKARVEL_TEST_PROGRAM_DIR names the build directory; if it is unset the path becomes
        // "/skarvel" and the check below fails at once.
        program = qEnvironmentVariable("SKARVEL_TEST_PROGRAM_DIR") + QStringLiteral("/skarvel");
        QVERIFY2(QFile::exists(program), "the skarvel program must be built");
        ResetSettingsFile();
        // The remembered options serve when the command line gives none.
        TSettingsStore settings;
        // With +03:00 remembered, the guide's 06:30 +0300 stays 06:30 in the written listing,
        // which the first import checks.
        QVERIFY(settings.WriteText("Main", "XmltvZone", "+03:00"));
    }

    void opensAndSays()
    {
        TTempProgramDir dir;
        dir.Write("guide.xml", guide);
        const TProgramRun r = run(dir, {"--import", "guide.xml"});
        QCOMPARE(r.exitCode, 0);
        // One channel over two weeks makes both counts 2.
        QVERIFY2(r.out.contains("2 weeks (2 new), 2 channels added"), qPrintable(r.out));
        // dats.dat gets one dd.MM.yyyy line per week, each ended by CR LF, and the week folders
        // are named ddMMyyyy after the same dates.
        QCOMPARE(dir.Read("dats.dat"), QByteArray("14.12.2026\r\n21.12.2026\r\n"));
        // The week's index pairs the channel's display name with its file, which is named after
        // the channel id.
        QCOMPARE(dir.Read("14122026/aplp.dat"), Cp1251Lines({"Первый:one.ru.txt"}));
        QVERIFY(dir.Read("14122026/one.ru.txt").contains("06:30"));

        // Again: the week holds the channel; without a terminal it stays, --replace replaces.
        dir.Write("14122026/one.ru.txt", "mine\r\n");
        // The "--import=GUIDE" form is accepted as well as the guide as a separate argument.
        const TProgramRun keep = run(dir, {"--import=guide.xml"});
        QCOMPARE(keep.exitCode, 0);
        // Both weeks already hold one.ru, so with no terminal to ask and no --replace, both of its
        // listings are kept.
        QVERIFY2(keep.out.contains("0 programs replaced, 2 kept"), qPrintable(keep.out));
        QCOMPARE(dir.Read("14122026/one.ru.txt"), QByteArray("mine\r\n"));
        // This run also overrides the remembered zone and day start from the command line.
        const TProgramRun replace = run(dir, {"--import", "guide.xml", "--replace", "--time-zone", "UTC", "--day-start", "3"});
        QCOMPARE(replace.exitCode, 0);
        // 06:30 at +03:00, read in UTC, is 03:30.
        QVERIFY(dir.Read("14122026/one.ru.txt").contains("03:30"));
        // Replacing adds no week, so dats.dat is unchanged.
        QCOMPARE(dir.Read("dats.dat"), QByteArray("14.12.2026\r\n21.12.2026\r\n"));
    }

    void helpSaysTheUsage()
    {
        TTempProgramDir dir;
        for (const QString &option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
            const TProgramRun r = run(dir, {option});
            QCOMPARE(r.exitCode, 0);
            QVERIFY2(r.out.contains("--import GUIDE"), qPrintable(r.out));
        }
        // Help writes nothing into the program directory.
        QVERIFY(QDir(dir.Path()).isEmpty());
    }

    void refuses_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("broken guide") << QStringList{"--import", "guide.xml"}
                                      << QByteArray("<tv>\n<programme>\n</tv>") << 2 << "guide.xml:2:";
        QTest::newRow("missing file") << QStringList{"--import", "none.xml"} << QByteArray() << 2 << "none.xml";
        // Exit code 1 goes with command-line mistakes and 2 with a guide that cannot be read, as
        // these rows expect.
        QTest::newRow("no file") << QStringList{"--import"} << QByteArray() << 1 << "--import GUIDE";
        QTest::newRow("bad zone") << QStringList{"--import", "guide.xml", "--time-zone", "Mars/Olympus"} << guide << 1
                                  << "Mars/Olympus";
        QTest::newRow("bad day start") << QStringList{"--import", "guide.xml", "--day-start", "24"} << guide << 1
                                       << "0 to 23";
    }
    void refuses()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, xml);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        TTempProgramDir dir;
        // Rows with no XML leave the directory empty, so the import finds no file.
        if (!xml.isEmpty())
            dir.Write("guide.xml", xml);
        const TProgramRun r = run(dir, args);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // A refused run leaves the directory as the test made it, holding at most the guide it
        // wrote.
        QCOMPARE(QDir(dir.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 xml.isEmpty() ? QStringList() : QStringList{"guide.xml"});
    }

    void refusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
    }
    void refusesWhatIsNoFile()
    {
        QFETCH(QString, kind);
        TTempProgramDir dir;
        const QString path = dir.FilePath("guide.xml");
        // Neither entry is a regular file: opening a FIFO waits for a writer and /dev/zero never
        // ends, so the import has to refuse both before reading. mkfifo returns 0 when the FIFO is
        // made.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        const TProgramRun r = run(dir, {"--import", "guide.xml"});
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains("not a regular file"), qPrintable(r.err));
        // QDir::System is needed here, or the FIFO and the link to a device would be left out of
        // the list.
        QCOMPARE(QDir(dir.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
                 QStringList{"guide.xml"});
    }

    void refusesWhileTheWindowRuns()
    {
        // The test holds this lock itself; QLockFile releases it when window goes out of scope at
        // the end of the test.
        QLockFile window(InstanceLockPath("Skarvel24"));
        // A timeout of 0 tries once and does not wait.
        QVERIFY(window.tryLock(0));
        TTempProgramDir dir;
        dir.Write("guide.xml", guide);
        const TProgramRun r = run(dir, {"--import", "guide.xml"});
        // With the lock held, the import refuses with code 4, points the user to Open XMLTV Guide
        // instead and writes nothing.
        QCOMPARE(r.exitCode, 4);
        QVERIFY2(r.err.contains("Open XMLTV Guide"), qPrintable(r.err));
        QCOMPARE(QDir(dir.Path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"guide.xml"});
    }
};

QTEST_GUILESS_MAIN(TestImportCommand)
#include "test_importcommand.moc"
