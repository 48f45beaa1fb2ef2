// The install tree as a package puts it on a computer: "cmake --install" with
// DESTDIR into a temporary folder, then the installed programs run against a
// temporary HOME. Their data lands in the user's data folder, created private,
// and nowhere else; the install tree is left as it was.
#include "common/ProgramFolders.h"
#include "common/TSettingsStore.h"
#include "common/WeekNaming.h"
#include "dromlet/TSelectionAlarm.h"
#include "tests/support/TestSupport.h"

#include <QDirIterator>
#include <QProcess>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

namespace {

// A minimal XMLTV guide with one channel and one programme, using Cyrillic names. The import test
// expects the programme's day to produce exactly one week folder.
const QByteArray Guide = R"(<tv>
  <channel id="one.ru"><display-name>Первый</display-name></channel>
  <programme start="20261214063000 +0300" channel="one.ru"><title>Утро</title></programme>
</tv>)";

// Permission bits of path, including the setuid, setgid and sticky bits. A path that cannot be
// stat'ed gives -1, so a missing folder fails any comparison with 0700.
int Mode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Every file and folder below root with its size: what a run must not change.
QStringList Snapshot(const QString &root)
{
    // Each entry is "relative path, space, size". Hidden and system entries are included so
    // nothing a run adds can slip past.
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << QDir(root).relativeFilePath(it.filePath()) + QLatin1Char(' ') + QString::number(it.fileInfo().size());
    }
    // Sorting makes two snapshots comparable whatever order QDirIterator walks in.
    entries.sort();
    return entries;
}

