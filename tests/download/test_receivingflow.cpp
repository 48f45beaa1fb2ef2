// What the receiving panel tells and offers around its two steps: after a
// failure, on a cancel, while connecting, when it is left and entered again,
// and to a screen reader.
#include "skarvel/net/THttpSession.h"
#include "skarvel/widgets/TDialogs.h"
#include "common/TTextTable.h"
#include "tests/support/TestServers.h"
#include "tests/download/ReceivingRig.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTcpSocket>
#include <QToolButton>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listener on 127.0.0.1 whose queue of waiting connections is full, so a
// new connection is never made (the system drops its first packet, again and again).
class THungListener
{
public:
    // Binding with a zeroed port lets the system pick a free one, and listen(fd_, 0) leaves the
    // smallest queue; since accept is never called, the fillers take up that queue.
    THungListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        // On any failure port_ stays 0, so Hangs() reports false and the test that needs this
        // listener skips.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd_, 0) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &length) != 0)
            return;
        port_ = ntohs(a.sin_port);
        // The fillers are members, so their connections stay in the queue for as long as the
        // listener lives.
        for (QTcpSocket &filler : fillers_) {
            filler.connectToHost(QHostAddress::LocalHost, port_);
            filler.waitForConnected(300);
        }
        // If the probe still has no connection after 500 ms, the queue is full and later
        // connection attempts hang as well.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port_);
        hangs_ = !probe.waitForConnected(500);
    }
    ~THungListener()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    quint16 Port() const { return port_; }
    // True only when setup succeeded and the probe could not connect.
    bool Hangs() const { return port_ != 0 && hangs_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    bool hangs_ = false;
    // Two connections, each waited on for up to 300 ms, to fill the queue.
    QTcpSocket fillers_[2];
};

bool HasCyrillic(const QString &text)
{
    // Matches any character in the Unicode Cyrillic block U+0400 to U+04FF.
    return text.contains(QRegularExpression(QStringLiteral("[\\x{0400}-\\x{04FF}]")));
}

