// The update check and the channel download through the real window against
// nginx serving a listings directory.
#include "common/TextFile.h"
#include "common/TTextTable.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/TestServers.h"
#include "tests/download/ReceivingRig.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QToolButton>
#include <QtTest>

class TestReceiving : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each run of newWeekCheckAndDownload and runs that slot once per
    // row added here.
    void newWeekCheckAndDownload_data();
    void newWeekCheckAndDownload();
    void sameWeekListsOnlyMissingChannels();
    void weekFromAGuideIsAWeekTheUserHas();
    void olderWeekWithoutChannelList();
    void answerNoListsNothing();
    void downloadWithNothingListedReceivesNothing();
    void missingChannelFileEndsTheDownload();
    void publishedDirectory();

private:
    // Holds the served listings tree for the test object's whole life, so nginx_ can serve from it
    // in every slot after initTestCase.
    QTemporaryDir root_;
    // Records what WriteServerDirectory put on the server; tests compare downloaded bytes with
    // week_.files by index, where index 0 is perviy.txt, 1 is rossiya.txt and 2 is kultura.txt,
    // going by the comparisons below.
    TServerWeek week_;
    // Started once in initTestCase and shared by every slot except publishedDirectory, which
    // starts its own server.
    TNginx nginx_;
};

void TestReceiving::initTestCase()
{
    // A QSKIP in initTestCase skips every test in the class, so no slot runs against a missing
    // server.
    if (TNginx::Binary().isEmpty())
        QSKIP("nginx is not installed: the listings server tests need it (apt-get install nginx)");
    // The directory is written before the server starts, so the first request already finds the
    // week.
    week_ = WriteServerDirectory(root_.path());
    QString error;
    // On failure the message carries the error text that Start filled in.
    QVERIFY2(nginx_.Start(root_.path(), &error), qPrintable(error));
}

void TestReceiving::newWeekCheckAndDownload_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("offset");
    // offset is added to every text-table index the test compares, so the Russian row reads
    // entries 200 further on; for example, Entry(61) becomes Entry(261).
    QTest::newRow("English") << "eng" << 0;
    QTest::newRow("Russian") << "rus" << 200;
}

