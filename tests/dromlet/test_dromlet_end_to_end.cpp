// The real alarm program on a virtual display with a tray and a silent sound
// server: a programme selected for a few minutes ahead is announced with the
// chime, the configured application and the window. The program runs under
// libfaketime with a fixed start and a clock twenty times as fast, so its
// minute timer fires every three seconds and the day never ends mid-test.
#include "common/TSettingsStore.h"
#include "common/WeekNaming.h"
#include "dromlet/TSelectionAlarm.h"
#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Two fake minutes before the programme: the first tick finds it, the second
// announces it, about six seconds after the start.
const char *const FakeStart = "@2026-08-25 19:58:30 x20";
// Must be the calendar day of FakeStart, because the selection file written in initTestCase is
// named after this day.
const QDate FakeDay(2026, 8, 25);

// True when the tool is not found on the search path; used to skip cases that need it.
bool Missing(const char *tool)
{
    return QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty();
}

// Largest sample of 16-bit little-endian audio.
int Peak(const QByteArray &raw)
{
    int peak = 0;
    // Steps two bytes at a time; the i + 1 bound drops an odd trailing byte, so a half-read sample
    // is never combined with garbage.
    for (int i = 0; i + 1 < raw.size(); i += 2) {
        // Low byte first, then the high byte shifted up, and the cast to qint16 restores the sign:
        // bytes 0x18, 0xFC give 0xFC18, that is -1000, whose size 1000 is compared with the peak.
        const int v = qint16(quint8(raw[i]) | (quint8(raw[i + 1]) << 8));
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}

// Ends a helper process politely first: terminate, three seconds to finish, then kill with another
// three seconds; the pointer is reset in every case, so calling it again or on a process never
// made does nothing.
void Stop(std::unique_ptr<QProcess> &p)
{
    if (!p)
        return;
    if (p->state() != QProcess::NotRunning) {
        p->terminate();
        if (!p->waitForFinished(3000)) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
    p.reset();
}

} // namespace

class TestDromletEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void selectedProgrammeIsAnnounced();
    void rightClickOnTrayStartsMainProgram();
    void secondInstanceEndsAtOnce();
    void startsInTheTrayWhenAsked();

private:
    // The environment every alarm instance runs in: the virtual display, a runtime folder shared
    // by every call, the X platform and the private sound server.
    QProcessEnvironment programEnvironment() const;
    // A folder only the user may enter, as a runtime folder must be.
    QString PrivateFolder(const QString &name) const;
    // Runs xdotool against the virtual display, waits up to five seconds and returns its trimmed
    // output; an empty result means no match or a failed run.
    QString XDoTool(const QStringList &args) const;

    // Holds the program copy, the sound server's folders and the launcher; it and everything in it
    // are removed when the test object is destroyed.
    QTemporaryDir work_;
    QString display_;
    QString pulseSocket_;
    QString programDir_;
    // The single programme line written into the fake day's selection, built with the locale's
    // time separator so the running program can parse it.
    QString line_;
    QString launcher_;
    // Started in this order in initTestCase and stopped in reverse order in cleanupTestCase.
    std::unique_ptr<QProcess> xvfb_, trayer_, pulse_, recorder_, dromlet_;
};

