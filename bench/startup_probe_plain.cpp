// A second yardstick: a main window of the same size with what every window
// of its kind pays before its first paint and the empty one does not - a menu
// bar and a line of text (the font database, the accessibility bus).
#include "bench/FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(660, 487);
    window.menuBar()->addAction(QStringLiteral("Выход"));
    window.setCentralWidget(new QLabel(QStringLiteral("Сейчас:")));
    new TExitAtFirstPaint(window);
    window.show();
    return app.exec();
}
