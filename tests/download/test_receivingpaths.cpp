// The failure, refusal, time-out and abort paths of the update check and the
// download through the real window, against a scripted local server.
#include "common/TextFile.h"
#include "common/TTextTable.h"
#include "skarvel/net/THttpSession.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/TestServers.h"
#include "tests/download/ReceivingRig.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

namespace {

QString Url(const TScriptedServer &server)
{
    return server.Url(QStringLiteral("/tv/"));
}

// Queues the three replies a check consumes, in the order it asks for them: datas.dat with a line
// end, the week's data.dat without one, then the offers as the week's files.dat, as
// requestsOfTheCheck shows.
void QueueCheck(TScriptedServer &server, const QByteArray &offers)
{
    server.Queue(TScriptedServer::Reply(200, "14.12.2026\r\n"));
    server.Queue(TScriptedServer::Reply(200, "14.12.2026"));
    server.Queue(TScriptedServer::Reply(200, offers));
}

} // namespace

// Each slot builds its own scripted server and rig, drives the receiving panel's buttons, and then
// checks the dialogs shown, the files written, the settings and which buttons remain visible.
class TestReceivingPaths : public QObject
{
    Q_OBJECT

private slots:
    void failedWeekListIsReportedAndLogged();
    void refusedNames_data();
    void refusedNames();
    void timeOutEndsTheCheck();
    void connectionFailureIsReported();
    void abortButtonStopsTheDownload();
    void requestsOfTheCheck();
    void statusTextsOfOneGet();
    void invalidHostAsksForAnother();
    void listingsUrlSetting();
    void timeOutField();
    void captionsFollowTheLanguage_data();
    void captionsFollowTheLanguage();
};

// A 404 on the first request ends the check with one report naming the failed address, and leaves
// the panel ready for another check with no HTTP session left open.
void TestReceivingPaths::failedWeekListIsReportedAndLogged()
{
    TScriptedServer server;
    // The extra header line makes the server's response bytes fixed, since error.dat is compared
    // byte for byte below.
    server.Queue(TScriptedServer::Reply(404, "no such file", true, "Date: Mon, 14 Dec 2026 12:00:00 GMT\r\n"));
    TReceivingRig w;
    TSkarvelForm *f = w.Form();
    // Earlier log content must survive: the new entry is appended after it, not written over it.
    w.Dir().Write("error.dat", "earlier\r\n");
    w.EnterReceivingPanel(Url(server));
    f->Panel6->FlatSpeedButton19->click();

    QCOMPARE(TDialogs::Shown().size(), 1);
    QVERIFY(TDialogs::Shown().first().startsWith(TTextTable::Entry(60)));
    QVERIFY(TDialogs::Shown().first().contains(Url(server) + QStringLiteral("datas.dat")));
    // Expected log: the earlier text, a separator of 50 equals signs, a blank line, the raw
    // response exactly as sent (status line, headers, body), then one more blank line.
    QCOMPARE(w.Dir().Read("error.dat"),
             "earlier\r\n" + QByteArray(50, '=') +
                 "\r\n\r\nHTTP/1.0 404 Other\r\nServer: scripted\r\nContent-Length: 12\r\n"
                 "Date: Mon, 14 Dec 2026 12:00:00 GMT\r\n\r\nno such file\r\n\r\n");
    QVERIFY(f->Panel6->FlatMemo1->toPlainText().contains(QLatin1String("404")));
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
    QVERIFY(f->FlatSpeedButton14->isEnabled() && f->Panel6->CheckListBox2->isEnabled());
    QCOMPARE(f->Panel6->Panel7->text(), TTextTable::Entry(72));
    // No session is left behind, so the next check can open a fresh one.
    QCOMPARE(f->Transfer().HttpSession(), nullptr);
}

// Three ways a week label can be refused. The requests column is how many requests the server sees
// first: one when the label comes through the chooser, two when it comes from the server's date
// reply.
void TestReceivingPaths::refusedNames_data()
{
    QTest::addColumn<QString>("typed");         // typed into the chooser, or null
    QTest::addColumn<QByteArray>("serverDate");
    QTest::addColumn<QByteArray>("offers");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("reason");
    QTest::newRow("chosen label leaving the directory")
        << "14.12.2026/../../x" << QByteArray("14.12.2026") << QByteArray() << 1 << "week label";
    QTest::newRow("server date with a path")
        << QString() << QByteArray("../../.../x") << QByteArray() << 2 << "week label";
    QTest::newRow("server date with a control character")
        << QString() << QByteArray("14.1\t.2026") << QByteArray() << 2 << "control character";
}