void TestReceiving::newWeekCheckAndDownload()
{
    QFETCH(QString, lang);
    QFETCH(int, offset);
    // Only the language is set, with no lastdate and no new, so this is a first run with no week
    // received.
    TReceivingRig w({{QStringLiteral("Lang"), lang}});
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(nginx_.BaseUrl());
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});

    // Check: first run, so the server's week is new and nothing is marked.
    TChooserAnswer chooser;
    // Answers yes to the question the check asks; answerNoListsNothing answers no instead.
    TDialogs::QueueAnswer(true);
    f->Panel6->FlatSpeedButton19->click();
    QCOMPARE(chooser.shown, 1);
    QCOMPARE(chooser.offered, (QStringList{"14.12.2026", "07.12.2026"}));
    // The box is a language-dependent text-table entry followed by the server's Monday date; for
    // the Russian row the entry index is 61 + 200 = 261.
    QCOMPARE(TDialogs::Shown(), QStringList{TTextTable::Entry((61) + (offset)) +
                                            QStringLiteral("На сервере дата понедельника - 14.12.2026")});
    QCOMPARE(w.Items(), (QStringList{"Первый канал", "Россия", "Культура"}));
    QCOMPARE(w.Marks(), (QList<bool>{false, false, false}));
    // files.dat keeps the offered channels as name:file lines joined by CRLF, so the later
    // download can map marked rows to file names.
    QCOMPARE(w.Dir().Read("files.dat"),
             TextFile::Encode(QStringLiteral("Первый канал:perviy.txt\r\nРоссия:rossiya.txt\r\nКультура:kultura.txt")));
    QVERIFY(!QFile::exists("ttt.txt"));
    // A check alone only records a pending week: new is 1 and newdate is set, while lastdate stays
    // empty until a download completes.
    QCOMPARE(w.Value("new"), QStringLiteral("1"));
    QCOMPARE(w.Value("newdate"), QStringLiteral("14.12.2026"));
    QCOMPARE(w.Value("lastdate"), QString());
    QCOMPARE(f->Panel6->FlatMemo1->toPlainText(), TTextTable::Entry((64) + (offset)));
    // Once the list is filled, the download button replaces the check as the one visible button.
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton20"});
    QVERIFY(f->FlatSpeedButton13->isEnabled() && f->Panel6->CheckListBox2->isEnabled());
    QCOMPARE(f->Panel6->Panel7->text(), TTextTable::Entry((72) + (offset)));
    QCOMPARE(f->Panel10->Panel11->text(), TTextTable::Entry((72) + (offset)));

    // Download the first and the third channel.
    w.Mark({0, 2});
    TDialogs::ClearShown();
    f->Panel6->FlatSpeedButton20->click();
    // A download that succeeds shows no box.
    QCOMPARE(TDialogs::Shown(), QStringList());
    QCOMPARE(w.Dir().Read("14122026/perviy.txt"), week_.files.at(0).second);
    QCOMPARE(w.Dir().Read("14122026/kultura.txt"), week_.files.at(2).second);
    QVERIFY(!QFile::exists("14122026/rossiya.txt"));
    // aplp.dat lists only the channels received, in list order, as CP1251 lines.
    QCOMPARE(w.Dir().Read("14122026/aplp.dat"),
             Cp1251Lines({QStringLiteral("Первый канал:perviy.txt"), QStringLiteral("Культура:kultura.txt")}));
    // Completing the download commits the week: lastdate takes newdate, new returns to 0, the week
    // is added to dats.dat and files.dat is removed.
    QCOMPARE(w.Value("lastdate"), QStringLiteral("14.12.2026"));
    QCOMPARE(w.Value("new"), QStringLiteral("0"));
    QCOMPARE(w.Dir().Read("dats.dat"), QByteArray("14.12.2026\r\n"));
    QVERIFY(!QFile::exists("files.dat"));
    QCOMPARE(f->Panel6->FlatMemo1->toPlainText(), TTextTable::Entry((68) + (offset)));
    // The received channels leave the list, which ends up empty.
    QCOMPARE(f->Panel6->CheckListBox2->count(), 0);
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
    QVERIFY(f->FlatSpeedButton11->isEnabled() && f->Panel6->CheckListBox2->isEnabled());
    // The new week is the last entry of the week list and is shown.
    QCOMPARE(f->FlatComboBox1->count(), 1);
    QCOMPARE(f->FlatComboBox1->currentText(), QStringLiteral("14.12.2026"));
    // Two entries here, matching the two channels received.
    QCOMPARE(f->Panel2->TextListBox1->count(), 2);
    QCOMPARE(f->Panel6->Panel7->text(), TTextTable::Entry((72) + (offset)));

    // Entering the panel again makes the check usable.
    f->FlatSpeedButton12->click();
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
}

void TestReceiving::weekFromAGuideIsAWeekTheUserHas()
{
    // The server's week came first from a guide: its index, one listing and a selection.
    TReceivingRig w({{QStringLiteral("lastdate"), QStringLiteral("07.12.2026")}, {QStringLiteral("new"), QStringLiteral("0")}});
    // dats.dat already holds both weeks while lastdate names the older one, so 14.12.2026 is a
    // week the user has without having downloaded it.
    w.Dir().Write("dats.dat", "07.12.2026\r\n14.12.2026\r\n");
    w.Dir().Write("07122026/aplp.dat", "");
    w.Dir().Write("14122026/aplp.dat", Cp1251Lines({QStringLiteral("Первый канал:perviy.txt")}));
    w.Dir().Write("14122026/perviy.txt", "from the guide\r\n");
    w.Dir().Write("14122026/selpn", "20:00 Film - Первый канал\r\n");
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(nginx_.BaseUrl());
    TChooserAnswer chooser;
    TDialogs::QueueAnswer(true);
    f->Panel6->FlatSpeedButton19->click();
    // The same-week rules: only the channels the week lacks are offered.
    QCOMPARE(TDialogs::Shown(), QStringList{TTextTable::Entry(63) + QStringLiteral("На сервере дата понедельника - 14.12.2026")});
    // Первый канал is already in 14122026/aplp.dat, so only the other two channels are offered.
    QCOMPARE(w.Items(), (QStringList{"Россия", "Культура"}));
    QCOMPARE(w.Marks(), (QList<bool>{false, false}));
    // A known week is not made pending: new stays 0.
    QCOMPARE(w.Value("new"), QStringLiteral("0"));

    w.Mark({0});
    TDialogs::ClearShown();
    f->Panel6->FlatSpeedButton20->click();
    QCOMPARE(TDialogs::Shown(), QStringList());
    // A file already on disk is neither offered nor overwritten.
    QCOMPARE(w.Dir().Read("14122026/perviy.txt"), QByteArray("from the guide\r\n"));
    QCOMPARE(w.Dir().Read("14122026/rossiya.txt"), week_.files.at(1).second);
    // The received channel is appended after the existing line, not written into a fresh list.
    QCOMPARE(w.Dir().Read("14122026/aplp.dat"),
             Cp1251Lines({QStringLiteral("Первый канал:perviy.txt"), QStringLiteral("Россия:rossiya.txt")}));
    // The selection file from the guide passes through the download untouched.
    QCOMPARE(w.Dir().Read("14122026/selpn"), QByteArray("20:00 Film - Первый канал\r\n"));
    // The week is not added to dats.dat a second time, and lastdate stays on the older week.
    QCOMPARE(w.Dir().Read("dats.dat"), QByteArray("07.12.2026\r\n14.12.2026\r\n"));
    QCOMPARE(w.Value("lastdate"), QStringLiteral("07.12.2026"));
}

