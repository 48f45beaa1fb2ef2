// The program's start as the user sees it, up to the first paint of its main
// window, on whatever program directory it is started in.
#include "bench/FirstPaint.h"
#include "skarvel/app/TSkarvelApp.h"
#include "skarvel/app/TSkarvelForm.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    const auto instance = TakeInstanceLock(QStringLiteral("Skarvel24"));
    if (!instance)
        return 1;
    QApplication app(argc, argv);
    SetUpSkarvelApplication();
    TSkarvelForm form;
    new TExitAtFirstPaint(form);
    form.show();
    return app.exec();
}
