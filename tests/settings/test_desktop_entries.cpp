// The autostart entry and the desktop launcher, written into the test's own
// config and home folders.
#include "skarvel/settings/DesktopEntries.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Reads the file as UTF-8 lines with empty lines dropped; a file that is missing or cannot be
// opened gives an empty list, so later lookups report every key as missing instead of failing
// here.
QStringList Lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Returns the text after "key=" on the first line that starts with it. The '=' is part of the
// match, so "Path" does not pick up a line such as "PathX=". An absent key gives "<missing>",
// which no expected value equals, so the comparison fails visibly.
QString Value(const QStringList &lines, const QString &key)
{
    for (const QString &l : lines)
        if (l.startsWith(key + QLatin1Char('=')))
            return l.mid(key.size() + 1);
    return QStringLiteral("<missing>");
}

// The file is our icon of that name, in the user's icon folder.
bool IsBuiltInIcon(const QString &path, const QString &name)
{
    // The checks run left to right and stop at the first false: the path must lie under the user's
    // generic data icons folder before either file is opened. The final size test keeps two empty
    // files from counting as a match.
    QFile written(path);
    QFile builtIn(QStringLiteral(":/icons/%1.svg").arg(name));
    return path.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/icons/")) &&
           written.open(QIODevice::ReadOnly) && builtIn.open(QIODevice::ReadOnly) &&
           written.readAll() == builtIn.readAll() && written.size() > 0;
}

} // namespace

class TestDesktopEntries : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void entriesLiveInTheUsersFolders();
    void execArgument_data();
    void execArgument();
    void autostartCreatedAndRemoved_data();
    void autostartCreatedAndRemoved();
    void launcherRunsTheExecutableInItsFolder();
    void controlCharactersAreRefused();
    void autostartOutsideTheUsersConfigIsNoticed();
};

// Deletes entries left by an earlier test so each test starts with neither file present; the
// results are ignored because a missing file is the wanted state anyway.
void TestDesktopEntries::init()
{
    QFile::remove(DesktopEntries::AutostartFilePath());
    QFile::remove(DesktopEntries::LauncherFilePath());
}