void TestReceiving::sameWeekListsOnlyMissingChannels()
{
    TReceivingRig w({{QStringLiteral("lastdate"), QStringLiteral("14.12.2026")}, {QStringLiteral("new"), QStringLiteral("0")}});
    // The last week already has the first channel; the second one only as part of a longer line.
    w.Dir().Write("14122026/aplp.dat", Cp1251Lines({QStringLiteral("Первый канал:perviy.txt"), QStringLiteral("XРоссия:rossiya.txtX")}));
    w.Dir().Write("14122026/perviy.txt", "old");
    w.Dir().Write("dats.dat", "14.12.2026\r\n");
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(nginx_.BaseUrl());

    TChooserAnswer chooser;
    TDialogs::QueueAnswer(true);
    f->Panel6->FlatSpeedButton19->click();
    QCOMPARE(TDialogs::Shown(), QStringList{TTextTable::Entry(63) +
                                            QStringLiteral("На сервере дата понедельника - 14.12.2026")});
    // Only Культура is offered, so a line that merely contains Россия:rossiya.txt counts as that
    // channel being present.
    QCOMPARE(w.Items(), QStringList{"Культура"});
    QCOMPARE(w.Marks(), QList<bool>{false});
    // files.dat is rewritten to hold just the channels offered, not the server's full list.
    QCOMPARE(w.Dir().Read("files.dat"), TextFile::Encode(QStringLiteral("Культура:kultura.txt")));
    QCOMPARE(w.Value("new"), QStringLiteral("0"));

    w.Mark({0});
    f->Panel6->FlatSpeedButton20->click();
    // The existing lines are kept byte for byte, the X-wrapped one included, and the new channel
    // is appended last.
    QCOMPARE(w.Dir().Read("14122026/aplp.dat"),
             Cp1251Lines({QStringLiteral("Первый канал:perviy.txt"), QStringLiteral("XРоссия:rossiya.txtX"),
                          QStringLiteral("Культура:kultura.txt")}));
    // The existing file keeps its old content.
    QCOMPARE(w.Dir().Read("14122026/perviy.txt"), QByteArray("old"));
    QCOMPARE(w.Dir().Read("14122026/kultura.txt"), week_.files.at(2).second);
    QCOMPARE(w.Dir().Read("dats.dat"), QByteArray("14.12.2026\r\n"));
    QCOMPARE(w.Value("lastdate"), QStringLiteral("14.12.2026"));
}

