// The news-feed buttons on the news panel alone: their places, a text source
// and a page source in both modes against a scripted server on 127.0.0.1.
#include "common/Messages.h"
#include "common/TextFile.h"
#include "skarvel/news/FeedSources.h"
#include "skarvel/news/TNewsCache.h"
#include "skarvel/news/TNewsPageView.h"
#include "skarvel/news/TNewsTextArea.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/TPanelRig.h"
#include "tests/support/TestServers.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowPanels.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

namespace {

// Generous: the first page starts WebEngine's helper process on a busy machine.
constexpr int PageTimeoutMs = 60000;

const char *const FeedKeys[] = {"oreanda", "ezhe", "kornet", "uasport", "podrobn", "unl", "rusdisn"};

QByteArray OreandaBody()
{
    return TextFile::Encode(QStringLiteral("[1]\r\nhead=Заголовок\r\nbody=Текст<BR>второй\r\ndate=13.12.2026\r\n"
                                           "url=http://o.test/1\r\ntopic=Общество\r\n"));
}

QByteArray DrawsPage()
{
    return TextFile::Encode(QStringLiteral("<html><head><meta charset=\"windows-1251\"><title>Тиражи</title></head>"
                                           "<body>Экспресс: 5 12 33</body></html>"));
}

} // namespace

class TestFeedPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TPanelRig> panels;
    std::unique_ptr<TScriptedServer> server;

    // The news panel shown and entered, as its panel button enters it.
    TNewsPanel &entered()
    {
        TNewsPanel &p = panels->News();
        panels->Show(p);
        p.Enter();
        return p;
    }
    // The next start of the program: a new panel on the same program
    // directory and settings.
    TNewsPanel &nextRun()
    {
        delete &panels->News();
        return entered();
    }
    static QList<QAbstractButton *> DownButtons(TNewsPanel &p)
    {
        QList<QAbstractButton *> down;
        for (QAbstractButton *b : p.SourceGroup->buttons())
            if (b->isChecked() && b != p.FlatSpeedButton41)
                down << b;
        return down;
    }

    // Read through the browser's properties: this test does not link WebEngine,
    // so it loads the browser module as the program does.
    static QVariant Browser(TNewsPanel *p, const char *property) { return p->Panel13->WebBrowser3->property(property); }

