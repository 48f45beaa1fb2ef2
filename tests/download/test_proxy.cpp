// Transfers through tinyproxy with Basic authentication to nginx, from the
// session alone and from the window with the proxy fields of the settings panel.
#include "common/TTextTable.h"
#include "skarvel/net/THttpSession.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/TestServers.h"
#include "tests/download/ReceivingRig.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// The proxy group as the settings panel names its fields.
void SetProxyFields(TSkarvelForm *form, bool use, const QString &host, const QString &port, bool auth,
                    const QString &login, const QString &password)
{
    // Finds the check box with that object name on Panel4, or creates one there under that name,
    // then sets it.
    auto box = [form](const char *name, bool on) {
        auto *b = form->Panel4->findChild<QCheckBox *>(QLatin1String(name));
        if (!b) {
            b = new QCheckBox(form->Panel4);
            b->setObjectName(QLatin1String(name));
        }
        b->setChecked(on);
    };
    // The same for a line edit: found by object name on Panel4 or created there, then its text
    // set.
    auto edit = [form](const char *name, const QString &text) {
        auto *e = form->Panel4->findChild<QLineEdit *>(QLatin1String(name));
        if (!e) {
            e = new QLineEdit(form->Panel4);
            e->setObjectName(QLatin1String(name));
        }
        e->setText(text);
    };
    // How the parameters map to the fields: CheckBox1 turns the proxy on, Edit1 and Edit2 hold
    // host and port, CheckBox2 turns authentication on, Edit3 and Edit4 hold login and password.
    box("CheckBox1", use);
    edit("Edit1", host);
    edit("Edit2", port);
    box("CheckBox2", auth);
    edit("Edit3", login);
    edit("Edit4", password);
}

} // namespace

class TestProxy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sessionThroughProxy_data();
    void sessionThroughProxy();
    void windowThroughProxy();
    void windowWithRefusedCredentials();
    void windowWithPortThatIsNoNumber();

private:
    QTemporaryDir root_;
    TServerWeek week_;
    TNginx nginx_;
    TTinyproxy proxy_;
};

void TestProxy::initTestCase()
{
    // Both external servers are needed; when either binary is not found the test case is skipped
    // rather than failed.
    if (TNginx::Binary().isEmpty())
        QSKIP("nginx is not installed: the proxy tests need it as the listings server (apt-get install nginx)");
    if (TTinyproxy::Binary().isEmpty())
        QSKIP("tinyproxy is not installed: the proxy tests need it (apt-get install tinyproxy-bin)");
    // Writes a served week into the temporary root that nginx then serves; week_ keeps the
    // expected file contents.
    week_ = WriteServerDirectory(root_.path());
    QString error;
    QVERIFY2(nginx_.Start(root_.path(), &error), qPrintable(error));
    QVERIFY2(proxy_.Start(&error), qPrintable(error));
}

void TestProxy::sessionThroughProxy_data()
{
    QTest::addColumn<bool>("auth");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    // The right password gets 200; a wrong one ends with 401 and no credentials at all with 407,
    // the HTTP status for missing proxy authentication.
    QTest::newRow("right credentials") << true << "secret" << 200;
    QTest::newRow("wrong password") << true << "guess" << 401;
    QTest::newRow("no credentials") << false << QString() << 407;
}

void TestProxy::sessionThroughProxy()
{
    QFETCH(bool, auth);
    QFETCH(QString, password);
    QFETCH(int, status);
    THttpSession session;
    TProxyParameters p{true, QStringLiteral("127.0.0.1"), QString::number(proxy_.Port()), auth, QStringLiteral("user"), password};
    QString error;
    QVERIFY(session.OpenSession(30, p, &error));
    // Get succeeds for a refused status too; the status is checked separately from the call's
    // result.
    QVERIFY2(session.Get(nginx_.BaseUrl() + QStringLiteral("14122026/perviy.txt"), &error), qPrintable(error));
    QCOMPARE(session.StatusCode(), status);
    QCOMPARE(session.IsSuccess(), status == 200);
    if (status == 200)
        QCOMPARE(session.Body(), week_.files.at(0).second);
}

void TestProxy::windowThroughProxy()
{
    TReceivingRig w;
    TSkarvelForm *f = w.Form();
    SetProxyFields(f, true, QStringLiteral("127.0.0.1"), QString::number(proxy_.Port()), true, QStringLiteral("user"),
                   QStringLiteral("secret"));
    w.EnterReceivingPanel(nginx_.BaseUrl());
    TChooserAnswer chooser;
    // One queued yes for the question the check asks.
    TDialogs::QueueAnswer(true);
    // FlatSpeedButton19 runs the check, which lists the three channels of the served week.
    f->Panel6->FlatSpeedButton19->click();
    QCOMPARE(w.Items().size(), 3);
    // Only the second channel is marked before FlatSpeedButton20 downloads it.
    w.Mark({1});
    f->Panel6->FlatSpeedButton20->click();
    // Only one dialog is shown during the whole run.
    QCOMPARE(TDialogs::Shown().size(), 1);
    QCOMPARE(w.Dir().Read("14122026/rossiya.txt"), week_.files.at(1).second);
    QCOMPARE(w.Value("lastdate"), QStringLiteral("14.12.2026"));
}

void TestProxy::windowWithRefusedCredentials()
{
    TReceivingRig w;
    TSkarvelForm *f = w.Form();
    SetProxyFields(f, true, QStringLiteral("127.0.0.1"), QString::number(proxy_.Port()), true, QStringLiteral("user"),
                   QStringLiteral("wrong"));
    w.EnterReceivingPanel(nginx_.BaseUrl());
    f->Panel6->FlatSpeedButton19->click();
    QCOMPARE(TDialogs::Shown().size(), 1);
    // The one dialog starts with the text of entry 60, and error.dat records the 401.
    QVERIFY(TDialogs::Shown().first().startsWith(TTextTable::Entry(60)));
    QVERIFY(w.Dir().Read("error.dat").contains(" 401 "));
    QCOMPARE(f->Panel6->CheckListBox2->count(), 0);
    // After the failure no offers are listed and only the check button is visible.
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
}

void TestProxy::windowWithPortThatIsNoNumber()
{
    TReceivingRig w;
    TSkarvelForm *f = w.Form();
    // The port "31a" is not a number, and no authentication is asked for.
    SetProxyFields(f, true, QStringLiteral("127.0.0.1"), QStringLiteral("31a"), false, QString(), QString());
    w.EnterReceivingPanel(nginx_.BaseUrl());
    f->Panel6->FlatSpeedButton19->click();
    QCOMPARE(TDialogs::Shown().size(), 1);
    QVERIFY(TDialogs::Shown().first().contains(QLatin1String("31a")));
    // The port is refused before any request: no error.dat is written and no HTTP session is
    // created.
    QVERIFY(!QFile::exists("error.dat"));
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
    QCOMPARE(f->Transfer().HttpSession(), nullptr);
}

QTEST_MAIN(TestProxy)
#include "test_proxy.moc"