void TestReceiving::olderWeekWithoutChannelList()
{
    // new is not set, so only lastdate marks 14.12.2026 as received.
    TReceivingRig w({{QStringLiteral("lastdate"), QStringLiteral("14.12.2026")}});
    w.Dir().Write("14122026/aplp.dat", Cp1251Lines({QStringLiteral("Первый канал:perviy.txt")}));
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(nginx_.BaseUrl());
    // The older week has no channel list on this server: the check ends with the failure report.
    TChooserAnswer chooser(QStringLiteral("07.12.2026"));
    TDialogs::QueueAnswer(true);
    f->Panel6->FlatSpeedButton19->click();
    // Exactly two boxes are shown: first the week report, then a failure starting with Entry 60
    // that names the files.dat address that failed.
    QCOMPARE(TDialogs::Shown().first(), TTextTable::Entry(61) + QStringLiteral("На сервере дата понедельника - 07.12.2026"));
    QCOMPARE(TDialogs::Shown().size(), 2);
    QVERIFY(TDialogs::Shown().last().startsWith(TTextTable::Entry(60)));
    QVERIFY(TDialogs::Shown().last().contains(nginx_.BaseUrl() + QStringLiteral("07122026/files.dat")));
    // The pending date is recorded before the channel list is fetched, so it stays set after the
    // failure.
    QCOMPARE(w.Value("newdate"), QStringLiteral("07.12.2026"));
    const QByteArray log = w.Dir().Read("error.dat");
    // error.dat starts with a line of 50 '=' signs and a blank line, then the raw response from
    // its status line on, and ends after the body's closing html tag with three CRLFs.
    QVERIFY(log.startsWith(QByteArray(50, '=') + "\r\n\r\nHTTP/1.1 404 Not Found\r\n"));
    QVERIFY(log.endsWith("</html>\r\n\r\n\r\n"));
    // Nothing was listed: the check is offered again, and the message area says what failed.
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
    QVERIFY(f->Panel6->FlatMemo1->toPlainText().contains(QLatin1String("404 Not Found")));
}

void TestReceiving::answerNoListsNothing()
{
    // A rig with no settings: no language, no weeks.
    TReceivingRig w;
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(nginx_.BaseUrl());
    TChooserAnswer chooser;
    // Answering no to the question ends the check before anything is listed or recorded.
    TDialogs::QueueAnswer(false);
    f->Panel6->FlatSpeedButton19->click();
    QCOMPARE(f->Panel6->CheckListBox2->count(), 0);
    QVERIFY(!QFile::exists("files.dat"));
    // The "unset" default tells a missing key from an empty value: neither key was written.
    QCOMPARE(w.Value("newdate", "unset"), QStringLiteral("unset"));
    QCOMPARE(w.Value("new", "unset"), QStringLiteral("unset"));
    QCOMPARE(f->Panel6->FlatMemo1->toPlainText(), QStringLiteral("No channels to receive are listed."));
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
}

