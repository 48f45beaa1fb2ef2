// What a listings server sends never touches the program's own data: names
// of the program's files, empty week labels, names that need escaping in an
// address, dates with a line end, and a last week gone from the disk.
#include "common/TextFile.h"
#include "skarvel/widgets/TDialogs.h"
#include "common/TTextTable.h"
#include "tests/support/TestServers.h"
#include "tests/download/ReceivingRig.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

namespace {

// Tests rebuild the exact week question from a table entry, this text and the bare label. The text
// is the same with Lang set to eng.
const QString question = QStringLiteral("На сервере дата понедельника - ");

// Keeps the request line of each recorded request, everything before its first CR LF, in arrival
// order.
QStringList RequestLines(const TScriptedServer &server)
{
    QStringList lines;
    for (const QByteArray &r : server.Requests())
        lines << QString::fromLatin1(r.left(r.indexOf("\r\n")));
    return lines;
}

} // namespace

// Each slot feeds the check hostile or odd server replies and confirms that only the offered files
// are written, and only under the week's directory.
class TestReceivingSafety : public QObject
{
    Q_OBJECT

private slots:
    void refusedEntryCostsOnlyItself_data();
    void refusedEntryCostsOnlyItself();
    void emptyWeekLabelIsRefusedBeforeTheQuestion_data();
    void emptyWeekLabelIsRefusedBeforeTheQuestion();
    void namesGoIntoTheAddressAsBytes();
    void serverDateWithLineEnd_data();
    void serverDateWithLineEnd();
    void lastWeekGoneFromDiskIsReceivedAsNew();
    void sameWeekDirectoryRemovedBeforeTheDownload();
};

// Each row's name is the offered file name itself, placed between two good offers.
void TestReceivingSafety::refusedEntryCostsOnlyItself_data()
{
    QTest::addColumn<QByteArray>("name");
    // Files of a week directory, of the program directory, and names leaving the directory.
    for (const char *name : {"aplp.dat", "APLP.TMP", "selpn", "SelSledPn", "dats.dat", "Times.dat", "times.tmp",
                             "files.dat", "error.dat", "ag_news.dat", "kurs_nbu.nws", "OREANDA.NWS", "skarvel",
                             "dromlet", "begin.wav", "links", "../evil.txt", "..\\evil.txt", "a\x01.txt"})
        QTest::newRow(name) << QByteArray(name);
}

// One refused offer drops only itself: the other two are listed, written to files.dat and
// downloaded. The files set up beforehand would show any write through a bad name, so each must
// keep its content.
void TestReceivingSafety::refusedEntryCostsOnlyItself()
{
    QFETCH(QByteArray, name);
    TScriptedServer server;
    server.Queue(TScriptedServer::Reply(200, "14.12.2026\r\n"));
    server.Queue(TScriptedServer::Reply(200, "14.12.2026"));
    // The list ends with a colon, and the test still expects exactly two items.
    server.Queue(TScriptedServer::Reply(200, "First:first.txt:Bad:" + name + ":Last:last.txt:"));
    server.Queue(TScriptedServer::Reply(200, "listing first"));
    server.Queue(TScriptedServer::Reply(200, "listing last"));
    TReceivingRig w({{QStringLiteral("Lang"), QStringLiteral("eng")}});
    w.Dir().Write("dats.dat", "07.12.2026\r\n");
    w.Dir().Write("07122026/aplp.dat", "Old:old.txt\r\n");
    w.Dir().Write("times.dat", "First|1|0\r\n");
    // A file already in the new week's directory must be kept by the download.
    w.Dir().Write("14122026/selpn", "19:00 Kept - First\r\n");
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(server.Url(QStringLiteral("/tv/")));
    TChooserAnswer chooser;
    TDialogs::QueueAnswer(true);
    f->Panel6->FlatSpeedButton19->click();

    // Only the bad entry is left out, and the log says which one and why.
    QCOMPARE(w.Items(), (QStringList{"First", "Last"}));
    // files.dat holds the accepted pairs, one per line, with no line end after the last.
    QCOMPARE(w.Dir().Read("files.dat"), QByteArray("First:first.txt\r\nLast:last.txt"));
    // The one dialog is the week question: the refusal is logged and pointed to from the memo, not
    // shown in a box.
    QCOMPARE(TDialogs::Shown().size(), 1);
    const QByteArray log = w.Dir().Read("error.dat");
    QVERIFY2(log.contains("Bad:" + name) && log.contains("refused"), log.constData());
    QVERIFY2(f->Panel6->FlatMemo1->toPlainText().contains(QLatin1String("error.dat")),
             qPrintable(f->Panel6->FlatMemo1->toPlainText()));
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton20"});

    w.Mark({0, 1});
    f->Panel6->FlatSpeedButton20->click();
    // The check's three requests plus one per accepted channel: the refused name is never
    // requested.
    QCOMPARE(server.Requests().size(), 5);
    QCOMPARE(w.Dir().Read("14122026/first.txt"), QByteArray("listing first"));
    QCOMPARE(w.Dir().Read("14122026/last.txt"), QByteArray("listing last"));
    QCOMPARE(w.Dir().Read("14122026/aplp.dat"), QByteArray("First:first.txt\r\nLast:last.txt\r\n"));
    QCOMPARE(w.Dir().Read("14122026/selpn"), QByteArray("19:00 Kept - First\r\n"));
    // The new week is appended after the earlier one.
    QCOMPARE(w.Dir().Read("dats.dat"), QByteArray("07.12.2026\r\n14.12.2026\r\n"));
    QCOMPARE(w.Dir().Read("times.dat"), QByteArray("First|1|0\r\n"));
    QCOMPARE(w.Dir().Read("07122026/aplp.dat"), QByteArray("Old:old.txt\r\n"));
    QCOMPARE(f->Panel6->FlatMemo1->toPlainText(), TTextTable::Entry(68));
}

