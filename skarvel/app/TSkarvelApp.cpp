#include "skarvel/app/TSkarvelApp.h"

#include "skarvel/app/TSkarvelForm.h"
#include "skarvel/net/TInstanceBeacon.h"

#include <QApplication>

void SetUpSkarvelApplication()
{
    QApplication::setApplicationName(QStringLiteral("skarvel"));
    // The task bar shows the window caption on Linux desktops; a display name
    // would be appended to it, so the application title stays a version tag.
    QApplication::setApplicationVersion(QStringLiteral("2.51"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/skarvel.svg")));
}

int RunSkarvel(int argc, char *argv[])
{
    // Taken before anything else exists, so a second start ends without a
    // window and without writing anything. Held until the process ends.
    const QString instanceName = QStringLiteral("Skarvel24");
    const auto instance = TakeInstanceLock(instanceName);
    if (!instance) {
        // The running window is asked to come forward; this start still ends
        // silently, whether it answers or not.
        QCoreApplication app(argc, argv);
        TInstanceBeacon::AskToShow(instanceName);
        return 0;
    }

    // Qt::AA_ShareOpenGLContexts is left unset on purpose, although WebEngine
    // asks for it: it makes the application open an OpenGL context at start,
    // which cost more than the rest of the start together. The page area
    // opens the shared context itself, just before it loads the browser.
    QApplication app(argc, argv);
    SetUpSkarvelApplication();

    TSkarvelForm form;
    TInstanceBeacon beacon;
    QObject::connect(&beacon, &TInstanceBeacon::ShowRequested, &form, [&form] {
        form.setWindowState(form.windowState() & ~Qt::WindowMinimized);
        form.show();
        form.raise();
        form.activateWindow();
    });
    beacon.Listen(instanceName);
    form.show();
    return app.exec();
}
