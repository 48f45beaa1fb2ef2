// The real alarm program on a virtual display with a tray and a silent sound
// server: a programme selected for a few minutes ahead is announced with the
// chime and the starting text. The program runs with a quick clock (a minute
// lasts half a second), so the test waits seconds, not minutes.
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

bool Missing(const char *tool)
{
    return QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty();
}

// Largest sample of 16-bit little-endian audio.
int Peak(const QByteArray &raw)
{
    int peak = 0;
    for (int i = 0; i + 1 < raw.size(); i += 2) {
        const int v = qint16(quint8(raw[i]) | (quint8(raw[i + 1]) << 8));
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}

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
    QProcessEnvironment programEnvironment() const;
    // A folder only the user may enter, as a runtime folder must be.
    QString PrivateFolder(const QString &name) const;
    QString XDoTool(const QStringList &args) const;

    QTemporaryDir work_;
    QString display_;
    QString pulseSocket_;
    QString programDir_;
    QString line_;
    std::unique_ptr<QProcess> xvfb_, trayer_, pulse_, recorder_, dromlet_;
};

void TestDromletEndToEnd::initTestCase()
{
    for (const char *tool : {"Xvfb", "trayer", "pulseaudio", "parecord"})
        if (Missing(tool))
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    const QString built = qEnvironmentVariable("SKARVEL_TEST_PROGRAM_DIR");
    for (const char *file : {"dromlet", "dromlet_sound.so", "begin.wav"})
        QVERIFY2(QFile::exists(built + QLatin1Char('/') + QLatin1String(file)), file);
    QVERIFY(work_.isValid());

    // A program directory of its own: the alarm reads the week folders beside itself.
    programDir_ = work_.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(programDir_));
    for (const char *file : {"dromlet", "dromlet_sound.so", "begin.wav"}) {
        const QString to = programDir_ + QLatin1Char('/') + QLatin1String(file);
        QVERIFY(QFile::copy(built + QLatin1Char('/') + QLatin1String(file), to));
        QFile::setPermissions(to, QFile::permissions(built + QLatin1Char('/') + QLatin1String(file)));
    }

    xvfb_ = std::make_unique<QProcess>();
    xvfb_->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp")});
    if (!xvfb_->waitForStarted(5000))
        QSKIP("Xvfb does not start here");
    QTRY_VERIFY_WITH_TIMEOUT(xvfb_->canReadLine() || xvfb_->state() == QProcess::NotRunning, 10000);
    if (!xvfb_->canReadLine())
        QSKIP("Xvfb gave no display");
    display_ = QLatin1Char(':') + QString::fromLatin1(xvfb_->readLine()).trimmed();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    trayer_ = std::make_unique<QProcess>();
    trayer_->setProcessEnvironment(env);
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
    penv.remove(QStringLiteral("DISPLAY"));
    pulse_ = std::make_unique<QProcess>();
    pulse_->setProcessEnvironment(penv);
    pulse_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pulse_->start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                   QStringLiteral("--disable-shm=yes"), QStringLiteral("--use-pid-file=no"),
                   QStringLiteral("--log-level=error"), QStringLiteral("-L"),
                   QStringLiteral("module-native-protocol-unix socket=%1 auth-anonymous=1").arg(pulseSocket_),
                   QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=alarm")});
    if (!pulse_->waitForStarted(5000))
        QSKIP("pulseaudio does not start here");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pulseSocket_) || pulse_->state() == QProcess::NotRunning, 10000);
    if (!QFile::exists(pulseSocket_))
        QSKIP("pulseaudio gave no socket");

    recorder_ = std::make_unique<QProcess>();
    QProcessEnvironment renv = QProcessEnvironment::systemEnvironment();
    renv.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + pulseSocket_);
    recorder_->setProcessEnvironment(renv);
    recorder_->start(QStringLiteral("parecord"),
                     {QStringLiteral("--device=alarm.monitor"), QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                      QStringLiteral("--channels=1"), QStringLiteral("--rate=22050")});
    QVERIFY(recorder_->waitForStarted(5000));

    // The alarm under test runs for all the cases below, started with today's
    // selection holding one programme three quick minutes ahead and a lead of 0.
    // A start this close to midnight would cross the day.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime programme = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())).addSecs(180);
    if (programme.date() != now.date())
        QSKIP("too close to midnight");
    line_ = programme.time().toString(QStringLiteral("HH")) + TSelectionAlarm::LocaleTimeSeparator() +
            programme.time().toString(QStringLiteral("mm")) + QStringLiteral(" Тест - Канал 1");
    const QString rel = WeekNaming::WeekDirectoryForDate(now.date()) + QLatin1Char('/') +
                        WeekNaming::SelectionFileName(now.date().dayOfWeek() - 1);
    QDir().mkpath(QFileInfo(programDir_ + QLatin1Char('/') + rel).absolutePath());
    QFile file(programDir_ + QLatin1Char('/') + rel);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Cp1251Lines({line_}));
    file.close();

    ResetSettingsFile();
    TSettingsStore settings;
    QVERIFY(settings.WriteInteger(QStringLiteral("dromlet"), QStringLiteral("TimeSlideMin"), 0));

    dromlet_ = std::make_unique<QProcess>();
    dromlet_->setProcessEnvironment(programEnvironment());
    dromlet_->setProcessChannelMode(QProcess::SeparateChannels);
    dromlet_->start(programDir_ + QStringLiteral("/dromlet"), {});
    QVERIFY(dromlet_->waitForStarted(5000));
}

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
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), PrivateFolder(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + pulseSocket_);
    env.insert(QStringLiteral("DROMLET_TEST_MINUTE_MS"), QStringLiteral("500"));
    return env;
}