void TestDromletEndToEnd::initTestCase()
{
    // A skip in initTestCase skips every case, so a machine without these tools reports skips
    // rather than failures.
    for (const char *tool : {"Xvfb", "trayer", "pulseaudio", "parecord"})
        if (Missing(tool))
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    if (FakeTimeLibrary().isEmpty())
        QSKIP("libfaketime (Debian package faketime) is not installed");
    const QString built = qEnvironmentVariable("SKARVEL_TEST_PROGRAM_DIR");
    for (const char *file : {"dromlet", "dromlet_sound.so", "begin.wav", "skarvel.portable"})
        QVERIFY2(QFile::exists(built + QLatin1Char('/') + QLatin1String(file)), file);
    QVERIFY(work_.isValid());

    // A portable program directory of its own: the alarm reads the week folders beside itself.
    programDir_ = work_.filePath(QStringLiteral("program"));
    // The program is copied rather than run in place so the week folders and the stub main program
    // written by the cases stay inside the temporary directory.
    QVERIFY(QDir().mkpath(programDir_));
    for (const char *file : {"dromlet", "dromlet_sound.so", "begin.wav", "skarvel.portable"}) {
        const QString to = programDir_ + QLatin1Char('/') + QLatin1String(file);
        QVERIFY(QFile::copy(built + QLatin1Char('/') + QLatin1String(file), to));
        // Copies the mode bits too, so the copied program and library stay executable.
        QFile::setPermissions(to, QFile::permissions(built + QLatin1Char('/') + QLatin1String(file)));
    }

    xvfb_ = std::make_unique<QProcess>();
    // -displayfd 1 makes Xvfb pick a free display number itself and write it to standard output,
    // so parallel runs do not compete for one display; -nolisten tcp keeps it local.
    xvfb_->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp")});
    if (!xvfb_->waitForStarted(5000))
        QSKIP("Xvfb does not start here");
    // Waits for either the display number line or the end of the process, so an Xvfb that dies
    // early is noticed at once instead of after the full timeout.
    QTRY_VERIFY_WITH_TIMEOUT(xvfb_->canReadLine() || xvfb_->state() == QProcess::NotRunning, 10000);
    if (!xvfb_->canReadLine())
        QSKIP("Xvfb gave no display");
    // The number written by Xvfb, for example 99, becomes the display name :99.
    display_ = QLatin1Char(':') + QString::fromLatin1(xvfb_->readLine()).trimmed();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    trayer_ = std::make_unique<QProcess>();
    trayer_->setProcessEnvironment(env);
    // A tray docked at the bottom right of the virtual screen, so the alarm has somewhere to put
    // its tray icon.
    trayer_->start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                                              QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                                              QStringLiteral("--width"), QStringLiteral("200"),
                                              QStringLiteral("--heighttype"), QStringLiteral("pixel"),
                                              QStringLiteral("--height"), QStringLiteral("40")});
    QVERIFY(trayer_->waitForStarted(5000));

    // A private sound server with one null sink, reachable only through its socket.
    const QString pulseHome = work_.filePath(QStringLiteral("pulse"));
    const QString pulseRun = PrivateFolder(QStringLiteral("pulse/run"));
    pulseSocket_ = pulseRun + QStringLiteral("/native");
    QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
    penv.insert(QStringLiteral("HOME"), pulseHome);
    penv.insert(QStringLiteral("XDG_RUNTIME_DIR"), pulseRun);
    penv.insert(QStringLiteral("XDG_CONFIG_HOME"), pulseHome + QStringLiteral("/config"));
    // With no display the sound server does not try to attach itself to the X session.
    penv.remove(QStringLiteral("DISPLAY"));
    pulse_ = std::make_unique<QProcess>();
    pulse_->setProcessEnvironment(penv);
    pulse_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -n skips the default configuration, so only the two loaded modules exist: a native socket
    // open to anonymous clients at pulseSocket_ and a null sink named alarm whose sound goes
    // nowhere but can be recorded.
    pulse_->start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                   QStringLiteral("--disable-shm=yes"), QStringLiteral("--use-pid-file=no"),
                   QStringLiteral("--log-level=error"), QStringLiteral("-L"),
                   QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(pulseSocket_),
                   QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=alarm")});
    if (!pulse_->waitForStarted(5000))
        QSKIP("pulseaudio does not start here");
    // Polls for the socket file, or for the server's exit, for up to ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pulseSocket_) || pulse_->state() == QProcess::NotRunning, 10000);
    if (!QFile::exists(pulseSocket_))
        QSKIP("pulseaudio gave no socket");

    recorder_ = std::make_unique<QProcess>();
    QProcessEnvironment renv = QProcessEnvironment::systemEnvironment();
    renv.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + pulseSocket_);
    recorder_->setProcessEnvironment(renv);
    // Records the null sink's monitor as raw signed 16-bit little-endian mono, the format Peak
    // expects.
    recorder_->start(QStringLiteral("parecord"),
                     {QStringLiteral("--device=alarm.monitor"), QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                      QStringLiteral("--channels=1"), QStringLiteral("--rate=22050")});
    QVERIFY(recorder_->waitForStarted(5000));

    // The alarm under test runs for all the cases below, started with the fake
    // day's selection holding one programme at 20:00 and a lead of 0. The
    // announcement launches a stand-in application that logs its parameters.
    line_ = QStringLiteral("20") + TSelectionAlarm::LocaleTimeSeparator() + QStringLiteral("00 Тест - Канал 1");
    // Qt numbers the days of the week from 1 for Monday, so subtracting one gives the index from 0
    // for Monday to 6 for Sunday.
    const QString rel = WeekNaming::WeekDirectoryForDate(FakeDay) + QLatin1Char('/') +
                        WeekNaming::SelectionFileName(FakeDay.dayOfWeek() - 1);
    QDir().mkpath(QFileInfo(programDir_ + QLatin1Char('/') + rel).absolutePath());
    QFile file(programDir_ + QLatin1Char('/') + rel);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is written with Cp1251Lines rather than as plain text.
    file.write(Cp1251Lines({line_}));
    file.close();
    const QString appDir = PrivateFolder(QStringLiteral("app"));
    launcher_ = appDir + QStringLiteral("/announce.sh");
    {
        QFile script(launcher_);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The launcher appends its working folder and arguments to a file named launched in that
        // working folder, so the log shows both where and with what it was started.
        script.write("#!/bin/sh\necho \"$(pwd) $*\" >> launched\n");
    }
    QFile::setPermissions(launcher_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Settings are written before the program starts; a lead of 0 makes the announcement fall on
    // the programme time itself.
    ResetSettingsFile();
    TSettingsStore settings;
    QVERIFY(settings.WriteInteger(QStringLiteral("dromlet"), QStringLiteral("TimeSlideMin"), 0));
    QVERIFY(settings.WriteFlag(QStringLiteral("dromlet"), QStringLiteral("SoftStart"), true));
    QVERIFY(settings.WriteText(QStringLiteral("dromlet"), QStringLiteral("SoftPath"), launcher_));
    QVERIFY(settings.WriteText(QStringLiteral("dromlet"), QStringLiteral("SoftParam"), QStringLiteral("--from alarm")));

    dromlet_ = std::make_unique<QProcess>();
    QProcessEnvironment faked = programEnvironment();
    // libfaketime is preloaded into the alarm only; the display, tray and sound server keep real
    // time.
    faked.insert(QStringLiteral("LD_PRELOAD"), FakeTimeLibrary());
    faked.insert(QStringLiteral("FAKETIME"), QLatin1String(FakeStart));
    dromlet_->setProcessEnvironment(faked);
    dromlet_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    dromlet_->start(programDir_ + QStringLiteral("/dromlet"), {});
    QVERIFY(dromlet_->waitForStarted(5000));
}