// Whatever the source of the bad label, the check stops with one report naming the reason, logs
// that reason, and creates no files.dat, no list entry and no directory.
void TestReceivingPaths::refusedNames()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, serverDate);
    QFETCH(QByteArray, offers);
    QFETCH(int, requests);
    QFETCH(QString, reason);

    TScriptedServer server;
    server.Queue(TScriptedServer::Reply(200, "14.12.2026\r\n"));
    server.Queue(TScriptedServer::Reply(200, serverDate));
    server.Queue(TScriptedServer::Reply(200, offers));
    TReceivingRig w;
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(Url(server));
    // Set up before the click, so the chooser that comes up during the check gets this row's typed
    // text.
    TChooserAnswer chooser(typed);
    f->Panel6->FlatSpeedButton19->click();

    // Refused before any question.
    QCOMPARE(TDialogs::Shown().size(), 1);
    QCOMPARE(server.Requests().size(), requests);
    const QString report = TDialogs::Shown().last();
    QVERIFY2(report.startsWith(TTextTable::Entry(60)) && report.contains(reason), qPrintable(report));
    // The log is written in TextFile's encoding, so the reason is looked for as encoded bytes.
    QVERIFY(w.Dir().Read("error.dat").contains(TextFile::Encode(reason)));
    QVERIFY(!QFile::exists("files.dat"));
    // A refused channel list comes after the week was accepted as pending.
    QCOMPARE(w.Value("newdate", "unset"), offers.isEmpty() ? QStringLiteral("unset") : QStringLiteral("14.12.2026"));
    QCOMPARE(f->Panel6->CheckListBox2->count(), 0);
    // No directory of any kind may appear, including one reached through the dots of a bad label.
    QCOMPARE(QDir().entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
}

// A server that never answers must end the check after the options panel's time-out. The default
// of 300 is checked and then lowered to 1, so the test does not wait long. A time-out writes no
// error.dat, unlike an HTTP error reply.
void TestReceivingPaths::timeOutEndsTheCheck()
{
    TScriptedServer server;
    TScriptedServer::TReply stall;
    stall.stall = true;
    // The stall reply keeps the request open without answering, so only the time-out can end it.
    server.Queue(stall);
    TReceivingRig w;
    TSkarvelForm *f = w.Form();
    QCOMPARE(f->Panel4->ListingsUrlGroup->RxSpinEdit11->value(), 300);
    f->Panel4->ListingsUrlGroup->RxSpinEdit11->setValue(1);
    w.EnterReceivingPanel(Url(server));
    f->Panel6->FlatSpeedButton19->click();

    QCOMPARE(TDialogs::Shown().size(), 1);
    QVERIFY2(TDialogs::Shown().first().startsWith(QLatin1String("Time-out")), qPrintable(TDialogs::Shown().first()));
    QVERIFY(!QFile::exists("error.dat"));
    QCOMPARE(f->Panel6->Panel7->text(), TTextTable::Entry(72));
    QCOMPARE(f->Panel10->Panel11->text(), TTextTable::Entry(72));
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
    // The other controls come back once the check has ended.
    QVERIFY(f->FlatSpeedButton11->isEnabled());
}

// A free local port has no listener, so the connection fails at once. Nothing is logged, and the
// status panel shows table entry 73 rather than the 72 that the other failures leave.
void TestReceivingPaths::connectionFailureIsReported()
{
    TReceivingRig w;
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(QStringLiteral("http://127.0.0.1:%1/tv/").arg(FreeLocalPort()));
    f->Panel6->FlatSpeedButton19->click();
    QCOMPARE(TDialogs::Shown().size(), 1);
    QVERIFY(TDialogs::Shown().first().startsWith(QStringLiteral("Connection Failed")));
    QVERIFY(!QFile::exists("error.dat"));
    QCOMPARE(f->Panel6->Panel7->text(), TTextTable::Entry(73));
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
}

