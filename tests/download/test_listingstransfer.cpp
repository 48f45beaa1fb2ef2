// The update check and the channel download without a window: the workflow
// against a scripted listings server, its outputs recorded.
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "skarvel/download/TListingsTransfer.h"
#include "skarvel/net/TTransferSession.h"
#include "common/TTextTable.h"
#include "tests/support/TStoreBuilder.h"
#include "tests/support/TestServers.h"
#include "tests/support/TestSupport.h"

#include <QtTest>
#include <functional>

namespace {

// Stands in for the window. Every call the transfer makes on its outputs is appended to events as
// one line that starts with a word for the kind of call, so a test can compare the whole sequence
// at once. The hooks let a test act at the very moment a week is chosen, a question is asked or a
// progress text is shown.
struct TRecordingOutputs : TTransferOutputs
{
    QStringList events;
    // The week ChooseWeek returns unless a test sets another; it is the first label the scripted
    // server lists in newWeekIsCheckedThenDownloaded.
    QString chosen = QStringLiteral("14.12.2026");
    // What Ask returns; true lets the check go on past its question.
    bool answer = true;
    std::function<void()> whileChoosing;
    std::function<void()> whileAsking;
    std::function<void(const QString &)> onProgress;

    QString ChooseWeek(const QStringList &labels) override
    {
        // The labels are joined with commas, so the recorded line keeps the offered order, e.g.
        // "choose 14.12.2026,07.12.2026".
        events << QStringLiteral("choose ") + labels.join(QLatin1Char(','));
        // The hook runs after the event is recorded and before the answer is returned, so whatever
        // it does happens while the transfer waits for the choice.
        if (whileChoosing)
            whileChoosing();
        return chosen;
    }
    bool Ask(const QString &question) override
    {
        events << QStringLiteral("ask ") + question;
        if (whileAsking)
            whileAsking();
        return answer;
    }
    void Tell(const QString &text) override { events << QStringLiteral("tell ") + text; }
    void ReportError(const QString &text) override { events << QStringLiteral("error ") + text; }
    void ShowProgress(const QString &text) override
    {
        events << QStringLiteral("progress ") + text;
        // The hook gets the bare text without the "progress " prefix, so a test can match on the
        // message itself.
        if (onProgress)
            onProgress(text);
    }
    void ClearOffers() override { events << QStringLiteral("clear"); }
    void ListOffers(const QList<TListingsUpdater::TOffer> &offers) override
    {
        QStringList shown;
        for (const auto &o : offers)
            shown << o.name + (o.marked ? QStringLiteral("+") : QString());
        events << QStringLiteral("offers ") + shown.join(QLatin1Char(','));
    }
    void NewWeekReceived(const QString &label) override { events << QStringLiteral("week ") + label; }
};

QByteArray ok(const QByteArray &body)
{
    // A scripted reply with status 200 and the given body.
    return TScriptedServer::Reply(200, body);
}

QByteArray requestPath(const QByteArray &request)
{
    // Takes the request target from the first line of a raw HTTP request: "GET /tv/datas.dat
    // HTTP/1.0\r\n..." gives "/tv/datas.dat". value(1) gives an empty array when the line has no
    // second field.
    return request.left(request.indexOf("\r\n")).split(' ').value(1);
}

} // namespace

using TStepEnd = TListingsTransfer::TStepEnd;

class TestListingsTransfer : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTempProgramDir> dir;
    // Rebuilt in each init after the settings file is reset, so every test starts from the markers
    // the store builder wrote.
    std::unique_ptr<TSettingsStore> store;
    // One session shared by the tests. cleanup closes it and init clears its abort, so an abort in
    // one test does not reach the next.
    TTransferSession transfer;
    TRecordingOutputs outputs;
    std::unique_ptr<TScriptedServer> serverHolder;
    TScriptedServer &server() { return *serverHolder; }

    // The request targets in the order the scripted server received them.
    QList<QByteArray> paths() const
    {
        QList<QByteArray> out;
        for (const QByteArray &r : serverHolder->Requests())
            out << requestPath(r);
        return out;
    }