// Stops the alarm before the recorder and sound server it plays into, and both before the tray and
// display.
void TestDromletEndToEnd::cleanupTestCase()
{
    Stop(dromlet_);
    Stop(recorder_);
    Stop(pulse_);
    Stop(trayer_);
    Stop(xvfb_);
}

QProcessEnvironment TestDromletEndToEnd::programEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    // Every call returns the same folder, so two instances started with this environment share
    // their runtime folder and with it the lock of the running one.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), PrivateFolder(QStringLiteral("runtime")));
    // Forces the X platform so the program appears on the virtual display whatever platform the
    // test's own environment names.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + pulseSocket_);
    return env;
}

QString TestDromletEndToEnd::PrivateFolder(const QString &name) const
{
    const QString path = work_.filePath(name);
    QDir().mkpath(path);
    // Owner read, write and execute only, the mode a runtime folder must have.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString TestDromletEndToEnd::XDoTool(const QStringList &args) const
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

void TestDromletEndToEnd::selectedProgrammeIsAnnounced()
{
    QVERIFY(dromlet_->state() == QProcess::Running);
    // The application starts in its own folder with the stored parameters.
    const QString launched = QFileInfo(launcher_).absolutePath() + QStringLiteral("/launched");
    // The launch can take a full minute of waiting in the worst case, because the fake clock must
    // first reach the programme's moment.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(launched).size() > 0, 60000);
    QFile log(launched);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // canonicalPath resolves links in the temporary path, so it matches the folder the shell
    // reports as its working folder.
    QCOMPARE(QString::fromLocal8Bit(log.readAll()).trimmed(),
             QFileInfo(launcher_).canonicalPath() + QStringLiteral(" --from alarm"));

    // The chime reaches the sound server, and the window is up with the programme.
    QByteArray audio;
    // The buffer grows with each poll, so the peak is taken over everything recorded so far; a
    // level above 1000 tells the chime from silence.
    QTRY_VERIFY_WITH_TIMEOUT(Peak(audio += recorder_->readAllStandardOutput()) > 1000, 15000);
    // Without xdotool the window check is left out but the rest of the case still runs.
    if (!Missing("xdotool"))
        QTRY_VERIFY_WITH_TIMEOUT(!XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                           QStringLiteral("--pid"), QString::number(dromlet_->processId()),
                                           QStringLiteral("--name"), QStringLiteral("^Dromlet 2.4$")})
                                      .isEmpty(),
                                 10000);
    // The alarm must still be running after the announcement.
    QCOMPARE(dromlet_->state(), QProcess::Running);
}