// Labels with nothing usable in them: empty, a line end first, or only blanks. lastDate shows that
// the refusal does not depend on a week already received.
void TestReceivingSafety::emptyWeekLabelIsRefusedBeforeTheQuestion_data()
{
    QTest::addColumn<QByteArray>("serverDate");
    QTest::addColumn<QString>("lastDate");
    QTest::newRow("empty, first run") << QByteArray() << QString();
    QTest::newRow("empty, a week received") << QByteArray() << QStringLiteral("07.12.2026");
    QTest::newRow("a line end only") << QByteArray("\r\n14.12.2026") << QString();
    QTest::newRow("blanks") << QByteArray("   ") << QString();
}

// Refusal comes after the second request, before the question and before files.dat is requested.
// Neither newdate nor new gets set, and times.dat is untouched.
void TestReceivingSafety::emptyWeekLabelIsRefusedBeforeTheQuestion()
{
    QFETCH(QByteArray, serverDate);
    QFETCH(QString, lastDate);
    TScriptedServer server;
    server.Queue(TScriptedServer::Reply(200, "14.12.2026\r\n"));
    server.Queue(TScriptedServer::Reply(200, serverDate));
    server.Queue(TScriptedServer::Reply(200, "A:times.txt"));
    TReceivingRig w({{QStringLiteral("Lang"), QStringLiteral("eng")}, {QStringLiteral("lastdate"), lastDate}});
    w.Dir().Write("times.dat", "A|1|0\r\n");
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(server.Url(QStringLiteral("/tv/")));
    TChooserAnswer chooser;
    f->Panel6->FlatSpeedButton19->click();

    // One box, the refusal with its reason; no question was asked.
    QCOMPARE(TDialogs::Shown().size(), 1);
    const QString report = TDialogs::Shown().first();
    QVERIFY2(report.startsWith(TTextTable::Entry(60)) && report.contains(QLatin1String("week label")), qPrintable(report));
    QCOMPARE(server.Requests().size(), 2);
    QVERIFY(w.Dir().Read("error.dat").contains("week label"));
    QCOMPARE(w.Value("newdate", "unset"), QStringLiteral("unset"));
    QCOMPARE(w.Value("new", "unset"), QStringLiteral("unset"));
    QVERIFY(!QFile::exists("files.dat"));
    QCOMPARE(w.Dir().Read("times.dat"), QByteArray("A|1|0\r\n"));
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
}

