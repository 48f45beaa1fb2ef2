// The yardstick of the start-up benchmark: an empty main window of the same
// size, started and painted once.
#include "bench/FirstPaint.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(660, 487);
    new TExitAtFirstPaint(window);
    window.show();
    return app.exec();
}