void TestDromletEndToEnd::rightClickOnTrayStartsMainProgram()
{
    if (Missing("xdotool"))
        QSKIP("xdotool is not installed");
    QVERIFY(dromlet_->state() == QProcess::Running);
    // A stand-in for the main program that leaves a mark in its working directory.
    const QString mark = programDir_ + QStringLiteral("/started-from-tray");
    {
        QFile stub(programDir_ + QStringLiteral("/skarvel"));
        QVERIFY(stub.open(QIODevice::WriteOnly));
        stub.write("#!/bin/sh\npwd > started-from-tray\n");
    }
    QFile::setPermissions(programDir_ + QStringLiteral("/skarvel"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The tray icon is the program's embedded window that is not its main window.
    auto xdotool = [this](const QStringList &args) { return XDoTool(args); };
    QString icon;
    // Polls up to ten seconds for the tray icon to be embedded, as its window appears only after
    // the tray accepts it.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--classname"),
                                             QStringLiteral("^dromlet$")})
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // Of the windows with the program's class name, any whose title is not the main
            // caption counts as the icon; if several qualify, the last one listed is used.
            for (const QString &id : ids)
                if (xdotool({QStringLiteral("getwindowname"), id}) != QLatin1String("Dromlet 2.4"))
                    icon = id;
            return !icon.isEmpty();
        }(),
        10000);
    // Button 3 is the right button; the pointer is placed five pixels inside the icon's corner.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("5"), QStringLiteral("5"),
             QStringLiteral("click"), QStringLiteral("3")});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(mark).size() > 0, 10000);
    QFile f(mark);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Both sides are canonicalised, so a linked temporary folder still compares equal.
    QCOMPARE(QDir(QString::fromLocal8Bit(f.readAll()).trimmed()).canonicalPath(), QDir(programDir_).canonicalPath());
}

void TestDromletEndToEnd::secondInstanceEndsAtOnce()
{
    QVERIFY(dromlet_->state() == QProcess::Running);
    // Started with the same environment as the running instance, so it meets that instance's lock.
    QProcess second;
    second.setProcessEnvironment(programEnvironment());
    second.start(programDir_ + QStringLiteral("/dromlet"), {});
    // The second copy must end by itself within ten seconds, cleanly, with exit code 0 and nothing
    // printed.
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(second.readAllStandardOutput().isEmpty());
}

void TestDromletEndToEnd::startsInTheTrayWhenAsked()
{
    if (Missing("xdotool"))
        QSKIP("xdotool is not installed");
    // Another user's copy, so the running one's lock does not stop it.
    QProcessEnvironment env = programEnvironment();
    // A separate runtime folder gives this copy its own lock, so it keeps running beside the
    // first.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), PrivateFolder(QStringLiteral("other-runtime")));
    QProcess tray;
    tray.setProcessEnvironment(env);
    tray.start(programDir_ + QStringLiteral("/dromlet"), {QStringLiteral("--minimized")});
    QVERIFY(tray.waitForStarted(5000));
    const QString pid = QString::number(tray.processId());
    // Its tray icon is there, its window is not shown.
    QTRY_VERIFY_WITH_TIMEOUT(!XDoTool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"), pid,
                                       QStringLiteral("--classname"), QStringLiteral("^dromlet$")})
                                  .isEmpty(),
                             10000);
    // No visible window with the exact caption belongs to the tray-started copy.
    QVERIFY(XDoTool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), pid, QStringLiteral("--name"), QStringLiteral("^Dromlet 2.4$")})
                .isEmpty());
    // The same search finds the window of the copy started without the option.
    QVERIFY(!XDoTool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--pid"), QString::number(dromlet_->processId()), QStringLiteral("--name"),
                      QStringLiteral("^Dromlet 2.4$")})
                 .isEmpty());
    tray.terminate();
    QVERIFY(tray.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(TestDromletEndToEnd)
#include "test_dromlet_end_to_end.moc"
