// The alarm program: one instance per user, a small window, a tray icon and
// one timer a minute.
#include "common/Messages.h"
#include "common/ProductHome.h"
#include "common/ProgramFolders.h"
#include "common/SettingsKeys.h"
#include "common/SingleInstance.h"
#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "dromlet/TDromletWindow.h"
#include "dromlet/TSelectionAlarm.h"

#include <QApplication>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char *argv[])
{
    const auto instance = TakeInstanceLock(QStringLiteral("Dromlet24"));
    if (!instance)
        return 0;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dromlet"));
    QApplication::setApplicationVersion(ProductHome::Version());
    QApplication::setDesktopFileName(QStringLiteral("dromlet"));
    QApplication::setQuitOnLastWindowClosed(false);

    // The same data folder as the main program's, by the same rule: beside the
    // executable in a portable folder, the user's data folder when installed.
    TSettingsStore settings;
    Messages::SetRussian(settings.ReadText(SettingsKeys::Lang) == QLatin1String("rus"));
    const QString programDir = QCoreApplication::applicationDirPath();
    const ProgramFolders::TLayout folders = ProgramFolders::Resolve(programDir, programDir);
    QString error;
    if (!ProgramFolders::Prepare(folders, &error)) {
        QMessageBox::critical(nullptr, TDromletWindow::Caption, error);
        return 1;
    }
    ProgramFolders::SetCurrent(folders);

    // The autostart entry asks for "--minimized" when the user wants the alarm
    // to start in the tray; without a tray the window is shown all the same.
    const bool minimized = QCoreApplication::arguments().contains(QStringLiteral("--minimized")) &&
                           QSystemTrayIcon::isSystemTrayAvailable();
    TDromletWindow window(folders.programs, folders.modules);
    if (!minimized)
        window.show();
    window.AddTrayIcon();

    TSelectionAlarm alarm(TClock::Instance(), settings, window, folders.data, folders.shipped);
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