private slots:
    void init()
    {
        dir = std::make_unique<TTempProgramDir>();
        ResetSettingsFile();
        TStoreBuilder(*dir).Markers();
        store = std::make_unique<TSettingsStore>();
        // A fixed timeout of 30 from the source, independent of any settings.
        transfer.SetTimeoutSource([] { return 30; });
        // Drops the events, answers and hooks left by the previous test.
        outputs = TRecordingOutputs();
        serverHolder = std::make_unique<TScriptedServer>();
        transfer.ClearAbort();
        // English texts, so literal messages such as "The check failed: ..." compare as written.
        TTextTable::SetLanguageOffset(TTextTable::English);
    }
    void cleanup()
    {
        transfer.CloseSession();
        store.reset();
        serverHolder.reset();
        dir.reset();
    }

    void newWeekIsCheckedThenDownloaded()
    {
        TListingsTransfer listings(transfer, *store, outputs);
        // Three replies in the order the check asks for them: the week list, the chosen week's
        // date, and that week's channel list in the colon-separated form, encoded by
        // TextFile::Encode.
        server().Queue(ok("14.12.2026\r\n07.12.2026\r\n"));
        server().Queue(ok("14.12.2026"));
        server().Queue(ok(TextFile::Encode(QStringLiteral("Первый:perviy.txt:Россия:rossiya.txt:"))));
        QCOMPARE(listings.CheckForUpdate(server().Url("/tv")), TStepEnd::Completed);
        transfer.CloseSession();
        // The label "14.12.2026" becomes the directory "14122026" once its dots are dropped; only
        // the chosen week's files are fetched after the list.
        QCOMPARE(paths(), (QList<QByteArray>{"/tv/datas.dat", "/tv/14122026/data.dat", "/tv/14122026/files.dat"}));
        QCOMPARE(outputs.events,
                 (QStringList{"clear", "progress " + TextOf(59), "choose 14.12.2026,07.12.2026",
                              "ask " + TextOf(61) + "На сервере дата понедельника - 14.12.2026",
                              "progress " + TextOf(62), "offers Первый,Россия", "progress " + TextOf(64)}));
        // The week path ends with a slash so file names can be appended directly.
        QCOMPARE(listings.ServerWeekPath(), QString("14122026/"));
        // After the check the week is pending: the new-week flag is set and its date stored, while
        // the last date waits for the download.
        QVERIFY(store->ReadFlag(SettingsKeys::NewWeek));
        QCOMPARE(store->ReadText(SettingsKeys::NewDate), QString("14.12.2026"));

        outputs.events.clear();
        server().Queue(ok("listing of rossiya"));
        // The flags pick offers by position: only the second, Россия, is wanted, and it is the
        // only file fetched.
        QCOMPARE(listings.Download(server().Url("/tv"), {false, true}), TStepEnd::Completed);
        QCOMPARE(listings.ReceivedCount(), 1);
        QCOMPARE(paths().last(), QByteArray("/tv/14122026/rossiya.txt"));
        QCOMPARE(outputs.events, (QStringList{"progress " + TextOf(67) + "Россия", "week 14.12.2026",
                                              "progress " + TextOf(68), "clear"}));
        QCOMPARE(dir->Read("14122026/rossiya.txt"), QByteArray("listing of rossiya"));
        // The finished download lists the week in dats.dat with a CR LF line end, stores it as the
        // last date and clears the new-week flag.
        QCOMPARE(dir->Read("dats.dat"), QByteArray("14.12.2026\r\n"));
        QCOMPARE(store->ReadText(SettingsKeys::LastDate), QString("14.12.2026"));
        QVERIFY(!store->ReadFlag(SettingsKeys::NewWeek));
    }

    // A reply other than 200 is told once, with its address, and logged; the
    // message area says what failed.
    void failedReplyIsToldAndLogged()
    {
        TListingsTransfer listings(transfer, *store, outputs);
        server().Queue(TScriptedServer::Reply(404, "gone"));
        // The failure ends as Reported rather than Error, since it was told to the user.
        QCOMPARE(listings.CheckForUpdate(server().Url("/tv")), TStepEnd::Reported);
        const QString url = server().Url("/tv/datas.dat");
        // Four events: the clear, the first progress text, one tell that names the address, and a
        // last progress text with the status line.
        QCOMPARE(outputs.events.size(), 4);
        QCOMPARE(outputs.events.mid(0, 2), (QStringList{"clear", "progress " + TextOf(59)}));
        QVERIFY(outputs.events.at(2).startsWith("tell " + TextOf(60)) && outputs.events.at(2).contains(url));
        QCOMPARE(outputs.events.at(3), "progress The check failed: HTTP/1.0 404 Other (" + url + ")");
        // error.dat records both the status and the body of the failed reply.
        QVERIFY(dir->Read("error.dat").contains(" 404 "));
        QVERIFY(dir->Read("error.dat").contains("gone"));
    }

    // A week label that would leave the program directory is refused before
    // it becomes a path.
    void refusedWeekLabelWritesNothing()
    {
        TListingsTransfer listings(transfer, *store, outputs);
        server().Queue(ok("14.12.2026\r\n"));
        // A label with ".." in it: only the week list is requested and no week date is stored.
        outputs.chosen = QStringLiteral("14.12.2026/../../x");
        QCOMPARE(listings.CheckForUpdate(server().Url("/tv")), TStepEnd::Reported);
        QCOMPARE(server().Requests().size(), 1);
        // The refusal is told just before the final progress text: the same opening text as a
        // failed reply, then a blank line.
        QVERIFY(outputs.events.at(outputs.events.size() - 2).startsWith("tell " + TextOf(60) + "\n\n"));
        QVERIFY(!store->Contains("Main", "newdate"));
    }

    void badAddressEndsWithAnError()
    {
        TListingsTransfer listings(transfer, *store, outputs);
        // An ftp address is refused before any connection and ends as Error, not Reported.
        QCOMPARE(listings.CheckForUpdate(QStringLiteral("ftp://example")), TStepEnd::Error);
        // One error box that says where the address is set, and the message area.
        QCOMPARE(outputs.events.size(), 3);
        QVERIFY(outputs.events.at(1).startsWith("error ") && outputs.events.at(1).contains("\"Options\" panel"));
        QVERIFY(outputs.events.at(2).startsWith("progress The check failed: "));
        QVERIFY(server().Requests().isEmpty());
    }

    // The window closing while the user chooses the week or answers the
    // question takes the settings with it; the check ends with its error
    // instead of writing anywhere.
    void closedWindowEndsTheCheck_data()
    {
        QTest::addColumn<bool>("whileAsking");
        // In this row the window closes during ChooseWeek; in the next, during Ask.
        QTest::newRow("while choosing") << false;
        QTest::newRow("while asking") << true;
    }
    void closedWindowEndsTheCheck()
    {
        QFETCH(bool, whileAsking);
        // A session of its own: once its window has closed, it opens no other.
        TTransferSession closing;
        closing.SetTimeoutSource([] { return 30; });
        TListingsTransfer listings(closing, *store, outputs);
        (whileAsking ? outputs.whileAsking : outputs.whileChoosing) = [&closing] { closing.CloseWindow(); };
        server().Queue(ok("14.12.2026\r\n"));
        server().Queue(ok("14.12.2026"));
        QCOMPARE(listings.CheckForUpdate(server().Url("/tv")), TStepEnd::Error);
        // Nobody is left to tell, and nothing is fetched after the window went.
        QVERIFY(!outputs.events.last().startsWith("error "));
        // Closing while choosing leaves only the week list fetched; closing while asking comes
        // after the date request, so two requests.
        QCOMPARE(server().Requests().size(), whileAsking ? 2 : 1);
    }

    // The abort button stops the download before its next request.
    void abortStopsBeforeTheNextChannel()
    {
        TListingsTransfer listings(transfer, *store, outputs);
        // A pending week set up directly, without a check: flag, date and a files.dat with two
        // offers, one per line.
        store->WriteFlag(SettingsKeys::NewWeek, true);
        store->WriteText(SettingsKeys::NewDate, "14.12.2026");
        dir->Write("files.dat", TextFile::Encode(QStringLiteral("Первый:perviy.txt\r\nРоссия:rossiya.txt\r\n")));
        // Only one reply is queued: the second channel must never be requested.
        server().Queue(ok("first"));
        // Pressed while the second channel is announced.
        outputs.onProgress = [this](const QString &text) {
            // The progress text for a channel ends with its name, so the abort is pressed as the
            // second channel is announced.
            if (text.endsWith(QStringLiteral("Россия")))
                transfer.Abort();
        };
        // Both channels are wanted, yet the download ends Cancelled.
        QCOMPARE(listings.Download(server().Url("/tv"), {true, true}), TStepEnd::Cancelled);
        QCOMPARE(server().Requests().size(), 1);
        // The channel received before the abort stays on disk.
        QCOMPARE(dir->Read("14122026/perviy.txt"), QByteArray("first"));
        QVERIFY(!QFile::exists("14122026/rossiya.txt"));
        // A cancelled download does not set the last date.
        QVERIFY(!store->Contains("Main", "lastdate"));
    }

    // Channels kept after a cancel that the week's index then cannot take are
    // not received after all: that is told, not left behind the cancel's note.
    void failedCommitAfterCancelIsTold()
    {
        TListingsTransfer listings(transfer, *store, outputs);
        store->WriteFlag(SettingsKeys::NewWeek, true);
        store->WriteText(SettingsKeys::NewDate, "14.12.2026");
        dir->Write("files.dat", TextFile::Encode(QStringLiteral("Первый:perviy.txt\r\nРоссия:rossiya.txt\r\n")));
        server().Queue(ok("first"));
        outputs.onProgress = [this](const QString &text) {
            if (text.endsWith(QStringLiteral("Россия"))) {
                // The index cannot be written now: a folder stands in its place.
                QFile::remove("14122026/aplp.dat");
                QDir().mkpath("14122026/aplp.dat");
                transfer.Abort();
            }
        };
        const TStepEnd end = listings.Download(server().Url("/tv"), {true, true});
        // On failure the recorded events are printed to show which way the download ended.
        QVERIFY2(end == TStepEnd::Error, qPrintable(outputs.events.join(QLatin1Char('\n'))));
        const QStringList errors = outputs.events.filter(QRegularExpression("^error "));
        // Exactly one error box, and it names the index file that could not be written.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains("aplp.dat"), qPrintable(errors[0]));
        QVERIFY(!store->Contains("Main", "lastdate"));
    }
};

// Runs under a core application; no window is needed.
QTEST_GUILESS_MAIN(TestListingsTransfer)
#include "test_listingstransfer.moc"