// The request directory comes from the datas.dat label with its dots removed and # escaped as %23.
// The files land in the directory named after data.dat's label. Each byte of the TextFile encoding
// of a name is percent-escaped, and so are space, #, ?, % and +. On disk each file keeps its raw
// name.
void TestReceivingSafety::namesGoIntoTheAddressAsBytes()
{
    const QByteArray cyrillic = TextFile::Encode(QStringLiteral("первый канал.txt"));
    TScriptedServer server;
    server.Queue(TScriptedServer::Reply(200, "1#.12.2026\r\n"));
    server.Queue(TScriptedServer::Reply(200, "14.12.2026"));
    server.Queue(TScriptedServer::Reply(200, "One:" + cyrillic + ":Hash:ch#1.txt:Query:ch?1.txt:Percent:100%.txt:Plus:a+b.txt"));
    // One body per offer, in the order they are requested.
    for (const char *body : {"one", "hash", "query", "percent", "plus"})
        server.Queue(TScriptedServer::Reply(200, body));
    TReceivingRig w({{QStringLiteral("Lang"), QStringLiteral("eng")}});
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(server.Url(QStringLiteral("/tv/")));
    TChooserAnswer chooser;
    TDialogs::QueueAnswer(true);
    f->Panel6->FlatSpeedButton19->click();
    w.Mark({0, 1, 2, 3, 4});
    f->Panel6->FlatSpeedButton20->click();

    QCOMPARE(RequestLines(server),
             (QStringList{"GET /tv/datas.dat HTTP/1.0", "GET /tv/1%23122026/data.dat HTTP/1.0",
                          "GET /tv/1%23122026/files.dat HTTP/1.0",
                          "GET /tv/1%23122026/%EF%E5%F0%E2%FB%E9%20%EA%E0%ED%E0%EB.txt HTTP/1.0",
                          "GET /tv/1%23122026/ch%231.txt HTTP/1.0", "GET /tv/1%23122026/ch%3F1.txt HTTP/1.0",
                          "GET /tv/1%23122026/100%25.txt HTTP/1.0", "GET /tv/1%23122026/a%2Bb.txt HTTP/1.0"}));
    // Each file is stored under its own name with its own content.
    QCOMPARE(w.Dir().Read(QStringLiteral("14122026/первый канал.txt")), QByteArray("one"));
    QCOMPARE(w.Dir().Read("14122026/ch#1.txt"), QByteArray("hash"));
    QCOMPARE(w.Dir().Read("14122026/ch?1.txt"), QByteArray("query"));
    QCOMPARE(w.Dir().Read("14122026/100%.txt"), QByteArray("percent"));
    QCOMPARE(w.Dir().Read("14122026/a+b.txt"), QByteArray("plus"));
    QCOMPARE(f->Panel6->FlatMemo1->toPlainText(), TTextTable::Entry(68));
}

// sameWeek sets lastdate to the server's week. The last row checks that only the first line of the
// reply is used.
void TestReceivingSafety::serverDateWithLineEnd_data()
{
    QTest::addColumn<QByteArray>("serverDate");
    QTest::addColumn<bool>("sameWeek");
    QTest::newRow("CR LF, new week") << QByteArray("14.12.2026\r\n") << false;
    QTest::newRow("LF, new week") << QByteArray("14.12.2026\n") << false;
    QTest::newRow("CR LF, same week") << QByteArray("14.12.2026\r\n") << true;
    QTest::newRow("second line ignored") << QByteArray("14.12.2026\r\nmore\r\n") << true;
}

