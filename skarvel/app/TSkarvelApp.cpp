#include "skarvel/app/TSkarvelApp.h"

#include "skarvel/app/GuideCommand.h"
#include "skarvel/app/TSkarvelForm.h"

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
    // The guide address commands (--add-guide, --refresh) run without a window.
    if (GuideCommand::Requested(argc, argv))
        return GuideCommand::Run(argc, argv);

    // Taken before anything else exists, so a second start ends without a
    // window and without writing anything. Held until the process ends.
    const auto instance = TakeInstanceLock(QStringLiteral("Skarvel24"));
    if (!instance)
        return 0;

    // Qt::AA_ShareOpenGLContexts is left unset on purpose, although WebEngine
    // asks for it: it makes the application open an OpenGL context at start,
    // which cost more than the rest of the start together. The page area
    // opens the shared context itself, just before it loads the browser.
    QApplication app(argc, argv);
    SetUpSkarvelApplication();

    TSkarvelForm form;
    form.show();
    return app.exec();
}