// Requests one to three are the check, the fourth gets channel A, and the fifth, for B, hangs.
// Aborting then must stop the loop before C. It must keep A on disk and list it in aplp.dat, write
// nothing for B, and leave the week unrecorded.
void TestReceivingPaths::abortButtonStopsTheDownload()
{
    TScriptedServer server;
    QueueCheck(server, "A:a.txt:B:b.txt:C:c.txt");
    server.Queue(TScriptedServer::Reply(200, "listing A"));
    TScriptedServer::TReply stall;
    stall.stall = true;
    server.Queue(stall);
    TReceivingRig w;
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(Url(server));
    TChooserAnswer chooser;
    // Answers yes to the week question, so the check lists the three offers.
    TDialogs::QueueAnswer(true);
    f->Panel6->FlatSpeedButton19->click();
    QCOMPARE(w.Items(), (QStringList{"A", "B", "C"}));

    // The user presses the abort button while the second channel hangs.
    QStringList buttonsWhileTransferring;
    // The receive click returns only when the download ends, so the abort has to be pressed from a
    // timer that fires while the click is still running.
    QTimer press;
    press.setInterval(10);
    connect(&press, &QTimer::timeout, this, [&] {
        // Five requests means B is hanging. Waiting also for the abort button to be visible means
        // the button snapshot shows the panel during a transfer.
        if (server.Requests().size() == 5 && f->Panel6->FlatSpeedButton27->isVisible()) {
            buttonsWhileTransferring = w.VisibleButtons();
            press.stop();
            f->Panel6->FlatSpeedButton27->click();
        }
    });
    press.start();
    // All three channels are marked, so C would be requested if the abort did not stop the loop.
    w.Mark({0, 1, 2});
    // Cleared so that the empty list checked below means the download showed no dialog at all.
    TDialogs::ClearShown();
    f->Panel6->FlatSpeedButton20->click();

    QCOMPARE(buttonsWhileTransferring, QStringList{"FlatSpeedButton27"});
    QVERIFY(f->Transfer().AbortRequested());
    // Still five: C was never requested after the abort.
    QCOMPARE(server.Requests().size(), 5);
    QCOMPARE(TDialogs::Shown(), QStringList());
    QCOMPARE(w.Dir().Read("14122026/a.txt"), QByteArray("listing A"));
    QCOMPARE(w.Dir().Read("14122026/aplp.dat"), QByteArray("A:a.txt\r\n"));
    QVERIFY(!QFile::exists("14122026/b.txt"));
    QVERIFY(!QFile::exists("error.dat"));
    // The week is not recorded as received, so no week shows in the combo box either.
    QCOMPARE(w.Value("lastdate"), QString());
    QCOMPARE(f->FlatComboBox1->count(), 0);
    QCOMPARE(f->Panel6->FlatMemo1->toPlainText(), QStringLiteral("Cancelled by the user. Channels received before the cancel: 1."));
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
    QCOMPARE(f->Panel6->Panel7->text(), TTextTable::Entry(72));
}

// The server address is given without a trailing slash, yet every request path has /tv/ before the
// file name. Each request also carries a From header built from the host of the homepage setting.
// The week directory in the path is the label with its dots removed.
void TestReceivingPaths::requestsOfTheCheck()
{
    TScriptedServer server;
    QueueCheck(server, "A:a.txt");
    server.Queue(TScriptedServer::Reply(200, "listing A"));
    TReceivingRig w({{QStringLiteral("homepage"), QStringLiteral("https://tv.example.net/")}});
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(server.Url(QStringLiteral("/tv")));
    TChooserAnswer chooser;
    TDialogs::QueueAnswer(true);
    f->Panel6->FlatSpeedButton19->click();
    w.Mark({0});
    f->Panel6->FlatSpeedButton20->click();
    QStringList lines;
    for (const QByteArray &r : server.Requests()) {
        lines << QString::fromLatin1(r.left(r.indexOf("\r\n")));
        // The program names itself after the home page the settings hold.
        QVERIFY2(r.contains("\r\nFrom: Skarvel (tv.example.net)\r\n"), r.constData());
    }
    QCOMPARE(lines, (QStringList{"GET /tv/datas.dat HTTP/1.0", "GET /tv/14122026/data.dat HTTP/1.0",
                                 "GET /tv/14122026/files.dat HTTP/1.0", "GET /tv/14122026/a.txt HTTP/1.0"}));
}

