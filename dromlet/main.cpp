// The alarm program: one instance per user, a small window, a tray icon and
// one timer a minute.
#include "common/SingleInstance.h"
#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "dromlet/TDromletWindow.h"
#include "dromlet/TSelectionAlarm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <QTextStream>
#include <QTimer>

namespace {

// For the end-to-end test only: DROMLET_TEST_MINUTE_MS=n makes a minute last n
// milliseconds, for the timer and for the clock alike.
class TQuickClock : public TClock
{
public:
    explicit TQuickClock(int minuteMs) : start_(QDateTime::currentDateTime()), factor_(60000.0 / minuteMs)
    {
        elapsed_.start();
    }
    QDateTime Now() const override { return start_.addMSecs(qint64(double(elapsed_.elapsed()) * factor_)); }

private:
    QDateTime start_;
    QElapsedTimer elapsed_;
    double factor_;
};

// Also for the end-to-end test: every output is echoed on standard output.
class TEchoedOutputs : public TAlarmOutputs
{
public:
    explicit TEchoedOutputs(TAlarmOutputs &target) : target_(target) {}

    void SetStartingText(const QString &text) override
    {
        echo("start", text);
        target_.SetStartingText(text);
    }
    void SetWaitingText(const QString &text) override
    {
        echo("wait", text);
        target_.SetWaitingText(text);
    }
    void ShowWindow() override
    {
        echo("show", QString());
        target_.ShowWindow();
    }
    void PlaySound(const QString &path) override
    {
        echo("play", path);
        target_.PlaySound(path);
    }
    void Beep() override
    {
        echo("beep", QString());
        target_.Beep();
    }
    void Launch(const QString &path, const QString &parameters, const QString &dir) override
    {
        echo("launch", path);
        target_.Launch(path, parameters, dir);
    }

private:
    static void echo(const char *what, const QString &text)
    {
        QTextStream(stdout) << what << ':' << QString(text).replace(QLatin1String("\r\n"), QLatin1String(" "))
                            << Qt::endl;
    }
    TAlarmOutputs &target_;
};

} // namespace

int main(int argc, char *argv[])
{
    const auto instance = TakeInstanceLock(QStringLiteral("Dromlet24"));
    if (!instance)
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dromlet"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QString programDir = QCoreApplication::applicationDirPath();

    bool quick = false;
    const int testMinute = qEnvironmentVariableIntValue("DROMLET_TEST_MINUTE_MS", &quick);
    const bool testMode = quick && testMinute > 0 && testMinute < 60000;
    const int minuteMs = testMode ? testMinute : 60000;
    TQuickClock quickClock(minuteMs);
    const TClock &clock = testMode ? quickClock : TClock::Instance();

    // The autostart entry asks for "--minimized" when the user wants the alarm
    // to start in the tray; without a tray the window is shown all the same.
    const bool minimized = QCoreApplication::arguments().contains(QStringLiteral("--minimized")) &&
                           QSystemTrayIcon::isSystemTrayAvailable();
    TDromletWindow window(programDir);
    if (!minimized)
        window.show();
    window.AddTrayIcon();

    TEchoedOutputs echoed(window);
    TAlarmOutputs &outputs = testMode ? static_cast<TAlarmOutputs &>(echoed) : window;
    TSettingsStore settings;
    TSelectionAlarm alarm(clock, settings, outputs, programDir);
    alarm.Start();

    QTimer timer;
    // Whole-second accuracy is plenty for a minute timer and wakes the system less.
    timer.setTimerType(testMode ? Qt::PreciseTimer : Qt::VeryCoarseTimer);
    QObject::connect(&timer, &QTimer::timeout, &app, [&alarm] { alarm.Tick(); });
    QObject::connect(&window, &TDromletWindow::Closed, &app, [&timer] {
        timer.stop();
        QCoreApplication::quit();
    });
    timer.start(minuteMs);
    return app.exec();
}
