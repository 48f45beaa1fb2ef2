// The alarm program: one instance per user, a small window, a tray icon and
// one timer a minute.
#include "common/SingleInstance.h"
#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "dromlet/TDromletWindow.h"
#include "dromlet/TSelectionAlarm.h"

#include <QApplication>
#include <QLockFile>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char *argv[])
{
    const auto instance = TakeInstanceLock(QStringLiteral("Dromlet24"));
    if (!instance)
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dromlet"));
    QApplication::setQuitOnLastWindowClosed(false);
    const QString programDir = QCoreApplication::applicationDirPath();

    // The autostart entry asks for "--minimized" when the user wants the alarm
    // to start in the tray; without a tray the window is shown all the same.
    const bool minimized = QCoreApplication::arguments().contains(QStringLiteral("--minimized")) &&
                           QSystemTrayIcon::isSystemTrayAvailable();
    TDromletWindow window(programDir);
    if (!minimized)
        window.show();
    window.AddTrayIcon();

    TSettingsStore settings;
    TSelectionAlarm alarm(TClock::Instance(), settings, window, programDir);
    alarm.Start();

    QTimer timer;
    // Whole-second accuracy is plenty for a minute timer and wakes the system less.
    timer.setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(&timer, &QTimer::timeout, &app, [&alarm] { alarm.Tick(); });
    QObject::connect(&window, &TDromletWindow::Closed, &app, [&timer] {
        timer.stop();
        QCoreApplication::quit();
    });
    timer.start(60000);
    return app.exec();
}