// The line end is dropped before comparing. In the same week the question uses entry 63, new is 0,
// newdate stays unset, and only B is listed because A is already in the week's aplp.dat. Otherwise
// it uses entry 61 with new set to 1.
void TestReceivingSafety::serverDateWithLineEnd()
{
    QFETCH(QByteArray, serverDate);
    QFETCH(bool, sameWeek);
    TScriptedServer server;
    server.Queue(TScriptedServer::Reply(200, "14.12.2026\r\n"));
    server.Queue(TScriptedServer::Reply(200, serverDate));
    server.Queue(TScriptedServer::Reply(200, "A:a.txt:B:b.txt"));
    TReceivingRig w({{QStringLiteral("Lang"), QStringLiteral("eng")},
                      {QStringLiteral("lastdate"), sameWeek ? QStringLiteral("14.12.2026") : QStringLiteral("07.12.2026")}});
    w.Dir().Write("14122026/aplp.dat", "A:a.txt\r\n");
    w.Dir().Write("07122026/aplp.dat", "A:a.txt\r\n");
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(server.Url(QStringLiteral("/tv/")));
    TChooserAnswer chooser;
    TDialogs::QueueAnswer(true);
    f->Panel6->FlatSpeedButton19->click();

    QCOMPARE(TDialogs::Shown(), QStringList{TTextTable::Entry(sameWeek ? 63 : 61) + question + QStringLiteral("14.12.2026")});
    QCOMPARE(w.Items(), sameWeek ? QStringList{"B"} : (QStringList{"A", "B"}));
    QCOMPARE(w.Value("new"), sameWeek ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(w.Value("newdate", "unset"), sameWeek ? QStringLiteral("unset") : QStringLiteral("14.12.2026"));
}

// With lastdate naming the server's week but no such directory on disk, the check treats the week
// as new, and the download records it as the first week in dats.dat and in the combo box.
void TestReceivingSafety::lastWeekGoneFromDiskIsReceivedAsNew()
{
    // Settings from an earlier store: the week they name is not on this disk.
    TScriptedServer server;
    server.Queue(TScriptedServer::Reply(200, "14.12.2026\r\n"));
    server.Queue(TScriptedServer::Reply(200, "14.12.2026"));
    server.Queue(TScriptedServer::Reply(200, "A:a.txt:B:b.txt"));
    server.Queue(TScriptedServer::Reply(200, "listing A"));
    server.Queue(TScriptedServer::Reply(200, "listing B"));
    TReceivingRig w({{QStringLiteral("Lang"), QStringLiteral("eng")},
                      {QStringLiteral("lastdate"), QStringLiteral("14.12.2026")},
                      {QStringLiteral("new"), QStringLiteral("0")}});
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(server.Url(QStringLiteral("/tv/")));
    TChooserAnswer chooser;
    TDialogs::QueueAnswer(true);
    f->Panel6->FlatSpeedButton19->click();
    QCOMPARE(TDialogs::Shown(), QStringList{TTextTable::Entry(61) + question + QStringLiteral("14.12.2026")});
    QCOMPARE(w.Items(), (QStringList{"A", "B"}));

    w.Mark({0, 1});
    TDialogs::ClearShown();
    f->Panel6->FlatSpeedButton20->click();
    QCOMPARE(TDialogs::Shown(), QStringList());
    QCOMPARE(w.Dir().Read("14122026/a.txt"), QByteArray("listing A"));
    QCOMPARE(w.Dir().Read("14122026/aplp.dat"), QByteArray("A:a.txt\r\nB:b.txt\r\n"));
    // dats.dat did not exist before, so it holds only this week.
    QCOMPARE(w.Dir().Read("dats.dat"), QByteArray("14.12.2026\r\n"));
    QCOMPARE(f->FlatComboBox1->currentText(), QStringLiteral("14.12.2026"));
    QCOMPARE(f->Panel6->FlatMemo1->toPlainText(), TTextTable::Entry(68));
}

// In the same week with A already received, only B is offered. After the directory vanishes, the
// download recreates it and writes an aplp.dat holding just B, with no dialog.
void TestReceivingSafety::sameWeekDirectoryRemovedBeforeTheDownload()
{
    TScriptedServer server;
    server.Queue(TScriptedServer::Reply(200, "14.12.2026\r\n"));
    server.Queue(TScriptedServer::Reply(200, "14.12.2026"));
    server.Queue(TScriptedServer::Reply(200, "A:a.txt:B:b.txt"));
    server.Queue(TScriptedServer::Reply(200, "listing B"));
    TReceivingRig w({{QStringLiteral("Lang"), QStringLiteral("eng")},
                      {QStringLiteral("lastdate"), QStringLiteral("14.12.2026")},
                      {QStringLiteral("new"), QStringLiteral("0")}});
    w.Dir().Write("dats.dat", "14.12.2026\r\n");
    w.Dir().Write("14122026/aplp.dat", "A:a.txt\r\n");
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(server.Url(QStringLiteral("/tv/")));
    TChooserAnswer chooser;
    TDialogs::QueueAnswer(true);
    f->Panel6->FlatSpeedButton19->click();
    QCOMPARE(w.Items(), QStringList{"B"});

    // The week is deleted by hand between the check and the download.
    QVERIFY(QDir(QStringLiteral("14122026")).removeRecursively());
    w.Mark({0});
    TDialogs::ClearShown();
    f->Panel6->FlatSpeedButton20->click();
    QCOMPARE(TDialogs::Shown(), QStringList());
    QCOMPARE(w.Dir().Read("14122026/b.txt"), QByteArray("listing B"));
    QCOMPARE(w.Dir().Read("14122026/aplp.dat"), QByteArray("B:b.txt\r\n"));
    QCOMPARE(f->Panel6->FlatMemo1->toPlainText(), TTextTable::Entry(68));
}

QTEST_MAIN(TestReceivingSafety)
#include "test_receivingsafety.moc"
