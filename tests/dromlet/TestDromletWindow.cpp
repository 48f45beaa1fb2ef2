// The alarm window under the offscreen platform: caption, flags, the two
// boxes, minimising to the tray and coming back.
#include "dromlet/TDromletWindow.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLayout>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

// The window on a desktop with or without a tray.
class TTrayWindow : public TDromletWindow
{
public:
    // The path handed to the window is one the tests never create.
    explicit TTrayWindow(bool tray) : TDromletWindow(QStringLiteral("/nowhere")), tray_(tray) {}

protected:
    // Answers the window's tray question with the flag given at construction, so each test picks
    // the minimise path itself instead of depending on whether the offscreen platform offers a
    // tray.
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
    void minimisingHidesAndShowBringsBack();
    void withoutTrayMinimisedStaysOnTaskBar();
    void closingReportsTheEnd();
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
    // The window starts at a fixed place, checked without showing it.
    QCOMPARE(w.pos(), QPoint(100, 50));
    for (QTextEdit *box : {w.StartingBox(), w.WaitingBox()}) {
        QVERIFY(box->isReadOnly());
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(box->document()->defaultTextOption().alignment(), Qt::AlignHCenter);
        QVERIFY(!box->accessibleName().isEmpty());
    }
    QVERIFY(w.StartingBox()->toPlainText().isEmpty());
    // Forces the layout to assign geometries now: the window is never shown in this test, so
    // without it both boxes could keep their default geometry and the order check below would
    // prove nothing.
    w.layout()->activate();
    // The starting box must end above the point where the waiting box begins.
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
}

void TestDromletWindow::minimisingHidesAndShowBringsBack()
{
    TTrayWindow w(true);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.showMinimized();
    // Hiding follows the minimise state change through the event loop, so the check is polled for
    // up to five seconds rather than made at once.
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
    // Gives any queued hide a chance to run, so a window that vanishes a moment after minimising
    // fails the visibility check below.
    QCoreApplication::processEvents();
    QVERIFY(w.isVisible());
}

void TestDromletWindow::closingReportsTheEnd()
{
    TDromletWindow w(QStringLiteral("/nowhere"));
    w.show();
    QSignalSpy closed(&w, &TDromletWindow::Closed);
    // The spy is attached before closing, and closing the shown window must emit Closed exactly
    // once.
    w.close();
    QCOMPARE(closed.count(), 1);
}

void TestDromletWindow::iconsAreBuiltIn()
{
    // The three icons come from compiled-in resources; a null 32 by 32 pixmap means one is missing
    // or cannot be drawn, and its resource name is printed with the failure.
    for (const char *name : {":/icons/skarvel.svg", ":/icons/dromlet.svg", ":/icons/alarm-clock.svg"}) {
        const QIcon icon{QLatin1String(name)};
        QVERIFY2(!icon.pixmap(32, 32).isNull(), name);
    }
    TDromletWindow w(QStringLiteral("/nowhere"));
    QVERIFY(!w.windowIcon().isNull());
}

int main(int argc, char *argv[])
{
    // Set before QApplication is built, because the platform plugin is chosen while it is
    // constructed; offscreen lets the window tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestDromletWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestDromletWindow.moc"
