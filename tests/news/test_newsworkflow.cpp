/*
 * Drives TNewsWorkflow against a scripted session, a sink that records output calls, a temporary
 * cache directory, settings and a fixed clock. Each test builds a TRig, whose workflow holds
 * references to the other rig members, runs RunNewsSource in Download or View mode, and checks the
 * outcome, the session's call log, the order of output events and the cache file on disk. Many
 * tests pin what a failure must leave unchanged: the shown lines and the cached file. Sources are
 * found by button name through FindNewsSource.
 */
#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "skarvel/news/NewsText.h"
#include "skarvel/news/RateRules.h"
#include "skarvel/news/TNewsCache.h"
#include "skarvel/news/TNewsWorkflow.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// A session that answers from a script and records what it was asked.
class TFakeSession : public TNewsSession
{
public:
    // Makes IsBusy report a transfer in progress without any session being open.
    bool busy = false;
    bool openFails = false;
    bool getFails = false;
    // Only 200 counts as success, so a 302 or 404 reply is a failure even when Get returns true.
    int status = 200;
    QByteArray body;
    // Runs inside Get, after the call is recorded, to start a second run while this transfer
    // waits.
    std::function<void()> duringGet;
    QStringList calls;

    // An open session also counts as busy, which is what refuses a run started from duringGet.
    bool IsBusy() const override { return busy || open_; }
    bool OpenSession(QString *error) override
    {
        calls << QStringLiteral("open");
        if (openFails) {
            *error = QStringLiteral("bad proxy port");
            return false;
        }
        open_ = true;
        return true;
    }
    bool Get(const QString &url, QString *error) override
    {
        calls << QStringLiteral("get ") + url;
        if (duringGet)
            duringGet();
        if (getFails) {
            *error = QStringLiteral("Host not found: bank.example");
            return false;
        }
        return true;
    }
    bool IsSuccess() const override { return status == 200; }
    int StatusCode() const override { return status; }
    QByteArray Body() const override { return body; }
    void CloseSession() override
    {
        calls << QStringLiteral("close");
        open_ = false;
    }
    void Abort() override { calls << QStringLiteral("abort"); }

private:
    // Set by OpenSession and cleared by CloseSession.
    bool open_ = false;
};

class TRecordingOutputs : public TNewsOutputs
{
public:
    // One entry per output call, in call order, so tests compare whole sequences.
    QStringList events;
    // Starts non-empty so a test can tell whether SetLines replaced or emptied what was shown.
    QStringList lines{QStringLiteral("text shown before")};

    void ShowTextArea() override { events << QStringLiteral("text area"); }
    void ShowPageArea() override { events << QStringLiteral("page area"); }
    void SetLines(const QStringList &l) override
    {
        events << QStringLiteral("lines");
        lines = l;
    }
    void ShowPage(const QString &address) override { events << QStringLiteral("page ") + address; }
    void ShowSavedPage(const QString &page, const QString &address) override
    {
        // An empty page logs "no saved page" instead of the address.
        events << (page.isEmpty() ? QStringLiteral("no saved page") : QStringLiteral("saved page ") + address);
        savedPage = page;
    }
    QString savedPage;
    void ShowMessage(const QString &text) override { events << QStringLiteral("message ") + text; }
    void ShowStatus(const QString &text) override { events << QStringLiteral("status ") + text; }
    void ReleaseSourceGroup() override { events << QStringLiteral("release"); }
};

// Finds the source by button name; the assert stops the test when none matches.
const TNewsSource &Source(const char *button)
{
    const TNewsSource *s = FindNewsSource(QLatin1String(button));
    Q_ASSERT(s);
    return *s;
}

// A one-rate reply; its code, nominal, name and value make up the row the download test expects.
QByteArray CbrReply()
{
    return TextFile::Encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?><ValCurs><Valute><NumCode>840</NumCode>"
        "<CharCode>USD</CharCode><Nominal>1</Nominal><Name>Доллар США</Name><Value>78,1234</Value></Valute></ValCurs>"));
}

} // namespace

class TestNewsWorkflow : public QObject
{
    Q_OBJECT