void TestReceiving::downloadWithNothingListedReceivesNothing()
{
    TReceivingRig w;
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(nginx_.BaseUrl());
    TChooserAnswer chooser;
    TDialogs::QueueAnswer(false);
    f->Panel6->FlatSpeedButton19->click();
    TDialogs::ClearShown();
    // The check listed nothing, so the download has no row to mark.
    f->Panel6->FlatSpeedButton20->click();
    QCOMPARE(TDialogs::Shown(), QStringList());
    QCOMPARE(f->Panel6->FlatMemo1->toPlainText(), QStringLiteral("No channel is marked: nothing was received."));
    // An empty download is no failure and logs nothing.
    QVERIFY(!QFile::exists("error.dat"));
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
    QCOMPARE(w.Dir().Read("dats.dat"), QByteArray());
    // QDir() is the current directory; no week directory was created in it.
    QCOMPARE(QDir().entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

void TestReceiving::missingChannelFileEndsTheDownload()
{
    TReceivingRig w;
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(nginx_.BaseUrl());
    TChooserAnswer chooser;
    TDialogs::QueueAnswer(true);
    f->Panel6->FlatSpeedButton19->click();
    // A channel the server lists but does not hold, between two it does.
    w.Dir().Write("files.dat", TextFile::Encode(QStringLiteral("Первый канал:perviy.txt\r\nНет:missing.txt\r\nКультура:kultura.txt")));
    w.Mark({0, 1, 2});
    TDialogs::ClearShown();
    f->Panel6->FlatSpeedButton20->click();
    // The download stops at the first missing file: one box, naming missing.txt's address.
    QCOMPARE(TDialogs::Shown().size(), 1);
    QVERIFY(TDialogs::Shown().first().startsWith(TTextTable::Entry(60)));
    QVERIFY(TDialogs::Shown().first().contains(nginx_.BaseUrl() + QStringLiteral("14122026/missing.txt")));
    // Channels before the failure are kept and listed in aplp.dat; kultura.txt, after it, is never
    // fetched.
    QCOMPARE(w.Dir().Read("14122026/aplp.dat"), Cp1251Lines({QStringLiteral("Первый канал:perviy.txt")}));
    QVERIFY(!QFile::exists("14122026/kultura.txt"));
    // Nothing is committed: files.dat stays, lastdate stays empty, new stays 1 and dats.dat stays
    // empty, so the week is still pending.
    QVERIFY(QFile::exists("files.dat"));
    QCOMPARE(w.Value("lastdate"), QString());
    QCOMPARE(w.Value("new"), QStringLiteral("1"));
    QCOMPARE(w.Dir().Read("dats.dat"), QByteArray());
    QVERIFY(w.Dir().Read("error.dat").contains("404 Not Found"));
    QVERIFY(f->Panel6->FlatMemo1->toPlainText().startsWith(QLatin1String("The download failed: HTTP/1.1 404 Not Found")));
    // All three rows stay in the list, so the download can be tried again.
    QCOMPARE(f->Panel6->CheckListBox2->count(), 3);
    QCOMPARE(w.VisibleButtons(), QStringList{"FlatSpeedButton19"});
}

void TestReceiving::publishedDirectory()
{
    // What skarvel-publish writes is what the window fetches, byte for byte.
    QTemporaryDir published;
    // The programmes start on 14, 15 and 16 December 2026, all in the week whose Monday is
    // 14.12.2026, so the published tree should hold one week.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<tv>
  <channel id="one.ru"><display-name>Первый канал</display-name></channel>
  <channel id="ntv.ru"><display-name>НТВ</display-name></channel>
  <programme start="20261214063000 +0300" channel="one.ru"><title>Доброе утро</title><desc>Утренний эфир.</desc></programme>
  <programme start="20261215003000 +0300" channel="one.ru"><title>Ночные новости</title></programme>
  <programme start="20261216190000 +0300" channel="ntv.ru"><title>Сегодня</title></programme>
</tv>
)";
    QFile in(published.filePath("in.xml"));
    // The whole document must be written before the tool reads it.
    QVERIFY(in.open(QIODevice::WriteOnly) && in.write(xml) == xml.size());
    in.close();
    QProcess publish;
    // The tool's path comes from the SKARVEL_PUBLISH environment variable; an unset variable gives
    // an empty program name, and the start fails.
    publish.start(qEnvironmentVariable("SKARVEL_PUBLISH"),
                  {"-z", "+03:00", in.fileName(), published.filePath("www")});
    // The wait is capped at 30 s, and a run that has not finished by then fails the test.
    QVERIFY(publish.waitForFinished(30000));
    QCOMPARE(publish.exitCode(), 0);
    TNginx server;
    QString error;
    // A second server on the published tree, separate from nginx_ and the tree written by
    // WriteServerDirectory.
    QVERIFY2(server.Start(published.filePath("www"), &error), qPrintable(error));

    TReceivingRig w;
    TSkarvelForm *f = w.Form();
    w.EnterReceivingPanel(server.BaseUrl());
    TChooserAnswer chooser;
    TDialogs::QueueAnswer(true);
    f->Panel6->FlatSpeedButton19->click();
    // One week is offered, as the programme dates imply.
    QCOMPARE(chooser.offered, QStringList{"14.12.2026"});
    // The list shows the display names, while the files take their names from the channel ids plus
    // .txt.
    QCOMPARE(w.Items(), (QStringList{"Первый канал", "НТВ"}));
    w.Mark({0, 1});
    f->Panel6->FlatSpeedButton20->click();
    // Shown is not cleared after the check, so this single box is the check's report; the download
    // adds none.
    QCOMPARE(TDialogs::Shown().size(), 1);
    // Each downloaded file must equal what the tool wrote, byte for byte.
    for (const char *name : {"one.ru.txt", "ntv.ru.txt"}) {
        QFile served(published.filePath(QStringLiteral("www/14122026/") + QLatin1String(name)));
        QVERIFY(served.open(QIODevice::ReadOnly));
        QCOMPARE(w.Dir().Read(QStringLiteral("14122026/") + QLatin1String(name)), served.readAll());
    }
    QCOMPARE(w.Dir().Read("14122026/aplp.dat"), Cp1251Lines({"Первый канал:one.ru.txt", "НТВ:ntv.ru.txt"}));
    QCOMPARE(f->FlatComboBox1->currentText(), QStringLiteral("14.12.2026"));
    QCOMPARE(f->Panel2->TextListBox1->count(), 2);
}

QTEST_MAIN(TestReceiving)
#include "test_receiving.moc"