// Drives one GET directly on the transfer session, with the interface in Russian. It checks the
// order of the session's status texts and what the two status panels show.
void TestReceivingPaths::statusTextsOfOneGet()
{
    TScriptedServer server;
    TScriptedServer::TReply reply;
    const QByteArray all = TScriptedServer::Reply(200, QByteArray(5120, 'x'));
    // header is the length of the status line and headers. The whole reply is that plus the 5120
    // body bytes.
    const qsizetype header = all.size() - 5120;
    // The first block holds the headers and 2048 body bytes, the second the remaining 3072. The
    // 200 ms gap lets the progress read 2048 of 5120 before it reads 5120 of 5120.
    reply.blocks << all.left(header + 2048) << all.mid(header + 2048);
    reply.blockIntervalMs = 200;
    server.Queue(reply);
    TReceivingRig w({{QStringLiteral("Lang"), QStringLiteral("rus")}});
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(Url(server));

    QString error;
    // While one session is open, a second OpenSession fails and gives a message.
    QVERIFY(f->Transfer().OpenSession(&error));
    QString second;
    QVERIFY(!f->Transfer().OpenSession(&second));
    // In the interface language, as every message of the session.
    QCOMPARE(second, QStringLiteral("Еще идет другая передача"));
    // The session's states, in the order of events; and what both panels show,
    // sampled after the window's own handlers have run.
    QStringList states, seen;
    connect(&f->Transfer(), &TTransferSession::StatusChanged, this, [&](const QString &text, bool receivingOnly) {
        // The request's own length depends on the port number: only its place counts.
        const QString state = text.endsWith(QStringLiteral(" из 0 сделано")) ? QStringLiteral("N из 0 сделано") : text;
        states << state + (receivingOnly ? QStringLiteral(" (receiving only)") : QString());
    });
    // Records both panel texts as one pair, only when the pair differs from the last one recorded.
    // This gives seen as the sequence of distinct screens.
    auto record = [&] {
        const QString pair = f->Panel6->Panel7->text() + QStringLiteral(" | ") + f->Panel10->Panel11->text();
        if (seen.isEmpty() || seen.last() != pair)
            seen << pair;
    };
    for (auto signal : {&THttpSession::HostResolved, &THttpSession::Connected, &THttpSession::PacketRecvd,
                        &THttpSession::Success, &THttpSession::Disconnected})
        connect(f->Transfer().HttpSession(), signal, this, record);
    QStringList buttons;
    connect(f->Transfer().HttpSession(), &THttpSession::Connected, this, [&] { buttons = w.VisibleButtons(); });
    // Get returns only once the reply is complete. The session is then closed, and one last sample
    // captures the screen after the end.
    QVERIFY2(f->Transfer().HttpSession()->Get(server.Url(QStringLiteral("/tv/ch.txt")), &error), qPrintable(error));
    f->Transfer().CloseSession();
    record();
    QCOMPARE(f->Transfer().HttpSession(), nullptr);

    QCOMPARE(buttons, QStringList{"FlatSpeedButton27"});
    // Get Succeeded is flagged as for the receiving panel only, which is why it is missing from
    // the second panel's expected list below.
    QCOMPARE(states.join(QLatin1String(" ; ")), QStringList({"Нашли", "Соединились", "N из 0 сделано", "2048 из 5120 сделано", "5120 из 5120 сделано",
                                  "Get Succeeded (receiving only)", "Отсоединились"}).join(QLatin1String(" ; ")));
    // Each panel may skip states of a burst, never reorder them, and shows the
    // last one once the session has ended. The two panels put their texts on
    // screen each at its own pace, so one may be a state ahead of the other.
    const QList<QStringList> onScreen{
        {"Нашли", "Соединились", "2048 из 5120 сделано", "5120 из 5120 сделано", "Get Succeeded", "Отсоединились"},
        {"Нашли", "Соединились", "2048 из 5120 сделано", "5120 из 5120 сделано", "Отсоединились"}};
    // For each panel, every sampled text must appear in that panel's list at or after the previous
    // match. Using from = at, not at + 1, allows the same text in consecutive pairs when only the
    // other panel changed.
    for (int panel = 0; panel < 2; ++panel) {
        qsizetype from = 0;
        for (const QString &pair : std::as_const(seen)) {
            const qsizetype at = onScreen[panel].indexOf(pair.section(QStringLiteral(" | "), panel, panel), from);
            QVERIFY2(at >= 0, qPrintable(seen.join(QLatin1String(" ; "))));
            from = at;
        }
    }
    QCOMPARE(seen.last(), QStringLiteral("Отсоединились | Отсоединились"));
    // With the session closed outside any check, none of the panel's buttons is visible.
    QCOMPARE(w.VisibleButtons(), QStringList());
}