private slots:
    void initTestCase()
    {
        SetPageBrowserModulePath(qEnvironmentVariable("SKARVEL_TEST_PROGRAM_DIR") + QStringLiteral("/skarvel_web.so"));
    }

    void init()
    {
        panels = std::make_unique<TPanelRig>(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        panels->Dir().Write("ag_news.dat", "");
        server = std::make_unique<TScriptedServer>();
        for (const char *key : FeedKeys)
            QVERIFY(panels->Settings().WriteText(QStringLiteral("News"), QLatin1String(key) + QStringLiteral("Site"),
                                                 server->Url(QStringLiteral("/"))));
    }
    void cleanup()
    {
        panels.reset();
        server.reset();
    }

    void buttons()
    {
        QVERIFY(panels->Settings().WriteText(QStringLiteral("News"), QStringLiteral("uasportCaption"),
                                             QStringLiteral("Спорт")));
        TNewsPanel *p = &entered();
        struct TPlace { QToolButton *button; const char *name; QRect at; const char *caption; };
        const TPlace places[] = {
            {p->FlatSpeedButton43, "FlatSpeedButton43", {8, 96, 89, 17}, "РИА \"Ореанда\""},
            {p->FlatSpeedButton47, "FlatSpeedButton47", {8, 113, 89, 17}, "EZHEpravda"},
            {p->FlatSpeedButton51, "FlatSpeedButton51", {8, 136, 185, 17}, "Korrespondent.net"},
            {p->FlatSpeedButton26, "FlatSpeedButton26", {104, 113, 89, 17}, "Спорт"},
            {p->FlatSpeedButton25, "FlatSpeedButton25", {104, 96, 89, 17}, "Podrobnosti.ua"},
            {p->FlatSpeedButton52, "FlatSpeedButton52", {8, 160, 185, 17}, "УНЛ результаты тиражей"},
            {p->FlatSpeedButton53, "FlatSpeedButton53", {8, 184, 89, 17}, "RusDisney"},
        };
        for (const TPlace &place : places) {
            QVERIFY(place.button);
            QCOMPARE(place.button->objectName(), QLatin1String(place.name));
            QCOMPARE(place.button->geometry(), place.at);
            QCOMPARE(place.button->text(), QString::fromUtf8(place.caption));
            QVERIFY(place.button->isVisible() && place.button->isEnabled());
            QVERIFY(p->SourceGroup->buttons().contains(place.button));
            // Every caption fits its button whole.
            QVERIFY2(place.button->fontMetrics().horizontalAdvance(place.button->text()) <= place.at.width(),
                     place.name);
        }
        // Nothing of WebEngine runs until a page is asked for.
        QVERIFY(!p->Panel13->WebBrowser3);
        QVERIFY(!p->window()->findChild<QWidget *>(QStringLiteral("WebBrowser3")));
    }

    void textSource()
    {
        server->Queue(TScriptedServer::Reply(200, OreandaBody()));
        QStringList shown;
        {
            TNewsPanel *p = &entered();
            p->FlatSpeedButton38->click();
            p->FlatSpeedButton43->click();
            QCOMPARE(server->Requests().size(), 1);
            QVERIFY2(server->Requests().first().startsWith("GET /newstopic/oreandaru.ini HTTP/1.0\r\n"),
                     server->Requests().first().constData());
            QCOMPARE(panels->Dir().Read(FeedSources::OreandaCopyName), OreandaBody());

            shown = p->RxRichEdit2->Lines();
            QCOMPARE(shown, (QStringList{"РИА \"Ореанда\" - десять последних новостей", server->Url("/"), "", "=====",
                                         "Общество", "Заголовок", "", "Текст", "второй", "", "13.12.2026",
                                         "http://o.test/1", ""}));
            QVERIFY(p->RxRichEdit2->isVisible() && p->Panel13->isHidden());
            QCOMPARE(TNewsCache::FromRtf(panels->Dir().Read("oreanda.nws")), shown);
            QVERIFY(DownButtons(*p).isEmpty());

            // A failed fetch leaves the text, the cache and the raw copy as they were.
            server->Queue(TScriptedServer::Reply(500, "[1]\r\nhead=broken"));
            p->FlatSpeedButton43->click();
            QCOMPARE(server->Requests().size(), 2);
            QCOMPARE(p->RxRichEdit2->Lines(), shown);
            QCOMPARE(TNewsCache::FromRtf(panels->Dir().Read("oreanda.nws")), shown);
            QCOMPARE(panels->Dir().Read(FeedSources::OreandaCopyName), OreandaBody());
            QVERIFY(DownButtons(*p).isEmpty());
            QVERIFY(TDialogs::Shown().isEmpty());
        }

        // View mode in the next run: the cache, without the network.
        TNewsPanel *next = &nextRun();
        next->FlatSpeedButton43->click();
        QCOMPARE(next->RxRichEdit2->Lines(), shown);
        QCOMPARE(server->Requests().size(), 2);
        next->FlatSpeedButton47->click();
        QCOMPARE(TDialogs::Shown(),
                 QStringList{QStringLiteral("Сохраненных новостей нет. Надо получить последние новости из Интернет.")});
        // Oreanda's text does not stay on screen as if it were EZHEpravda's.
        QVERIFY(next->RxRichEdit2->Lines().isEmpty());
        QVERIFY(DownButtons(*next).isEmpty());
    }

    void pageSource()
    {
        TNewsPanel *p = &entered();

        // View mode without a cache: the lottery's own message.
        p->FlatSpeedButton52->click();
        QCOMPARE(TDialogs::Shown(),
                 QStringList{QStringLiteral(
                     "Сохраненного файла с результатами тиражей нет. Необходимо получить его из Интернета.")});
        // and the page area says there is nothing to show, without making a browser.
        QVERIFY(p->Panel13->isVisible() && p->RxRichEdit2->isHidden());
        QVERIFY(!p->Panel13->WebBrowser3);
        QVERIFY(p->Panel13->Unavailable && p->Panel13->Unavailable->isVisible());
        QCOMPARE(p->Panel13->Unavailable->text(), Messages::Say("No page of this source was kept yet: choose \"Загрузка\" and press its button.",
                                                                "Страница этого источника еще не сохранена: выберите \"Загрузка\" и нажмите его кнопку."));

        // A failed download goes nowhere: no browser is even made.
        p->FlatSpeedButton38->click();
        server->Queue(TScriptedServer::Reply(404, "<html>gone</html>"));
        p->FlatSpeedButton52->click();
        QVERIFY(!p->Panel13->WebBrowser3);
        QVERIFY(!QFile::exists(panels->Dir().FilePath("unl.nws")));
        QVERIFY(p->Panel13->isVisible() && p->RxRichEdit2->isHidden());

        // Success: the body is the text and the cache, the page area shows the live page.
        server->Queue(TScriptedServer::Reply(200, DrawsPage()));
        server->Queue(TScriptedServer::Reply(200, DrawsPage(), true, "Content-Type: text/html\r\n"));
        TScriptedServer::TReply notFound;
        notFound.bytes = TScriptedServer::Reply(404, "none");
        server->SetDefault(notFound);
        p->FlatSpeedButton52->click();
        QVERIFY(server->Requests().size() >= 2);
        QVERIFY2(server->Requests().at(1).startsWith("GET /pages/express.shtml HTTP/1.0\r\n"),
                 server->Requests().at(1).constData());
        const QStringList shown{TextFile::Decode(DrawsPage())};
        QCOMPARE(p->RxRichEdit2->Lines(), shown);
        QCOMPARE(TNewsCache::FromRtf(panels->Dir().Read("unl.nws")), shown);
        QVERIFY(p->Panel13->isVisible() && p->RxRichEdit2->isHidden());
        QVERIFY(DownButtons(*p).isEmpty());
        if (!p->Panel13->WebBrowser3) {
            // A module that does not load is a fault of the build, never a reason to skip.
            QVERIFY2(!p->Panel13->Unavailable->text().contains(QLatin1String("skarvel_web.so")),
                     qPrintable(p->Panel13->Unavailable->text()));
            QSKIP(qPrintable(QStringLiteral("WebEngine cannot run here: ") + p->Panel13->Unavailable->text()));
        }
        QTRY_COMPARE_WITH_TIMEOUT(Browser(p, "title").toString(), QStringLiteral("Тиражи"), PageTimeoutMs);
        QCOMPARE(Browser(p, "url").toUrl(), QUrl(server->Url(QStringLiteral("/pages/express.shtml"))));
        QVERIFY2(server->Requests().at(2).startsWith("GET /pages/express.shtml HTTP/1.1\r\n"),
                 server->Requests().at(2).constData());

        // View mode shows the kept page in the page area, never its markup as text,
        // and asks the network for nothing.
        const QStringList kept{QStringLiteral("<html><head><title>Сохранено</title></head>"),
                               QStringLiteral("<body>1 2 3</body></html>")};
        panels->Dir().Write("unl.nws", TNewsCache::ToRtf(kept));
        const auto pageRequests = [&] {
            int n = 0;
            for (const QByteArray &r : server->Requests())
                n += r.startsWith("GET /pages/express.shtml ") ? 1 : 0;
            return n;
        };
        const int requests = pageRequests();
        p->FlatSpeedButton37->click();
        p->FlatSpeedButton52->click();
        QVERIFY(p->Panel13->isVisible() && p->RxRichEdit2->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(Browser(p, "title").toString(), QStringLiteral("Сохранено"), PageTimeoutMs);
        // (the browser may still ask the site for its icon, never for the page)
        QCOMPARE(pageRequests(), requests);
        QCOMPARE(p->RxRichEdit2->Lines(), kept);
        QVERIFY(DownButtons(*p).isEmpty());
    }
};

QTEST_MAIN(TestFeedPanel)
#include "test_feedpanel.moc"