    struct TRig
    {
        TTempProgramDir dir;
        TSettingsStore settings;
        // A fixed time, so the day in request addresses and shown text is known.
        TFixedClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 30))};
        TFakeSession session;
        // Needs dir's path, so it must come after dir; members are initialised in declaration
        // order.
        TNewsCache cache{dir.Path()};
        TRecordingOutputs outputs;
        // Declared last because it keeps references to the members above.
        TNewsWorkflow workflow{session, cache, outputs, settings, clock};
        // With "." the day, month and year are joined by dots in the query.
        TRig() { workflow.SetDateSeparator(QStringLiteral(".")); }
    };

private slots:
    // Runs before every test so settings written by one do not reach the next.
    void init() { ResetSettingsFile(); }

    void downloadShowsAndCaches()
    {
        TRig rig;
        rig.session.body = CbrReply();
        QCOMPARE(rig.workflow.RunNewsSource(Source("FlatSpeedButton40"), TNewsWorkflow::Mode::Download),
                 TNewsWorkflow::Outcome::Shown);
        // Open, one get, close: the session is closed after a successful fetch too.
        QCOMPARE(rig.session.calls,
                 (QStringList{"open", "get https://www.cbr.ru/scripts/XML_daily.asp?date_req=13.12.2026", "close"}));
        // Success adds no status or message: the text area, the lines, then the source group
        // released.
        QCOMPARE(rig.outputs.events, (QStringList{"text area", "lines", "release"}));
        QCOMPARE(rig.outputs.lines.first(), RateRules::CbrAttribution);
        QVERIFY(rig.outputs.lines.at(3).contains(QStringLiteral(" с 13.12.2026 ")));
        QVERIFY(rig.outputs.lines.contains(QStringLiteral("840\tUSD\t1\tДоллар США\t78,1234")));
        // The cache holds exactly the shown lines, in RTF.
        QCOMPARE(TNewsCache::FromRtf(rig.dir.Read(QStringLiteral("kurs_cbr.nws"))), rig.outputs.lines);

        // View mode shows exactly what the download showed, without the network.
        TRecordingOutputs later;
        TFakeSession offline;
        offline.getFails = true;
        TNewsWorkflow viewer(offline, rig.cache, later, rig.settings, rig.clock);
        QCOMPARE(viewer.RunNewsSource(Source("FlatSpeedButton40"), TNewsWorkflow::Mode::View),
                 TNewsWorkflow::Outcome::Shown);
        QCOMPARE(later.lines, rig.outputs.lines);
        QVERIFY(offline.calls.isEmpty());
    }

    void failedFetchChangesNothing_data()
    {
        QTest::addColumn<bool>("openFails");
        QTest::addColumn<bool>("getFails");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QTest::newRow("session not opened") << true << false << 200 << "bad proxy port";
        QTest::newRow("host not found") << false << true << 200 << "Host not found: bank.example";
        QTest::newRow("not found") << false << false << 404 << "404";
        QTest::newRow("redirect not followed") << false << false << 302 << "302";
    }
    void failedFetchChangesNothing()
    {
        QFETCH(bool, openFails);
        QFETCH(bool, getFails);
        QFETCH(int, status);
        QFETCH(QString, reason);
        TRig rig;
        // An older cache that no failed fetch may touch.
        rig.dir.Write(QStringLiteral("kurs_nbu.nws"), TNewsCache::ToRtf({QStringLiteral("yesterday")}));
        rig.session.openFails = openFails;
        rig.session.getFails = getFails;
        rig.session.status = status;
        // A body is present, yet none of these failures may show or cache it.
        rig.session.body = QByteArrayLiteral("<html>error page</html>");
        QCOMPARE(rig.workflow.RunNewsSource(Source("FlatSpeedButton39"), TNewsWorkflow::Mode::Download),
                 TNewsWorkflow::Outcome::FetchFailed);
        // Every failure path closes the session, even when opening it failed.
        QCOMPARE(rig.session.calls.last(), QStringLiteral("close"));
        QCOMPARE(rig.outputs.lines, QStringList{QStringLiteral("text shown before")});
        // Three events: the area, one status naming the reason, then release.
        QCOMPARE(rig.outputs.events.size(), 3);
        QVERIFY2(rig.outputs.events.at(1).startsWith(QStringLiteral("status ")) &&
                     rig.outputs.events.at(1).contains(reason),
                 qPrintable(rig.outputs.events.at(1)));
        QCOMPARE(rig.outputs.events.last(), QStringLiteral("release"));
        QCOMPARE(TNewsCache::FromRtf(rig.dir.Read(QStringLiteral("kurs_nbu.nws"))), QStringList{QStringLiteral("yesterday")});
        // Only the old cache remains: no partial or temporary file is left.
        QCOMPARE(QDir(rig.dir.Path()).entryList(QDir::Files), QStringList{QStringLiteral("kurs_nbu.nws")});
    }

    void viewWithoutCache()
    {
        TRig rig;
        QCOMPARE(rig.workflow.RunNewsSource(Source("FlatSpeedButton48"), TNewsWorkflow::Mode::View),
                 TNewsWorkflow::Outcome::NoCache);
        // The text area is emptied: another source's text left there would read as this one's.
        QCOMPARE(rig.outputs.events,
                 (QStringList{"text area", "lines",
                              QStringLiteral("message Сохраненных новостей нет. Надо получить последние новости из Интернет."),
                              "release"}));
        // SetLines was called with an empty list.
        QVERIFY(rig.outputs.lines.isEmpty());
        QVERIFY(rig.session.calls.isEmpty());
    }

    // A page source in view mode shows its kept page in the page area, or says
    // there is none; its text never lands in the text area as raw markup.
    void pageSourceViewShowsTheSavedPage()
    {
        TRig rig;
        const TNewsSource &lottery = Source("FlatSpeedButton52");
        // The lottery source has no saved page yet.
        QCOMPARE(rig.workflow.RunNewsSource(lottery, TNewsWorkflow::Mode::View), TNewsWorkflow::Outcome::NoCache);
        QCOMPARE(rig.outputs.events,
                 (QStringList{"page area", "no saved page", QStringLiteral("message ") + lottery.emptyCacheMessage,
                              "release"}));

        rig.outputs.events.clear();
        const QStringList page{QStringLiteral("<html><head><title>Тираж</title></head>"),
                               QStringLiteral("<body>1 2 3</body></html>")};
        // The workflow reads lottery.cacheFile back as the saved page.
        rig.dir.Write(lottery.cacheFile, TNewsCache::ToRtf(page));
        QCOMPARE(rig.workflow.RunNewsSource(lottery, TNewsWorkflow::Mode::View), TNewsWorkflow::Outcome::Shown);
        // A page source still sets lines, then shows the saved page with its own address.
        QCOMPARE(rig.outputs.events, (QStringList{"page area", "lines",
                                                  QStringLiteral("saved page https://unl.ua/pages/express.shtml"),
                                                  "release"}));
        // The page handed over is the cached lines joined with newlines.
        QCOMPARE(rig.outputs.savedPage, page.join(QLatin1Char('\n')));
        QVERIFY(rig.session.calls.isEmpty());
    }

    // A 200 reply with no rates in it (an error page, a document in another
    // encoding than it declares, one cut short before its rows) is a failed
    // fetch that names the address: the rates shown and cached stay.
    void replyWithoutRatesChangesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("nbu page: an html error page")
            << "FlatSpeedButton39" << "page"
            << QByteArrayLiteral("<html><body><h1>502 Bad Gateway</h1></body></html>");
        // The declaration says utf-8, but the Cyrillic text goes through TextFile::Encode, so the
        // bytes do not match it.
        QTest::newRow("nbu xml: in another encoding than declared")
            << "FlatSpeedButton39" << "xml"
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?><exchange><currency><txt>" +
                   TextFile::Encode(QStringLiteral("Долар США")) + "</txt><rate>41.5</rate></currency></exchange>";
        // Keeps the reply up to the first "<Num", cutting inside the first rate row's first tag.
        QTest::newRow("cbr: cut short before its rows")
            << "FlatSpeedButton40" << "xml" << CbrReply().left(CbrReply().indexOf("<NumCode>") + 4);
        QTest::newRow("cbr: an html error page")
            << "FlatSpeedButton40" << "xml" << QByteArrayLiteral("<html><body>Service unavailable</body></html>");
        QTest::newRow("nbk page: empty") << "FlatSpeedButton48" << "page" << QByteArray();
        QTest::newRow("nbk rss: no items")
            << "FlatSpeedButton48" << "rss" << QByteArrayLiteral("<rss><channel><title>Rates</title></channel></rss>");
    }
    void replyWithoutRatesChangesNothing()
    {
        QFETCH(QString, button);
        QFETCH(QString, format);
        QFETCH(QByteArray, body);
        TRig rig;
        const TNewsSource &source = *FindNewsSource(button);
        // The "<key>Format" setting picks which parser reads the reply.
        QVERIFY(rig.settings.WriteText(QStringLiteral("News"), source.key + QStringLiteral("Format"), format));
        const QByteArray cached = TNewsCache::ToRtf({QStringLiteral("yesterday's rates")});
        rig.dir.Write(source.cacheFile, cached);
        rig.session.body = body;
        QCOMPARE(rig.workflow.RunNewsSource(source, TNewsWorkflow::Mode::Download), TNewsWorkflow::Outcome::FetchFailed);
        QCOMPARE(rig.outputs.lines, QStringList{QStringLiteral("text shown before")});
        QCOMPARE(rig.dir.Read(source.cacheFile), cached);
        // The address the workflow requested, derived from the settings and the workflow's day.
        const QString address = RequestAddress(source, rig.settings, rig.workflow.Today());
        QCOMPARE(rig.outputs.events,
                 (QStringList{"text area",
                              QStringLiteral("status ") +
                                  TNewsWorkflow::FetchFailedText(TNewsWorkflow::NothingBuiltReason(address)),
                              "release"}));
        // The status must name the address that gave nothing.
        QVERIFY(rig.outputs.events.at(1).contains(address));
    }

    // A reply with a line far longer than anyone reads, and one longer in all:
    // what is shown and cached is cut, with a note, and view mode shows it again.
    void longTextIsBounded_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("cutLines");
        QTest::addColumn<bool>("cutInAll");
        QTest::newRow("one line of 300,000 characters") << QByteArray(300000, 'a') << 1 << false;
        // Three of the four lines are over the bound and "short" stays whole, so this row needs
        // MaxShownLineChars below 10001.
        QTest::newRow("three lines over the line bound")
            << QByteArray(20000, 'b') + "\r\n" + QByteArray(15000, 'c') + "\r\nshort\r\n" + QByteArray(10001, 'd') << 3
            << false;
        // 16 bytes times 140,000 is 2,240,000 bytes of lines short enough to keep whole; only the
        // whole-text note appears.
        QTest::newRow("2 MB of short lines") << QByteArray("a line of news\r\n").repeated(140000) << 0 << true;
        // 150 lines of 40,000 letters; the row expects 99 line notes before the whole-text note
        // ends the text.
        QTest::newRow("6 MB in long lines") << (QByteArray(40000, 'e') + "\r\n").repeated(150) << 99 << true;
    }
    void longTextIsBounded()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, cutLines);
        QFETCH(bool, cutInAll);
        TRig rig;
        const TNewsSource &ezhe = Source("FlatSpeedButton47");
        rig.session.body = body;
        QCOMPARE(rig.workflow.RunNewsSource(ezhe, TNewsWorkflow::Mode::Download), TNewsWorkflow::Outcome::Shown);
        const QStringList shown = rig.outputs.lines;
        qsizetype total = 0;
        int notes = 0;
        for (const QString &line : shown) {
            // Every shown line, notes included, stays within the line bound.
            QVERIFY(line.size() <= NewsText::MaxShownLineChars);
            // Plus one for the line break between lines.
            total += line.size() + 1;
            // Line notes are told apart by their "[... " start and "were left out]" end.
            notes += line.startsWith(QStringLiteral("[... ")) && line.endsWith(QStringLiteral("were left out]")) ? 1 : 0;
        }
        QVERIFY(total <= NewsText::MaxShownChars);
        if (cutInAll) {
            QCOMPARE(shown.last(), NewsText::TextCutNote());
            QCOMPARE(notes, cutLines);
        } else {
            QCOMPARE(notes, cutLines);
            // The exact note is checked only for the 300,000-character line, where 300000 −
            // MaxShownLineChars characters were dropped.
            QVERIFY(shown.contains(NewsText::LineCutNote(300000 - NewsText::MaxShownLineChars)) || cutLines != 1);
            // The attribution after the body is still there.
            QCOMPARE(shown.last().left(25), QStringLiteral("Ответственный редактор - "));
        }
        // The cache holds the bounded text, not the raw reply.
        QCOMPARE(TNewsCache::FromRtf(rig.dir.Read(ezhe.cacheFile)), shown);

        TRecordingOutputs later;
        TNewsWorkflow viewer(rig.session, rig.cache, later, rig.settings, rig.clock);
        // View mode reads the bounded cache back and must show it unchanged.
        QCOMPARE(viewer.RunNewsSource(ezhe, TNewsWorkflow::Mode::View), TNewsWorkflow::Outcome::Shown);
        QCOMPARE(later.lines, shown);
    }

    // A cache written whole before the bound, or by hand, is cut on its way to the screen.
    void longCacheIsBoundedInView()
    {
        TRig rig;
        rig.dir.Write(QStringLiteral("ezhe.nws"),
                      TNewsCache::ToRtf({QStringLiteral("head"), QString(250000, QChar(0x0416))}));
        QCOMPARE(rig.workflow.RunNewsSource(Source("FlatSpeedButton47"), TNewsWorkflow::Mode::View),
                 TNewsWorkflow::Outcome::Shown);
        // The head stays, the long line keeps MaxShownLineChars characters, and the note counts
        // the other 250000 minus the bound.
        QCOMPARE(rig.outputs.lines,
                 (QStringList{QStringLiteral("head"), QString(NewsText::MaxShownLineChars, QChar(0x0416)),
                              NewsText::LineCutNote(250000 - NewsText::MaxShownLineChars)}));
    }

    void unwritableCacheKeepsTheText()
    {
        TRig rig;
        // A directory with the cache file's name makes writing the cache fail.
        QDir(rig.dir.Path()).mkpath(QStringLiteral("kurs_cbr.nws"));
        rig.session.body = CbrReply();
        QCOMPARE(rig.workflow.RunNewsSource(Source("FlatSpeedButton40"), TNewsWorkflow::Mode::Download),
                 TNewsWorkflow::Outcome::FileError);
        // Text that could not be cached is not shown either.
        QCOMPARE(rig.outputs.lines, QStringList{QStringLiteral("text shown before")});
        QCOMPARE(rig.outputs.events.size(), 3);
        QVERIFY(rig.outputs.events.at(1).startsWith(QStringLiteral("message ")));
        // The message names the file that could not be written.
        QVERIFY(rig.outputs.events.at(1).contains(QStringLiteral("kurs_cbr.nws")));
        QCOMPARE(rig.outputs.events.last(), QStringLiteral("release"));

        // No file to read: the empty-cache message, and no other source's text left standing.
        QCOMPARE(rig.workflow.RunNewsSource(Source("FlatSpeedButton40"), TNewsWorkflow::Mode::View),
                 TNewsWorkflow::Outcome::NoCache);
        // SetLines was called with an empty list.
        QVERIFY(rig.outputs.lines.isEmpty());
    }

    void oneTransferAtATime()
    {
        TRig rig;
        // No session is open; the busy flag alone makes IsBusy true.
        rig.session.busy = true;
        QCOMPARE(rig.workflow.RunNewsSource(Source("FlatSpeedButton39"), TNewsWorkflow::Mode::Download),
                 TNewsWorkflow::Outcome::Refused);
        QCOMPARE(rig.workflow.RunNewsSource(Source("FlatSpeedButton39"), TNewsWorkflow::Mode::View),
                 TNewsWorkflow::Outcome::Refused);
        // Each refused run writes only BusyText to the status; nothing is shown or released.
        QCOMPARE(rig.outputs.events, (QStringList{QStringLiteral("status ") + TNewsWorkflow::BusyText(),
                                                  QStringLiteral("status ") + TNewsWorkflow::BusyText()}));
        QVERIFY(rig.session.calls.isEmpty());

        // A click that arrives while a fetch waits starts nothing and leaves the fetch to finish.
        rig.session.busy = false;
        rig.session.body = CbrReply();
        TNewsWorkflow::Outcome inner = TNewsWorkflow::Outcome::Shown;
        // While Get runs the session is open, so IsBusy is true and this nested view run is
        // refused.
        rig.session.duringGet = [&] {
            inner = rig.workflow.RunNewsSource(Source("FlatSpeedButton48"), TNewsWorkflow::Mode::View);
        };
        rig.outputs.events.clear();
        QCOMPARE(rig.workflow.RunNewsSource(Source("FlatSpeedButton40"), TNewsWorkflow::Mode::Download),
                 TNewsWorkflow::Outcome::Shown);
        QCOMPARE(inner, TNewsWorkflow::Outcome::Refused);
        // The busy status falls between the outer run's "text area" and "lines", when the nested
        // click arrives.
        QCOMPARE(rig.outputs.events, (QStringList{"text area", QStringLiteral("status ") + TNewsWorkflow::BusyText(),
                                                  "lines", "release"}));
        // Only the outer run opened a session.
        QCOMPARE(rig.session.calls.count(QStringLiteral("open")), 1);
    }

    void addressesAndFormatsFromSettings()
    {
        TRig rig;
        const TNewsSource &nbk = Source("FlatSpeedButton48");
        // The nbk source reads keys named "nbk" followed by Address, Format and Site.
        QVERIFY(rig.settings.WriteText(QStringLiteral("News"), QStringLiteral("nbkAddress"),
                                       QStringLiteral("https://rates.example/rss/rates_all.xml")));
        QVERIFY(rig.settings.WriteText(QStringLiteral("News"), QStringLiteral("nbkFormat"), QStringLiteral("rss")));
        QVERIFY(rig.settings.WriteText(QStringLiteral("News"), QStringLiteral("nbkSite"), QStringLiteral("https://kz.example/")));
        rig.session.body = QByteArrayLiteral("<rss><channel><item><title>USD</title><description>512.3</description>"
                                             "<quant>1</quant><change>0.00</change></item></channel></rss>");
        QCOMPARE(rig.workflow.RunNewsSource(nbk, TNewsWorkflow::Mode::Download), TNewsWorkflow::Outcome::Shown);
        // Index 1, because index 0 is "open".
        QCOMPARE(rig.session.calls.at(1), QStringLiteral("get https://rates.example/rss/rates_all.xml"));
        // The second shown line is the site address from settings.
        QCOMPARE(rig.outputs.lines.at(1), QStringLiteral("https://kz.example/"));
        // The rss item is shown as title, quant, description and change, separated by tabs.
        QVERIFY(rig.outputs.lines.contains(QStringLiteral("USD\t1\t512.3\t0.00")));

        // Without an address of its own, the request goes to the site's host; an unknown format is the default one.
        QVERIFY(rig.settings.WriteText(QStringLiteral("News"), QStringLiteral("nbkAddress"), QString()));
        QVERIFY(rig.settings.WriteText(QStringLiteral("News"), QStringLiteral("nbkFormat"), QStringLiteral("json")));
        // With an empty address the site host and a fixed path are used; an empty day string is
        // passed because no date goes in.
        QCOMPARE(RequestAddress(nbk, rig.settings, QString()),
                 QStringLiteral("https://kz.example/CurrentFinInfo/CurrencyExchange/"));
        // An unknown format name falls back to "page".
        QCOMPARE(FormatOf(nbk, rig.settings).name, QStringLiteral("page"));
    }

    void defaultsAreTheBanksSites()
    {
        TRig rig;
        QCOMPARE(RequestAddress(Source("FlatSpeedButton39"), rig.settings, QString()),
                 QStringLiteral("https://bank.gov.ua/KURS/last_kurs.htm"));
        QCOMPARE(SiteAddress(Source("FlatSpeedButton40"), rig.settings), QStringLiteral("https://www.cbr.ru/"));
        QCOMPARE(Source("FlatSpeedButton39").cacheFile, QStringLiteral("kurs_nbu.nws"));
        QCOMPARE(Source("FlatSpeedButton48").cacheFile, QStringLiteral("kurs_nbk.nws"));
        // DateText pads day and month to two digits and joins day, month and year with the
        // separator.
        QCOMPARE(DateText(QDate(2026, 3, 5), QStringLiteral("/")), QStringLiteral("05/03/2026"));
    }

    void pageSourceShowsItsPage()
    {
        TRig rig;
        // A copy, so the registered source stays as it is while this one is made a page source.
        TNewsSource page = Source("FlatSpeedButton40");
        page.area = TNewsSource::Area::Page;
        // Without the date the address ends at "date_req=".
        page.dateInQuery = false;
        // A cache file of its own, so the default one is not written.
        page.cacheFile = QStringLiteral("page.nws");
        rig.session.body = CbrReply();
        QCOMPARE(rig.workflow.RunNewsSource(page, TNewsWorkflow::Mode::Download), TNewsWorkflow::Outcome::Shown);
        // The page area, the lines, then the page shown at the request address, and release.
        QCOMPARE(rig.outputs.events,
                 (QStringList{"page area", "lines", "page https://www.cbr.ru/scripts/XML_daily.asp?date_req=", "release"}));
    }
};

QTEST_GUILESS_MAIN(TestNewsWorkflow)
#include "test_newsworkflow.moc"