// When the resolver fails for a host, the session asks for a new host in an input dialog and
// retries with the answer. The queued input gives good.test, which the stub resolver maps to the
// local machine.
void TestReceivingPaths::invalidHostAsksForAnother()
{
    TScriptedServer server;
    server.Queue(TScriptedServer::Reply(200, "found"));
    TReceivingRig w;
    TSkarvelForm *f = w.Form();
    QString error;
    QVERIFY(f->Transfer().OpenSession(&error));
    // Names never leave the machine here: only "good.test" resolves.
    f->Transfer().HttpSession()->SetResolver([](const QString &host, QString *why) {
        if (host == QLatin1String("good.test"))
            return QHostAddress(QHostAddress::LocalHost);
        *why = QStringLiteral("Host not found: ") + host;
        return QHostAddress();
    });
    TDialogs::QueueInput(true, QStringLiteral("good.test"));
    // The port stays from the original address and only the host is replaced, so the retry reaches
    // the scripted server.
    QVERIFY2(f->Transfer().HttpSession()->Get(QStringLiteral("http://bad.test:%1/x").arg(server.Port()), &error), qPrintable(error));
    QCOMPARE(f->Transfer().HttpSession()->Body(), QByteArray("found"));
    // The input prompt is the only dialog: the failed lookup is not reported on its own.
    QCOMPARE(TDialogs::Shown(), QStringList{"Specify a new host:"});
    f->Transfer().CloseSession();
}

// A URL whose scheme is not http is refused with one dialog and not stored. An http URL without a
// trailing slash is stored and shown with the slash added. A new rig reads a stored URL back into
// the field.
void TestReceivingPaths::listingsUrlSetting()
{
    {
        TReceivingRig w;
        TSkarvelForm *f = w.Form();
        QCOMPARE(f->Panel4->ListingsUrlGroup->ListingsUrlEdit->text(), QStringLiteral("http://127.0.0.1:8080/"));
        f->Panel4->ListingsUrlGroup->ListingsUrlEdit->setText(QStringLiteral("ftp://listings.example/"));
        f->Panel4->ListingsUrlGroup->SaveListingsUrl();
        QCOMPARE(TDialogs::Shown().size(), 1);
        QCOMPARE(w.Value("ListingsUrl", "unset"), QStringLiteral("unset"));
        f->Panel4->ListingsUrlGroup->ListingsUrlEdit->setText(QStringLiteral("http://listings.example:8000/tv"));
        f->Panel4->ListingsUrlGroup->SaveListingsUrl();
        QCOMPARE(w.Value("ListingsUrl"), QStringLiteral("http://listings.example:8000/tv/"));
        QCOMPARE(f->Panel4->ListingsUrlGroup->ListingsUrlEdit->text(), QStringLiteral("http://listings.example:8000/tv/"));
    }
    // The first rig ended with its block. This one starts from a stored setting and must show it
    // unchanged.
    TReceivingRig again({{QStringLiteral("ListingsUrl"), QStringLiteral("http://127.0.0.1:9/tv/")}});
    QCOMPARE(again.Form()->Panel4->ListingsUrlGroup->ListingsUrlEdit->text(), QStringLiteral("http://127.0.0.1:9/tv/"));
}

// The time-out runs from 0 to 900 seconds in steps of 10, defaulting to the 300 that
// timeOutEndsTheCheck relies on.
void TestReceivingPaths::timeOutField()
{
    TReceivingRig w;
    QSpinBox *spin = w.Form()->Panel4->ListingsUrlGroup->RxSpinEdit11;
    QCOMPARE(spin->minimum(), 0);
    QCOMPARE(spin->maximum(), 900);
    QCOMPARE(spin->singleStep(), 10);
    QCOMPARE(spin->value(), 300);
    QCOMPARE(w.Form()->Panel4->ListingsUrlGroup->Label25->text(), QStringLiteral("TimeOut, sec"));
}

void TestReceivingPaths::captionsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("English") << "eng"
                             << QStringList{"Check For New TV Programs", "Receive The Marked TV Programs", "Drop The Connection"};
    QTest::newRow("Russian") << "rus"
                             << QStringList{"Проверить наличие новой программки", "Получить отмеченные телепрограммы",
                                            "Прервать сеанс связи"};
}

// The check, receive and abort buttons take their captions from the Lang setting the rig starts
// with.
void TestReceivingPaths::captionsFollowTheLanguage()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, captions);
    TReceivingRig w({{QStringLiteral("Lang"), lang}});
    TSkarvelForm *f = w.Form();
    QCOMPARE((QStringList{f->Panel6->FlatSpeedButton19->text(), f->Panel6->FlatSpeedButton20->text(), f->Panel6->FlatSpeedButton27->text()}),
             captions);
}

// The test class is declared in this file, so its moc output is included after it.
QTEST_MAIN(TestReceivingPaths)
#include "test_receivingpaths.moc"
