// The alarm window under the offscreen platform: caption, flags, the two
// boxes, minimising to the tray and coming back.
#include "dromlet/TDromletWindow.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLayout>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTextEdit>
#include <QtTest>

// The window on a desktop with or without a tray.
class TTrayWindow : public TDromletWindow
{
public:
    // The path handed to the window is one the tests never create.
    explicit TTrayWindow(bool tray) : TDromletWindow(QStringLiteral("/nowhere")), tray_(tray) {}

protected:
    // Answers the window's tray question with the flag given at construction, so the test, not the
    // offscreen platform, decides which minimise path runs.
    bool CanHideToTray() const override { return tray_; }

private:
    bool tray_;
};

class TestDromletWindow : public QObject
{
    Q_OBJECT

private slots:
    void windowShape();
    void textsAreShownWhole();
    void trayTooltipSaysWhatIsNext();
    void minimisingHidesAndShowBringsBack();
    void withoutTrayMinimisedStaysOnTaskBar();
    void closingReportsTheEnd();
    void iconsAreBuiltIn_data();
    void iconsAreBuiltIn();
};

void TestDromletWindow::windowShape()
{
    TDromletWindow w(QStringLiteral("/nowhere"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Dromlet 2.4"));
    const Qt::WindowFlags f = w.windowFlags();
    QVERIFY(f.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(f.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!f.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(w.pos(), QPoint(100, 50));
    for (QTextEdit *box : {w.StartingBox(), w.WaitingBox()}) {
        QVERIFY(box->isReadOnly());
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(box->document()->defaultTextOption().alignment(), Qt::AlignHCenter);
        QVERIFY(!box->accessibleName().isEmpty());
    }
    QVERIFY(w.StartingBox()->toPlainText().isEmpty());
    // Assigns geometries without showing the window, so the order check below compares laid-out
    // boxes.
    w.layout()->activate();
    QVERIFY(w.StartingBox()->geometry().bottom() < w.WaitingBox()->geometry().top());
}

void TestDromletWindow::textsAreShownWhole()
{
    TDromletWindow w(QStringLiteral("/nowhere"));
    w.SetWaitingText(TSelectionAlarm::StartText());
    QCOMPARE(w.WaitingBox()->toPlainText(),
             QStringLiteral("Инициализация.\nЧерез одну минуту Dromlet начнет работать."));
    w.SetStartingText(QStringLiteral("Начинается: 20:00 Новости - Канал 1"));
    QCOMPARE(w.StartingBox()->toPlainText(), QStringLiteral("Начинается: 20:00 Новости - Канал 1"));

    // At the design size the start text fits its box: nothing to scroll to.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTextEdit *box = w.WaitingBox();
    // Once shown, the box lays its text out again at the viewport's width; waiting until the
    // document width equals it keeps the height check from measuring a layout made for another
    // width.
    QTRY_COMPARE(box->document()->textWidth(), qreal(box->viewport()->width()));
    // On failure, the message prints the document height and the viewport height for comparison.
    QVERIFY2(box->document()->size().height() <= box->viewport()->height(),
             qPrintable(QStringLiteral("%1 > %2").arg(box->document()->size().height()).arg(box->viewport()->height())));
    // With the bar always on, a maximum of 0 is what shows that nothing can be scrolled.
    QCOMPARE(box->verticalScrollBar()->maximum(), 0);
}

// The tray icon's tooltip says what the alarm waits for.
void TestDromletWindow::trayTooltipSaysWhatIsNext()
{
    TDromletWindow w(QStringLiteral("/nowhere"));
    w.SetWaitingText(QStringLiteral("Ждем передачу: 20:00 Новости - Канал 1"));
    // The icon is added after the text is set, so its first tooltip already holds the caption, a
    // line break and the waiting text.
    w.AddTrayIcon();
    QCOMPARE(w.TrayIcon()->toolTip(), QStringLiteral("Dromlet 2.4\nЖдем передачу: 20:00 Новости - Канал 1"));
    // A later waiting text must also reach the icon that already exists.
    w.SetWaitingText(TSelectionAlarm::NothingLeftText());
    QCOMPARE(w.TrayIcon()->toolTip(), QStringLiteral("Dromlet 2.4\nБольше на сегодня отобранных нет"));
}

void TestDromletWindow::minimisingHidesAndShowBringsBack()
{
    TTrayWindow w(true);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 5000);
    w.ShowWindow();
    QVERIFY(w.isVisible());
    QVERIFY(!w.isMinimized());
}

void TestDromletWindow::withoutTrayMinimisedStaysOnTaskBar()
{
    TTrayWindow w(false);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(w.isMinimized(), 5000);
    QCoreApplication::processEvents();
    QVERIFY(w.isVisible());
}

void TestDromletWindow::closingReportsTheEnd()
{
    TDromletWindow w(QStringLiteral("/nowhere"));
    w.show();
    QSignalSpy closed(&w, &TDromletWindow::Closed);
    w.close();
    QCOMPARE(closed.count(), 1);
}

void TestDromletWindow::iconsAreBuiltIn_data()
{
    // Each row names one icon, used both to fetch the built-in version and to draw the matching
    // SVG resource.
    QTest::addColumn<QString>("name");
    QTest::newRow("window") << QStringLiteral("dromlet");
    QTest::newRow("tray") << QStringLiteral("alarm-clock");
}

// The alarm carries its icons as PNG renderings of the shared SVGs: every
// size is there and looks as the SVG drawn at that size.
void TestDromletWindow::iconsAreBuiltIn()
{
    QFETCH(QString, name);
    const QIcon icon = TDromletWindow::BuiltInIcon(name);
    const QIcon svg(QStringLiteral(":/icons/%1.svg").arg(name));
    // Each size must be stored exactly, so the comparison below checks a stored rendering rather
    // than one scaled from another size.
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        // Both images are brought to ARGB32 so pixel() returns values in the same format for both.
        const QImage png = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage drawn = svg.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(png.size(), drawn.size());
        int worst = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb a = png.pixel(x, y), b = drawn.pixel(x, y);
                // Keeps the largest difference of any channel, alpha included, over every pixel: a
                // pixel at red 200 against red 203 makes worst 3 and fails the limit of 2.
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        }
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("%1 px differs by %2").arg(size).arg(worst)));
    }
    // The shared main-program SVG must still be in the resources and drawable.
    QVERIFY(!QIcon(QStringLiteral(":/icons/skarvel.svg")).pixmap(32, 32).isNull());
    TDromletWindow w(QStringLiteral("/nowhere"));
    // The window icon must offer the same set of sizes as the built-in window icon.
    QCOMPARE(w.windowIcon().availableSizes(), TDromletWindow::BuiltInIcon(QStringLiteral("dromlet")).availableSizes());
}

int main(int argc, char *argv[])
{
    // Must be set before QApplication is constructed, as the platform is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestDromletWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_dromlet_window.moc"