void TestDesktopEntries::entriesLiveInTheUsersFolders()
{
    // The autostart path is built from XDG_CONFIG_HOME as set in the environment, while the
    // launcher goes to the folder Qt reports as the desktop.
    QCOMPARE(DesktopEntries::AutostartFilePath(),
             qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/Dromlet.desktop"));
    QCOMPARE(QFileInfo(DesktopEntries::LauncherFilePath()).fileName(), QStringLiteral("skarvel.desktop"));
    QCOMPARE(QFileInfo(DesktopEntries::LauncherFilePath()).absolutePath(),
             QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

void TestDesktopEntries::execArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("written");
    // Each row pairs a path with its Exec form, always in double quotes. Dollar, backquote, double
    // quote and backslash get a doubled backslash in front, and percent is doubled. For example,
    // the literal for "/a$b`c" is the quoted text /a\\$b\\`c, and one backslash becomes four.
    // Blanks and Cyrillic pass through unchanged.
    QTest::newRow("plain") << "/opt/tv/dromlet" << "\"/opt/tv/dromlet\"";
    QTest::newRow("blank") << "/home/u/TV guide/dromlet" << "\"/home/u/TV guide/dromlet\"";
    QTest::newRow("dollar and backquote") << "/a$b`c" << "\"/a\\\\$b\\\\`c\"";
    QTest::newRow("double quote") << "/a\"b" << "\"/a\\\\\"b\"";
    QTest::newRow("backslash") << "/a\\b" << "\"/a\\\\\\\\b\"";
    QTest::newRow("percent") << "/100%/x" << "\"/100%%/x\"";
    QTest::newRow("Cyrillic") << "/home/u/Телегид/dromlet" << "\"/home/u/Телегид/dromlet\"";
}

void TestDesktopEntries::execArgument()
{
    QFETCH(QString, argument);
    QFETCH(QString, written);
    QCOMPARE(DesktopEntries::ExecArgument(argument), written);
}

void TestDesktopEntries::autostartCreatedAndRemoved_data()
{
    QTest::addColumn<bool>("minimized");
    QTest::newRow("shown") << false;
    QTest::newRow("in the tray") << true;
}

void TestDesktopEntries::autostartCreatedAndRemoved()
{
    QFETCH(bool, minimized);
    const QString path = DesktopEntries::AutostartFilePath();
    QString error;
    // The program folder holds a blank and has no trailing slash. As the checks below show, Exec
    // appends "/dromlet" and Path gains a trailing slash. The error text is printed only if the
    // write fails.
    QVERIFY2(DesktopEntries::WriteAutostart(QStringLiteral("/opt/TV guide"), minimized, &error), qPrintable(error));
    const QStringList lines = Lines(path);
    QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
    QCOMPARE(Value(lines, QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(Value(lines, QStringLiteral("Name")), QStringLiteral("Dromlet"));
    QCOMPARE(Value(lines, QStringLiteral("Exec")),
             QStringLiteral("\"/opt/TV guide/dromlet\"") + (minimized ? QStringLiteral(" --minimized") : QString()));
    QCOMPARE(Value(lines, QStringLiteral("Path")), QStringLiteral("/opt/TV guide/"));
    QCOMPARE(Value(lines, QStringLiteral("Icon")), DesktopEntries::IconFilePath(QStringLiteral("dromlet")));
    QVERIFY(IsBuiltInIcon(Value(lines, QStringLiteral("Icon")), QStringLiteral("dromlet")));

    // Written again from a moved program directory: the entry follows it.
    QVERIFY(DesktopEntries::WriteAutostart(QStringLiteral("/srv/moved/"), minimized, &error));
    // The folder "/srv/moved/" already ends in a slash, and Exec shows no doubled slash.
    // startsWith lets the " --minimized" suffix of the tray row pass.
    QVERIFY(Value(Lines(path), QStringLiteral("Exec")).startsWith(QStringLiteral("\"/srv/moved/dromlet\"")));

    // Removal succeeds when it deletes the file; the second call shows it also succeeds when no
    // file exists.
    QVERIFY(DesktopEntries::RemoveAutostart(&error));
    QVERIFY(!QFile::exists(path));
    // Removing what is not there is no error.
    QVERIFY(DesktopEntries::RemoveAutostart(&error));
}

void TestDesktopEntries::launcherRunsTheExecutableInItsFolder()
{
    QString error;
    // The launcher is given the executable's full path. Path is that file's folder with a trailing
    // slash, and the written file must carry the executable bit.
    QVERIFY2(DesktopEntries::WriteLauncher(QStringLiteral("/opt/TV guide/skarvel"), &error), qPrintable(error));
    const QString path = DesktopEntries::LauncherFilePath();
    const QStringList lines = Lines(path);
    QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
    QCOMPARE(Value(lines, QStringLiteral("Exec")), QStringLiteral("\"/opt/TV guide/skarvel\""));
    QCOMPARE(Value(lines, QStringLiteral("Path")), QStringLiteral("/opt/TV guide/"));
    QVERIFY(QFileInfo(path).isExecutable());
    QCOMPARE(Value(lines, QStringLiteral("Icon")), DesktopEntries::IconFilePath(QStringLiteral("skarvel")));
    QVERIFY(IsBuiltInIcon(Value(lines, QStringLiteral("Icon")), QStringLiteral("skarvel")));

    // Replaces an older launcher of that name.
    QVERIFY(DesktopEntries::WriteLauncher(QStringLiteral("/srv/skarvel"), &error));
    // A second write to the same launcher path replaces the first, so Path now reads the new
    // folder.
    QCOMPARE(Value(Lines(path), QStringLiteral("Path")), QStringLiteral("/srv/"));
}

void TestDesktopEntries::controlCharactersAreRefused()
{
    QString error;
    // A newline in the folder would start a new key line in the entry. The write is refused, the
    // error text names autostart, and no file is left. The launcher write is refused the same way.
    QVERIFY(!DesktopEntries::WriteAutostart(QStringLiteral("/opt/a\nExec=/bin/evil"), false, &error));
    QVERIFY(error.contains(QStringLiteral("autostart")));
    QVERIFY(!QFile::exists(DesktopEntries::AutostartFilePath()));
    QVERIFY(!DesktopEntries::WriteLauncher(QStringLiteral("/opt/a\nb/skarvel"), &error));
    QVERIFY(!QFile::exists(DesktopEntries::LauncherFilePath()));
}

// The demo runs with a settings folder of its own; no desktop reads an
// autostart entry there, and the alarm group says so.
void TestDesktopEntries::autostartOutsideTheUsersConfigIsNoticed()
{
    // The test's own XDG_CONFIG_HOME is saved so it can be restored at the end, and while it is
    // set the entry counts as not read by the desktop. Unsetting it, or pointing it at ~/.config,
    // counts as the user's config. Restoring it turns the answer back to false.
    const QByteArray own = qgetenv("XDG_CONFIG_HOME");
    QVERIFY(!DesktopEntries::AutostartReadByDesktop());
    qunsetenv("XDG_CONFIG_HOME");
    QVERIFY(DesktopEntries::AutostartReadByDesktop());
    qputenv("XDG_CONFIG_HOME", QDir::home().filePath(".config").toUtf8());
    QVERIFY(DesktopEntries::AutostartReadByDesktop());
    qputenv("XDG_CONFIG_HOME", own);
    QVERIFY(!DesktopEntries::AutostartReadByDesktop());
}

// Builds main around a non-GUI application object, since these tests only touch files, resources
// and the environment.
QTEST_GUILESS_MAIN(TestDesktopEntries)
#include "test_desktop_entries.moc"