QString AccessibleName(QWidget *w)
{
    // Gives an empty string for a widget without an accessible interface.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

class TestReceivingFlow : public QObject
{
    Q_OBJECT

private slots:
    void failedCheckOffersTheCheckAgain_data();
    void failedCheckOffersTheCheckAgain();
    void abortWhileConnectingIsACancel();
    void onlyTheButtonInForceIsVisible();
    void markAllAndNone();
    void statusReachesScreenReaders_data();
    void statusReachesScreenReaders();
    void listingsAddressGroupSpeaksTheLanguage();
};

void TestReceivingFlow::failedCheckOffersTheCheckAgain_data()
{
    // kind picks the failure and boxStart the start the box must have; the time-out row expects
    // the literal text "Time-out".
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("boxStart");
    QTest::newRow("connection refused") << "refused" << TTextTable::Entry(75);
    QTest::newRow("error status") << "404" << TTextTable::Entry(60);
    QTest::newRow("time-out") << "stall" << "Time-out";
}

void TestReceivingFlow::failedCheckOffersTheCheckAgain()
{
    QFETCH(QString, kind);
    QFETCH(QString, boxStart);
    TScriptedServer server;
    TScriptedServer::TReply stall;
    stall.stall = true;
    // The stalled reply is queued for the refused row too, but that row never reaches the server,
    // since it uses a port nothing listens on.
    if (kind == QLatin1String("404"))
        server.Queue(TScriptedServer::Reply(404, "no such file"));
    else
        server.Queue(stall);
    // An earlier check left a pending week behind.
    TReceivingRig w({{QStringLiteral("Lang"), QStringLiteral("eng")},
                      {QStringLiteral("new"), QStringLiteral("1")},
                      {QStringLiteral("newdate"), QStringLiteral("07.12.2026")}});
    TSkarvelForm *f = w.Form();
    // The same setting is set to 60 in abortWhileConnectingIsACancel so the wait outlasts the
    // test; the small value here lets the stalled reply end the check soon.
    f->Panel4->ListingsUrlGroup->RxSpinEdit11->setValue(1);
    const QString base = kind == QLatin1String("refused") ? QStringLiteral("http://127.0.0.1:%1/tv/").arg(FreeLocalPort())
                                                          : server.Url(QStringLiteral("/tv/"));
    w.EnterReceivingPanel(base);
    f->Panel6->FlatSpeedButton19->click();

    // One box, naming the address that failed and where it is set.
    QCOMPARE(TDialogs::Shown().size(), 1);
    const QString box = TDialogs::Shown().first();
    // The first request of the check is datas.dat under the base address, so every failure names
    // that address.
    const QString url = base + QStringLiteral("datas.dat");
    // Both the failing address and the "Options" panel must be named, so the user knows what
    // failed and where to set it.
    QVERIFY2(box.startsWith(boxStart) && box.contains(url) && box.contains(QStringLiteral("\"Options\" panel")),
             qPrintable(box));
    // The message area says what failed, and the check is offered again.
    const QString memo = f->Panel6->FlatMemo1->toPlainText();
    QVERIFY2(memo.startsWith(QLatin1String("The check failed: ")) && memo.contains(url), qPrintable(memo));
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
    QCOMPARE(f->Panel6->CheckListBox2->count(), 0);

    // A download pressed anyway receives nothing and claims nothing.
    TDialogs::ClearShown();
    f->Panel6->FlatSpeedButton20->click();
    QCOMPARE(TDialogs::Shown(), QStringList());
    QCOMPARE(f->Panel6->FlatMemo1->toPlainText(), QStringLiteral("No channel is marked: nothing was received."));
    QCOMPARE(w.Dir().Read("dats.dat"), QByteArray());
    // The "unset" default shows that lastdate was never written.
    QCOMPARE(w.Value("lastdate", "unset"), QStringLiteral("unset"));
    QCOMPARE(f->FlatComboBox1->count(), 0);
    // The pending week 07.12.2026 gets no directory.
    QVERIFY(!QFile::exists("07122026"));
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
}

void TestReceivingFlow::abortWhileConnectingIsACancel()
{
    THungListener hung;
    // Without a hanging listener the attempt would succeed or be refused, and there would be
    // nothing to cancel while connecting.
    if (!hung.Hangs())
        QSKIP("this system completes connections to a full listener; no way to hold a connection attempt open");
    TReceivingRig w({{QStringLiteral("Lang"), QStringLiteral("eng")}});
    TSkarvelForm *f = w.Form();
    // Long enough that only the abort button ends the wait.
    f->Panel4->ListingsUrlGroup->RxSpinEdit11->setValue(60);
    // The port of the full listener, so the connection attempt never completes.
    w.EnterReceivingPanel(QStringLiteral("http://127.0.0.1:%1/tv/").arg(hung.Port()));
    bool connected = false;
    connect(&f->Transfer(), &TTransferSession::Connected, this, [&] { connected = true; });
    QStringList buttonsWhileConnecting;
    // click() returns only after the check ends, so this timer can fire only because the check
    // runs the event loop while it waits.
    QTimer press;
    press.setInterval(20);
    connect(&press, &QTimer::timeout, this, [&] {
        THttpSession *session = f->Transfer().HttpSession();
        // Fires once the session is busy and the abort button shows; the timer is stopped before
        // the click so the abort is pressed only once.
        if (session && session->IsBusy() && f->Panel6->FlatSpeedButton27->isVisible()) {
            buttonsWhileConnecting = w.VisibleButtons();
            press.stop();
            f->Panel6->FlatSpeedButton27->click();
        }
    });
    press.start();
    f->Panel6->FlatSpeedButton19->click();

    // Connected never fired, so the cancel came while still connecting.
    QVERIFY(!connected);
    QCOMPARE(buttonsWhileConnecting, QStringList{"FlatSpeedButton27"});
    // The user's own cancel is no error.
    QCOMPARE(TDialogs::Shown(), QStringList());
    QCOMPARE(f->Panel6->FlatMemo1->toPlainText(), QStringLiteral("Cancelled by the user."));
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
    QVERIFY(f->FlatSpeedButton11->isEnabled());
}

void TestReceivingFlow::onlyTheButtonInForceIsVisible()
{
    TScriptedServer server;
    // One reply per request, taken in queue order; the last is the body of the one channel
    // downloaded.
    server.Queue(TScriptedServer::Reply(200, "14.12.2026\r\n"));
    server.Queue(TScriptedServer::Reply(200, "14.12.2026"));
    server.Queue(TScriptedServer::Reply(200, "A:a.txt:B:b.txt"));
    server.Queue(TScriptedServer::Reply(200, "listing A"));
    TReceivingRig w({{QStringLiteral("Lang"), QStringLiteral("eng")}});
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(server.Url(QStringLiteral("/tv/")));
    TChooserAnswer chooser;
    TDialogs::QueueAnswer(true);
    f->Panel6->FlatSpeedButton19->click();
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton20"});

    // Away and back: the download is still the one button there.
    f->FlatSpeedButton11->click();
    f->FlatSpeedButton12->click();
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton20"});
    QVERIFY(!f->Panel6->FlatSpeedButton19->isVisible() && f->Panel6->FlatSpeedButton20->isVisible());

    // After a good download the check is usable at once, and stays the one button.
    w.Mark({0});
    f->Panel6->FlatSpeedButton20->click();
    QCOMPARE(f->Panel6->FlatMemo1->toPlainText(), TTextTable::Entry(68));
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
    // Leaving by FlatSpeedButton13 instead must not bring back the download button either.
    f->FlatSpeedButton13->click();
    f->FlatSpeedButton12->click();
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
}

void TestReceivingFlow::markAllAndNone()
{
    TScriptedServer server;
    server.Queue(TScriptedServer::Reply(200, "14.12.2026\r\n"));
    server.Queue(TScriptedServer::Reply(200, "14.12.2026"));
    server.Queue(TScriptedServer::Reply(200, "A:a.txt:B:b.txt:C:c.txt"));
    TReceivingRig w({{QStringLiteral("Lang"), QStringLiteral("eng")}});
    TSkarvelForm *f = w.Form();
    auto *all = f->Panel6->findChild<QCheckBox *>(QStringLiteral("CheckBoxMarkAll"));
    QVERIFY(all);
    // The mark-all box stays disabled until the check fills the list.
    QVERIFY(!all->isEnabled());
    w.EnterReceivingPanel(server.Url(QStringLiteral("/tv/")));
    TChooserAnswer chooser;
    TDialogs::QueueAnswer(true);
    f->Panel6->FlatSpeedButton19->click();
    QCOMPARE(w.Marks(), (QList<bool>{false, false, false}));

    // Reached by the keyboard alone: Tab from the channel list, then Space.
    QVERIFY(all->isEnabled() && (all->focusPolicy() & Qt::TabFocus));
    // Keys go to the focus widget only if the window is active, so QTRY_VERIFY waits for the focus
    // to arrive.
    f->activateWindow();
    f->Panel6->CheckListBox2->setFocus();
    QTRY_VERIFY(f->Panel6->CheckListBox2->hasFocus());
    // At most ten Tab presses from the list; failing to reach the box within them fails the next
    // check.
    for (int i = 0; i < 10 && !all->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(all->hasFocus());
    QTest::keyClick(all, Qt::Key_Space);
    QCOMPARE(w.Marks(), (QList<bool>{true, true, true}));
    QVERIFY(all->isChecked());
    // One channel cleared by hand: no longer all.
    f->Panel6->CheckListBox2->item(1)->setCheckState(Qt::Unchecked);
    QVERIFY(!all->isChecked());
    QTest::keyClick(all, Qt::Key_Space);
    QCOMPARE(w.Marks(), (QList<bool>{true, true, true}));
    QTest::keyClick(all, Qt::Key_Space);
    QCOMPARE(w.Marks(), (QList<bool>{false, false, false}));
}

void TestReceivingFlow::statusReachesScreenReaders_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("name");   // Panel7's name in front of its text
    QTest::newRow("English") << "eng" << "Connection state";
    QTest::newRow("Russian") << "rus" << "Состояние связи";
}

void TestReceivingFlow::statusReachesScreenReaders()
{
    QFETCH(QString, lang);
    QFETCH(QString, name);
    TScriptedServer server;
    server.Queue(TScriptedServer::Reply(200, "x"));
    TReceivingRig w({{QStringLiteral("Lang"), lang}});
    TSkarvelForm *f = w.Form();
    // The label whose text the test samples and whose accessible name it reads.
    QLabel *panel7 = f->Panel6->Panel7;

    // Sampled after the window's own handlers, at every state of one transfer and at its end.
    QString error;
    // The session is opened by hand so the sampler can connect to it before the request.
    QVERIFY(f->Transfer().OpenSession(&error));
    QStringList shown, published;
    // Records the label's text and its accessible name, skipping a text equal to the last one
    // recorded.
    auto sample = [&] {
        if (!shown.isEmpty() && shown.last() == panel7->text())
            return;
        shown << panel7->text();
        published << AccessibleName(panel7);
    };
    // Connected after the window's own handlers, so Qt calls the sampler last and it sees each
    // text as the window set it.
    for (auto signal : {&THttpSession::HostResolved, &THttpSession::Connected, &THttpSession::PacketRecvd,
                        &THttpSession::Success, &THttpSession::Disconnected})
        connect(f->Transfer().HttpSession(), signal, this, sample);
    // Get returns after the transfer, and the final sample after CloseSession catches the end
    // state.
    QVERIFY2(f->Transfer().HttpSession()->Get(server.Url(QStringLiteral("/x")), &error), qPrintable(error));
    f->Transfer().CloseSession();
    sample();

    // A burst of states may reach the screen coalesced; each one shown is heard.
    QVERIFY2(shown.size() >= 2, qPrintable(shown.join(QLatin1String(" | "))));
    QStringList expected;
    for (const QString &text : shown)
        expected << name + QStringLiteral(": ") + text;
    // The accessible name must be the row's name, a colon and the shown text, for each state
    // sampled.
    QCOMPARE(published, expected);
    // TextOf(72) is the text the label must show at the end of the transfer.
    QCOMPARE(shown.last(), TextOf(72));

    // Every accessible name of the panel speaks the interface language.
    const QList<QWidget *> widgets = f->Panel6->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        const QString accessible = AccessibleName(widget);
        // In English no accessible name in the panel may contain Cyrillic.
        if (lang == QLatin1String("eng"))
            QVERIFY2(!HasCyrillic(accessible), qPrintable(widget->objectName() + QLatin1String(": ") + accessible));
    }
    // In Russian the memo, the channel list and the mark-all box must each have a Cyrillic name,
    // and a missing mark-all box fails.
    if (lang == QLatin1String("rus"))
        for (QWidget *widget : {static_cast<QWidget *>(f->Panel6->FlatMemo1), static_cast<QWidget *>(f->Panel6->CheckListBox2),
                                static_cast<QWidget *>(f->Panel6->findChild<QCheckBox *>(QStringLiteral("CheckBoxMarkAll")))})
            QVERIFY2(widget && HasCyrillic(AccessibleName(widget)), qPrintable(AccessibleName(widget)));
}

void TestReceivingFlow::listingsAddressGroupSpeaksTheLanguage()
{
    // Where a failed check sends the user must read in the user's language.
    TReceivingRig w({{QStringLiteral("Lang"), QStringLiteral("eng")}});
    TSkarvelForm *f = w.Form();
    // Only the group's title and the address field's accessible name are checked, both in English.
    f->FlatSpeedButton13->click();
    QCOMPARE(f->Panel4->ListingsUrlGroup->title(), QStringLiteral("Listings server"));
    QCOMPARE(AccessibleName(f->Panel4->ListingsUrlGroup->ListingsUrlEdit), QStringLiteral("Listings server address"));
}

QTEST_MAIN(TestReceivingFlow)
#include "test_receivingflow.moc"