QString TestDromletEndToEnd::PrivateFolder(const QString &name) const
{
    const QString path = work_.filePath(name);
    QDir().mkpath(path);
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
    QString out;
    const QString starting = QStringLiteral("start:Начинается: ") + line_;
    QTRY_VERIFY_WITH_TIMEOUT((out += QString::fromUtf8(dromlet_->readAllStandardOutput())).contains(starting), 30000);
    QVERIFY2(out.contains(QStringLiteral("play:") + programDir_ + QStringLiteral("/begin.wav")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("wait:Ждем передачу: ") + line_), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("wait:Больше на сегодня отобранных нет")), qPrintable(out));
    QCOMPARE(out.count(QStringLiteral("start:")), 1);

    // The chime reaches the sound server.
    QByteArray audio;
    QTRY_VERIFY_WITH_TIMEOUT(Peak(audio += recorder_->readAllStandardOutput()) > 1000, 15000);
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
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--classname"),
                                             QStringLiteral("^dromlet$")})
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString &id : ids)
                if (xdotool({QStringLiteral("getwindowname"), id}) != QLatin1String("Dromlet 2.4"))
                    icon = id;
            return !icon.isEmpty();
        }(),
        10000);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("5"), QStringLiteral("5"),
             QStringLiteral("click"), QStringLiteral("3")});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(mark).size() > 0, 10000);
    QFile f(mark);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QDir(QString::fromLocal8Bit(f.readAll()).trimmed()).canonicalPath(), QDir(programDir_).canonicalPath());
}

void TestDromletEndToEnd::secondInstanceEndsAtOnce()
{
    QVERIFY(dromlet_->state() == QProcess::Running);
    QProcess second;
    second.setProcessEnvironment(programEnvironment());
    second.start(programDir_ + QStringLiteral("/dromlet"), {});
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
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), PrivateFolder(QStringLiteral("other-runtime")));
    QProcess tray;
    tray.setProcessEnvironment(env);
    tray.start(programDir_ + QStringLiteral("/dromlet"), {QStringLiteral("--minimized")});
    QVERIFY(tray.waitForStarted(5000));
    QString out;
    QTRY_VERIFY_WITH_TIMEOUT((out += QString::fromUtf8(tray.readAllStandardOutput())).contains(QStringLiteral("wait:")),
                             10000);
    const QString pid = QString::number(tray.processId());
    // Its tray icon is there, its window is not shown.
    QTRY_VERIFY_WITH_TIMEOUT(!XDoTool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"), pid,
                                       QStringLiteral("--classname"), QStringLiteral("^dromlet$")})
                                  .isEmpty(),
                             10000);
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