// Collects every path first, root included, then changes permissions. Making it read-only clears
// owner, group and other write; making it writable adds back owner write only.
void SetWritable(const QString &root, bool writable)
{
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList paths{root};
    while (it.hasNext())
        paths << it.next();
    for (const QString &path : std::as_const(paths)) {
        QFile::Permissions p = QFile::permissions(path);
        p = writable ? (p | QFile::WriteOwner) : (p & ~(QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
        QFile::setPermissions(path, p);
    }
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir work_;
    // The DESTDIR folder the install is copied into.
    QString root_;
    // Where the installed files actually land: root_ followed by the install prefix /usr.
    QString prefix_;

    // Each test uses its own home by name, so the data folders of different runs never mix.
    QString Home(const QString &name) const { return work_.filePath(QStringLiteral("homes/") + name); }
    // The data folder a program must use when XDG_DATA_HOME is unset: HOME/.local/share plus the
    // program's folder.
    QString DataFolder(const QString &name) const { return Home(name) + QStringLiteral("/.local/share/skarvel"); }

    // A user's environment: their own HOME and nothing that points elsewhere.
    QProcessEnvironment UserEnvironment(const QString &name) const
    {
        // Removing XDG_DATA_HOME makes the program fall back to HOME/.local/share, as the XDG base
        // directory rules require.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        QDir().mkpath(Home(name));
        env.insert(QStringLiteral("HOME"), Home(name));
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        return env;
    }

    TProgramRun Run(const QString &program, const QStringList &args, const QProcessEnvironment &env, const QString &cwd)
    {
        // Always runs the installed copy from prefix_/bin, never the build tree's.
        return RunProgram(prefix_ + QStringLiteral("/bin/") + program, args, cwd, env);
    }

private slots:
    // Installs once for the whole class. The cmake binary and build folder come from environment
    // variables. DESTDIR puts the /usr prefix under root_.
    void initTestCase()
    {
        QVERIFY(work_.isValid());
        root_ = work_.filePath(QStringLiteral("root"));
        prefix_ = root_ + QStringLiteral("/usr");
        QProcess install;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DESTDIR"), root_);
        install.setProcessEnvironment(env);
        // Merged channels put cmake's errors and output into the one message shown when the exit
        // code is not 0.
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(qEnvironmentVariable("SKARVEL_TEST_CMAKE"),
                      {QStringLiteral("--install"), qEnvironmentVariable("SKARVEL_TEST_BUILD_DIR"),
                       QStringLiteral("--prefix"), QStringLiteral("/usr")});
        // Allows up to 60 seconds for the install to finish.
        QVERIFY(install.waitForFinished(60000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
        // Where a package installs, its user may not write.
        SetWritable(root_, false);
    }

    // Owner write must come back before QTemporaryDir can delete the tree, because removing an
    // entry needs write permission on its folder.
    void cleanupTestCase() { SetWritable(root_, true); }

    // One row per file a package must contain, each named by its path under the prefix.
    void theTreeHasTheUsualLayout_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *file :
             {"bin/skarvel", "bin/dromlet", "share/skarvel/begin.wav", "share/skarvel/links", "share/skarvel/txt2jtv.ini",
              "share/skarvel/help/skarvel-en.html", "share/skarvel/help/skarvel-ru.html",
              "share/applications/skarvel.desktop", "share/applications/dromlet.desktop",
              "share/icons/hicolor/scalable/apps/skarvel.svg", "share/icons/hicolor/48x48/apps/skarvel.png",
              "share/icons/hicolor/256x256/apps/skarvel.png", "share/icons/hicolor/22x22/apps/dromlet.png",
              "share/metainfo/org.example.skarvel.metainfo.xml", "share/man/man1/skarvel.1.gz",
              "share/man/man1/dromlet.1.gz", "share/doc/skarvel/copyright", "share/doc/skarvel/changelog.gz"})
            QTest::newRow(file) << QString::fromLatin1(file);
    }
    void theTreeHasTheUsualLayout()
    {
        QFETCH(QString, file);
        QVERIFY2(QFileInfo(prefix_ + QLatin1Char('/') + file).isFile(), qPrintable(file));
    }

    // Walks every file under the prefix, collecting .so modules and looking for the portable
    // marker's file name.
    void theModulesAreInTheLibraryFolderAndNoMarkerAnywhere()
    {
        QStringList modules;
        bool marker = false;
        QDirIterator it(prefix_, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.endsWith(QLatin1String(".so")))
                modules << QDir(prefix_).relativeFilePath(path);
            marker = marker || path.endsWith(QLatin1String(ProgramFolders::PortableMarker));
        }
        modules.sort();
        // Exactly two modules. After sorting, the sound module is expected first, under a folder
        // starting with "lib", and the web module second.
        QCOMPARE(modules.size(), 2);
        QVERIFY2(modules.at(0).startsWith(QLatin1String("lib")) && modules.at(0).endsWith(QLatin1String("skarvel/dromlet_sound.so")),
                 qPrintable(modules.join(QLatin1Char(' '))));
        QVERIFY2(modules.at(1).endsWith(QLatin1String("skarvel/skarvel_web.so")), qPrintable(modules.join(QLatin1Char(' '))));
        // A portable marker in the install tree would make the programs treat it as their data
        // folder.
        QVERIFY(!marker);
    }

    // The guide sits in a separate folder that is also the working directory. The relative name
    // "guide.xml" can only resolve against that folder.
    void anImportLandsInTheUsersDataFolderOnly()
    {
        const QStringList before = Snapshot(root_);
        const QString elsewhere = work_.filePath(QStringLiteral("elsewhere"));
        QDir().mkpath(elsewhere);
        QFile guide(elsewhere + QStringLiteral("/guide.xml"));
        QVERIFY(guide.open(QIODevice::WriteOnly));
        guide.write(Guide);
        guide.close();

        // The guide is named from where the user is.
        const TProgramRun r = Run(QStringLiteral("skarvel"),
                           {QStringLiteral("--import"), QStringLiteral("guide.xml"), QStringLiteral("--time-zone"),
                            QStringLiteral("UTC"), QStringLiteral("--day-start"), QStringLiteral("0")},
                           UserEnvironment(QStringLiteral("import")), elsewhere);
        QVERIFY2(r.exitCode == 0, qPrintable(r.out + r.err));

        const QString data = DataFolder(QStringLiteral("import"));
        // Owner-only permissions: other users on the computer cannot read the selections.
        QCOMPARE(Mode(data), 0700);
        QDir dir(data);
        // Exactly the week folder, the week list, and copies of links and txt2jtv.ini, with
        // nothing else.
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"14122026", "dats.dat", "links", "txt2jtv.ini"}));
        QFile weeks(dir.filePath(QStringLiteral("dats.dat")));
        QVERIFY(weeks.open(QIODevice::ReadOnly));
        // The week list holds the imported week's label ended with CRLF.
        QCOMPARE(weeks.readAll(), QByteArray("14.12.2026\r\n"));
        QFile links(dir.filePath(QStringLiteral("links")));
        QFile shipped(prefix_ + QStringLiteral("/share/skarvel/links"));
        QVERIFY(links.open(QIODevice::ReadOnly) && shipped.open(QIODevice::ReadOnly));
        // The data folder's links is a byte-for-byte copy of the one shipped under share.
        QCOMPARE(links.readAll(), shipped.readAll());

        // Nothing was written beside the guide, even though it was the working directory.
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"guide.xml"}));
        // The read-only install tree is unchanged in every name and size.
        QCOMPARE(Snapshot(root_), before);
    }

    void theDataHomeIsFollowed()
    {
        QProcessEnvironment env = UserEnvironment(QStringLiteral("xdg"));
        const QString dataHome = work_.filePath(QStringLiteral("xdg-data"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        // The guide named here does not exist, so the import itself fails.
        const TProgramRun r = Run(QStringLiteral("skarvel"), {QStringLiteral("--import"), QStringLiteral("/nonexistent.xml")}, env,
                           work_.path());
        // The guide is missing, but the data folder is the user's all the same.
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(Mode(dataHome + QStringLiteral("/skarvel")), 0700);
        QVERIFY(QFile::exists(dataHome + QStringLiteral("/skarvel/links")));
        // No folder is created under HOME when XDG_DATA_HOME is set.
        QVERIFY(!QFile::exists(DataFolder(QStringLiteral("xdg"))));
    }

    // The alarm finds the same data folder: a programme selected there is
    // announced. Under libfaketime, twenty times as fast, that takes seconds.
    void theAlarmReadsTheSameSelection()
    {
#if defined(__SANITIZE_ADDRESS__)
        // Covers GCC, which defines __SANITIZE_ADDRESS__.
        QSKIP("libfaketime's preload does not survive AddressSanitizer's start-up");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        // Covers Clang, which reports the sanitizer through __has_feature instead.
        QSKIP("libfaketime's preload does not survive AddressSanitizer's start-up");
#endif
#endif
        // FakeTimeLibrary gives an empty path when no libfaketime library can be found.
        if (FakeTimeLibrary().isEmpty())
            QSKIP("libfaketime (Debian package faketime) is not installed");
        const QDate day(2026, 8, 25);
        const QString data = DataFolder(QStringLiteral("alarm"));
        // The week folder and selection file names come from the same WeekNaming helpers the
        // programs use.
        const QString week = data + QLatin1Char('/') + WeekNaming::WeekDirectoryForDate(day);
        QVERIFY(QDir().mkpath(week));
        // dayOfWeek runs from 1 for Monday to 7, so the selection file index runs from 0 to 6.
        QFile selection(week + QLatin1Char('/') + WeekNaming::SelectionFileName(day.dayOfWeek() - 1));
        QVERIFY(selection.open(QIODevice::WriteOnly));
        // A selection at 20:00, written with the separator the alarm parses for the current locale
        // and encoded in CP1251.
        selection.write(Cp1251Lines({QStringLiteral("20") + TSelectionAlarm::LocaleTimeSeparator() +
                                     QStringLiteral("00 Тест - Канал 1")}));
        selection.close();

        const QString launched = work_.filePath(QStringLiteral("launched"));
        const QString script = work_.filePath(QStringLiteral("announce.sh"));
        QFile s(script);
        QVERIFY(s.open(QIODevice::WriteOnly));
        // The script appends its arguments as one line to the launched file. That file's
        // appearance is the signal that the alarm fired.
        s.write("#!/bin/sh\necho \"$*\" >> '" + QFile::encodeName(launched) + "'\n");
        s.close();
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Starts from a fresh settings file. The alarm is set to launch the script with the
        // parameter "from-alarm", which is checked at the end.
        ResetSettingsFile();
        TSettingsStore settings;
        QVERIFY(settings.WriteInteger(QStringLiteral("dromlet"), QStringLiteral("TimeSlideMin"), 0));
        QVERIFY(settings.WriteFlag(QStringLiteral("dromlet"), QStringLiteral("SoftStart"), true));
        QVERIFY(settings.WriteText(QStringLiteral("dromlet"), QStringLiteral("SoftPath"), script));
        QVERIFY(settings.WriteText(QStringLiteral("dromlet"), QStringLiteral("SoftParam"), QStringLiteral("from-alarm")));

        const QStringList before = Snapshot(root_);
        QProcessEnvironment env = UserEnvironment(QStringLiteral("alarm"));
        env.insert(QStringLiteral("LD_PRELOAD"), FakeTimeLibrary());
        // The fake clock starts at 19:58:30 and runs twenty times fast. The 90 fake seconds before
        // 20:00 pass in about 4.5 real seconds.
        env.insert(QStringLiteral("FAKETIME"), QStringLiteral("@2026-08-25 19:58:30 x20"));
        auto dromlet = std::make_unique<QProcess>();
        dromlet->setProcessEnvironment(env);
        dromlet->setWorkingDirectory(work_.path());
        dromlet->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        dromlet->start(prefix_ + QStringLiteral("/bin/dromlet"), {});
        QVERIFY(dromlet->waitForStarted(5000));
        // Also stops waiting if dromlet exits, so a crash fails at once instead of after 30
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(launched) || dromlet->state() == QProcess::NotRunning, 30000);
        // Asks dromlet to quit, and kills it only if it has not finished within 3 seconds.
        dromlet->terminate();
        if (!dromlet->waitForFinished(3000)) {
            dromlet->kill();
            dromlet->waitForFinished(3000);
        }
        QFile log(launched);
        QVERIFY2(log.open(QIODevice::ReadOnly), "the alarm never announced the programme");
        // Exactly one launch, carrying the configured parameter.
        QCOMPARE(log.readAll(), QByteArray("from-alarm\n"));
        QCOMPARE(Snapshot(root_), before);
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
