// The news panel against a scripted server: links, the status line, stopping
// a fetch and one transfer at a time on the panel alone; its controls, the
// rates fetched and viewed again, entering it and coming back to it in the
// real window.
#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "skarvel/news/TNewsCache.h"
#include "skarvel/news/TNewsTextArea.h"
#include "skarvel/widgets/TDialogs.h"
#include "common/TTextTable.h"
#include "tests/support/TPanelRig.h"
#include "tests/support/TestServers.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowPanels.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QStackedWidget>
#include <QTextBlock>
#include <QElapsedTimer>
#include <QToolButton>
#include <QtTest>
#include <algorithm>

namespace {

QByteArray CbrReply()
{
    return TextFile::Encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?><ValCurs><Valute><NumCode>840</NumCode>"
        "<CharCode>USD</CharCode><Nominal>1</Nominal><Name>Доллар США</Name><Value>78,1234</Value></Valute>"
        "<Valute><NumCode>978</NumCode><CharCode>EUR</CharCode><Nominal>1</Nominal><Name>Евро</Name>"
        "<Value>91,0101</Value></Valute></ValCurs>"));
}

const QString UsdRow = QStringLiteral("840\tUSD\t1\tДоллар США\t78,1234");

class TUrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

} // namespace

class TestNewsPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTempProgramDir> dir;
    TFixedClock clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
    std::unique_ptr<TScriptedServer> server;
    std::unique_ptr<TPanelRig> panels;

    void Enter(TSkarvelForm &form)
    {
        form.resize(660, 487);
        form.show();
        form.FlatSpeedButton36->click();
    }
    QList<QAbstractButton *> DownButtons(TSkarvelForm &form) const { return DownButtons(*form.Panel10); }
    QList<QAbstractButton *> DownButtons(TNewsPanel &p) const
    {
        QList<QAbstractButton *> down;
        for (QAbstractButton *b : p.SourceGroup->buttons())
            if (b->isChecked() && b != p.FlatSpeedButton41)
                down << b;
        return down;
    }
    void sourcesOnTheServer(TSettingsStore &settings)
    {
        for (const char *key : {"nbu", "cbr", "nbk"})
            settings.WriteText(QStringLiteral("News"), QLatin1String(key) + QStringLiteral("Site"),
                               server->Url(QStringLiteral("/")));
    }
    // The panel rig in place of init()'s program directory: a program
    // directory of its own with the sources on the test's server.
    TPanelRig &panelRig()
    {
        if (!panels) {
            dir.reset();
            panels = std::make_unique<TPanelRig>(clock.Now());
            panels->Dir().Write("ag_news.dat", "");
            sourcesOnTheServer(panels->Settings());
        }
        return *panels;
    }
    // The news panel alone, entered and shown, on the panel rig.
    TNewsPanel &panelAlone()
    {
        TNewsPanel &p = panelRig().News();
        panels->Show(p);
        p.Enter();
        return p;
    }

private slots:
    void init()
    {
        dir = std::make_unique<TTempProgramDir>();
        ResetSettingsFile();
        TClock::SetInstance(&clock);
        TDialogs::SetRecordOnly(true);
        TDialogs::ClearShown();
        dir->Write("ag_news.dat", "");
        server = std::make_unique<TScriptedServer>();
        TSettingsStore settings;
        sourcesOnTheServer(settings);
    }
    void cleanup()
    {
        panels.reset();
        server.reset();
        TClock::SetInstance(nullptr);
        dir.reset();
    }

    // On the news panel alone.

    void linkOpensTheBrowser()
    {
        TUrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
        TNewsTextArea *area = panelAlone().RxRichEdit2;
        area->SetLines({QStringLiteral("Курсы"), QStringLiteral("http://bank.example/kurs")});
        QTextCursor cursor(area->document()->findBlockByNumber(1));
        cursor.setPosition(cursor.position() + 4);
        QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, area->cursorRect(cursor).center());
        QTRY_COMPARE(recorder.opened.size(), 1);
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(recorder.opened.first(), QUrl(QStringLiteral("http://bank.example/kurs")));
        QCOMPARE(area->Lines(), (QStringList{QStringLiteral("Курсы"), QStringLiteral("http://bank.example/kurs")}));
    }

    // A server that drips a byte inside the time-out: the panel's stop button
    // ends the fetch, and nothing changes but the status.
    void stopEndsADrip()
    {
        TScriptedServer::TReply drip;
        drip.blocks << "HTTP/1.0 200 OK\r\n\r\n";
        for (int i = 0; i < 100; ++i)
            drip.blocks << "<";
        drip.blockIntervalMs = 200;
        server->Queue(drip);
        panelRig().Dir().Write("kurs_cbr.nws", TNewsCache::ToRtf({QStringLiteral("yesterday")}));
        const QByteArray cached = panels->Dir().Read(QStringLiteral("kurs_cbr.nws"));

        TNewsPanel *p = &panelAlone();
        QVERIFY(p->FetchStopButton->isHidden());
        p->FlatSpeedButton38->click();
        bool stopShown = false;
        QTimer::singleShot(700, p, [&] {
            stopShown = p->FetchStopButton->isVisible();
            p->FetchStopButton->click();
        });
        QElapsedTimer elapsed;
        elapsed.start();
        p->FlatSpeedButton40->click();
        QVERIFY(stopShown);
        QVERIFY2(elapsed.elapsed() < 15000, "the fetch ran to the end of the drip");
        QVERIFY(p->FetchStopButton->isHidden());
        QVERIFY2(p->Panel11->text().contains(QLatin1String("aborted")), qPrintable(p->Panel11->text()));
        QCOMPARE(panels->Dir().Read(QStringLiteral("kurs_cbr.nws")), cached);
        QVERIFY(DownButtons(*p).isEmpty());
        // The listings download's abort flag is its own: a news stop leaves it alone.
        QVERIFY(!panels->Transfer().AbortRequested());
        // The session is free again.
        QString error;
        QVERIFY2(panels->Transfer().OpenSession(&error), qPrintable(error));
        panels->Transfer().CloseSession();
    }

    // Without a stop, the session ends a drip at its overall limit, whatever
    // the idle time-out.
    void dripEndsAtTheOverallLimit()
    {
        TScriptedServer::TReply drip;
        drip.blocks << "HTTP/1.0 200 OK\r\n\r\n";
        for (int i = 0; i < 100; ++i)
            drip.blocks << "<";
        drip.blockIntervalMs = 200;
        server->Queue(drip);
        TNewsPanel *p = &panelAlone();
        panels->Transfer().SetOverallLimitMs(1000);
        p->FlatSpeedButton38->click();
        p->FlatSpeedButton39->click();
        QVERIFY2(p->Panel11->text().contains(QLatin1String("longer than 1 s in all")), qPrintable(p->Panel11->text()));
        QVERIFY(!QFile::exists(panels->Dir().FilePath(QStringLiteral("kurs_nbu.nws"))));
        QVERIFY(p->FetchStopButton->isHidden());
        QVERIFY(DownButtons(*p).isEmpty());
    }

    // A reason longer than the status line is wrapped onto more lines and is
    // whole in the tooltip and the accessible name.
    void longStatusIsReadable()
    {
        server->Queue(TScriptedServer::Reply(200, "<html><body>Bad gateway</body></html>"));
        TNewsPanel *p = &panelAlone();
        p->FlatSpeedButton38->click();
        p->FlatSpeedButton40->click();
        const QString status = p->Panel11->text();
        QVERIFY2(status.contains(server->Url(QStringLiteral("/"))), qPrintable(status));
        QCOMPARE(p->Panel11->toolTip(), QStringLiteral("<qt>") + status.toHtmlEscaped() + QStringLiteral("</qt>"));
        QCOMPARE(p->Panel11->textFormat(), Qt::PlainText);
        QVERIFY(p->Panel11->accessibleName().endsWith(status));
        QVERIFY(p->Panel11->wordWrap());
        QVERIFY(p->Panel11->height() > 19);
        QVERIFY(p->Panel11->height() >= p->Panel11->heightForWidth(p->Panel11->width()));
        QCOMPARE(p->Panel11->width(), 185);
    }

    // Tab walks the panel's buttons as they are read: row by row, left to right.
    void tabFollowsReadingOrder()
    {
        TNewsPanel &p = panelAlone();
        // The panel's own part of the focus chain, as Tab reaches it.
        QList<QWidget *> chain;
        QWidget *w = p.nextInFocusChain();
        for (int i = 0; i < 500 && w != &p; ++i, w = w->nextInFocusChain())
            if (qobject_cast<QToolButton *>(w) && p.isAncestorOf(w) && w->isVisibleTo(&p) && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus))
                chain << w;
        QList<QWidget *> reading = chain;
        std::stable_sort(reading.begin(), reading.end(), [](const QWidget *a, const QWidget *b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        QStringList got, expected;
        for (QWidget *x : chain)
            got << x->objectName();
        for (QWidget *x : reading)
            expected << x->objectName();
        QVERIFY(got.size() >= 10);
        QCOMPARE(got, expected);
    }

    void oneTransferAtATime()
    {
        // The reply arrives in three parts, so other clicks come while it is on its way.
        const QByteArray reply = TScriptedServer::Reply(200, CbrReply());
        TScriptedServer::TReply slow;
        slow.blocks = {reply.left(40), reply.mid(40, 60), reply.mid(100)};
        slow.blockIntervalMs = 300;
        server->Queue(slow);

        TNewsPanel *p = &panelAlone();
        p->FlatSpeedButton38->click();
        QString statusDuring;
        bool nbuDown = true, cbrDown = false, updateCouldOpen = true;
        QTimer::singleShot(150, p, [&] {
            p->FlatSpeedButton39->click();
            statusDuring = p->Panel11->text();
            nbuDown = p->FlatSpeedButton39->isChecked();
            cbrDown = p->FlatSpeedButton40->isChecked();
            QString why;
            updateCouldOpen = panels->Transfer().OpenSession(&why);
        });
        p->FlatSpeedButton40->click();
        QCOMPARE(statusDuring, TNewsWorkflow::BusyText());
        QVERIFY(!nbuDown);
        QVERIFY(cbrDown);
        QVERIFY(!updateCouldOpen);
        QCOMPARE(server->Requests().size(), 1);
        QVERIFY(p->RxRichEdit2->Lines().contains(UsdRow));
        QVERIFY(DownButtons(*p).isEmpty());

        // Another operation holds the session: nothing starts, nothing stays down.
        QString error;
        QVERIFY(panels->Transfer().OpenSession(&error));
        p->FlatSpeedButton39->click();
        QCOMPARE(p->Panel11->text(), TNewsWorkflow::BusyText());
        QVERIFY(DownButtons(*p).isEmpty());
        panels->Transfer().CloseSession();
        QCOMPARE(server->Requests().size(), 1);
    }

    // In the window: entering the panel from the panel buttons, the week list,
    // a visit to another panel and back, the next start.

    void controls()
    {
        TSkarvelForm form;
        Enter(form);
        TNewsPanel *p = form.Panel10;
        QCOMPARE(form.PanelStack->currentWidget(), p);
        QVERIFY(!form.FlatComboBox1->isEnabled());

        struct TPlace { QWidget *w; QRect at; const char *caption; bool visible; bool enabled; };
        const TPlace places[] = {
            {p->FlatSpeedButton49, {8, 8, 185, 17}, "Загрузить все новости", true, false},
            {p->FlatSpeedButton37, {8, 32, 92, 17}, "Просмотр", true, true},
            {p->FlatSpeedButton38, {102, 32, 91, 17}, "Загрузка", true, true},
            {p->FlatSpeedButton39, {94, 60, 33, 17}, "НБУ", true, true},
            {p->FlatSpeedButton40, {127, 60, 33, 17}, "ЦБР", true, true},
            {p->FlatSpeedButton48, {160, 60, 33, 17}, "ЦБК", true, true},
            {p->FlatSpeedButton54, {144, 224, 49, 21}, "Погода", true, true},
            {p->FlatSpeedButton41, {200, 168, 185, 17}, "пустышка", false, true},
            {p->FlatSpeedButton46, {8, 278, 89, 17}, "Москва", false, true},
            {p->FlatSpeedButton42, {104, 278, 89, 17}, "", false, true},
            {p->FlatSpeedButton50, {8, 295, 89, 17}, "", false, true},
            {p->FlatSpeedButton45, {104, 295, 89, 17}, "", false, true},
        };
        for (const TPlace &place : places) {
            auto *b = qobject_cast<QToolButton *>(place.w);
            QCOMPARE(b->geometry(), place.at);
            QCOMPARE(b->text(), QString::fromUtf8(place.caption));
            QCOMPARE(b->isVisible(), place.visible);
            QCOMPARE(b->isEnabled(), place.enabled);
        }
        QCOMPARE(p->Label24->pos(), QPoint(11, 62));
        QCOMPARE(p->Label24->text(), QStringLiteral("Курсы валют:"));
        QCOMPARE(p->Label21->pos(), QPoint(75, 82));
        QCOMPARE(p->Label21->text(), QStringLiteral("Новости:"));
        QVERIFY(p->Label26->isHidden());
        QCOMPARE(p->FlatComboBox2->geometry(), QRect(8, 224, 129, 21));
        QCOMPARE(p->FlatComboBox2->count(), 0);
        QCOMPARE(p->FlatComboBox2->placeholderText(), QStringLiteral("выбрать город"));
        QCOMPARE(p->Panel11->geometry(), QRect(8, 320, 185, 19));
        QVERIFY(p->RxRichEdit2->isVisible() && p->RxRichEdit2->isReadOnly());
        QVERIFY(p->Panel13->isHidden());
        QVERIFY(p->RxRichEdit2->toPlainText().isEmpty());
        QCOMPARE(p->RxRichEdit2->geometry(), QRect(208, 8, p->width() - 213, p->height() - 13));
        QCOMPARE(p->SourceGroup->buttons().contains(p->FlatSpeedButton48), false);
        QVERIFY(!p->FlatSpeedButton48->isCheckable());

        // The text is shown in the listing font.
        QCOMPARE(p->RxRichEdit2->font(), form.ListingFont().ShownFont());
        QFont bigger(QStringLiteral("DejaVu Sans"), 14);
        emit form.ListingFont().Changed(bigger, Qt::darkBlue);
        QCOMPARE(p->RxRichEdit2->font().pointSize(), 14);
        QCOMPARE(p->RxRichEdit2->palette().color(QPalette::Text), QColor(Qt::darkBlue));

        // The areas follow the panel's size.
        form.resize(900, 700);
        QTRY_COMPARE(p->RxRichEdit2->geometry(), QRect(208, 8, p->width() - 213, p->height() - 13));
        QCOMPARE(p->Panel13->geometry(), p->RxRichEdit2->geometry());

        // One mode at a time; view mode at every start.
        QVERIFY(p->FlatSpeedButton37->isChecked() && !p->FlatSpeedButton38->isChecked());
        p->FlatSpeedButton38->click();
        QVERIFY(!p->FlatSpeedButton37->isChecked() && p->DownloadMode());
        p->FlatSpeedButton38->click();
        QVERIFY(p->FlatSpeedButton38->isChecked());
        TSkarvelForm again;
        QVERIFY(again.Panel10->FlatSpeedButton37->isChecked() && !again.Panel10->DownloadMode());
    }

    void downloadThenView()
    {
        server->Queue(TScriptedServer::Reply(200, CbrReply()));
        QStringList shown;
        {
            TSkarvelForm form;
            Enter(form);
            form.Panel10->FlatSpeedButton38->click();
            form.Panel10->FlatSpeedButton40->click();
            QCOMPARE(server->Requests().size(), 1);
            QVERIFY2(server->Requests().first().startsWith(
                         "GET /scripts/XML_daily.asp?date_req=" +
                         DateText(clock.Now().date(), LocaleDateSeparator()).toLatin1() + " HTTP/1.0\r\n"),
                     server->Requests().first().constData());
            shown = form.Panel10->RxRichEdit2->Lines();
            QVERIFY(shown.contains(UsdRow));
            QCOMPARE(shown.at(1), server->Url(QStringLiteral("/")));
            QVERIFY(DownButtons(form).isEmpty());
            QCOMPARE(TNewsCache::FromRtf(dir->Read(QStringLiteral("kurs_cbr.nws"))), shown);

            // The text stays through a visit to another panel.
            form.FlatSpeedButton11->click();
            form.FlatSpeedButton36->click();
            QCOMPARE(form.Panel10->RxRichEdit2->Lines(), shown);

            // A failed fetch changes neither the text nor the cache, and says why.
            const QByteArray cached = dir->Read(QStringLiteral("kurs_cbr.nws"));
            server->Queue(TScriptedServer::Reply(404, "<html>not here 200</html>"));
            form.Panel10->FlatSpeedButton40->click();
            QCOMPARE(form.Panel10->RxRichEdit2->Lines(), shown);
            QCOMPARE(dir->Read(QStringLiteral("kurs_cbr.nws")), cached);
            QVERIFY2(form.Panel10->Panel11->text().contains(QLatin1String("404")),
                     qPrintable(form.Panel10->Panel11->text()));
            // Screen readers hear the status with the panel's name, not only a fixed name.
            QVERIFY2(form.Panel10->Panel11->accessibleName().endsWith(form.Panel10->Panel11->text()),
                     qPrintable(form.Panel10->Panel11->accessibleName()));
            QVERIFY(DownButtons(form).isEmpty());
            QVERIFY(TDialogs::Shown().isEmpty());
        }

        // The next start shows the same text from the cache, links included, without the network.
        TSkarvelForm form;
        Enter(form);
        QVERIFY(form.Panel10->RxRichEdit2->toPlainText().isEmpty());
        form.Panel10->FlatSpeedButton40->click();
        QCOMPARE(form.Panel10->RxRichEdit2->Lines(), shown);
        QCOMPARE(server->Requests().size(), 2);
        const QTextCharFormat link =
            form.Panel10->RxRichEdit2->document()->findBlockByNumber(1).begin().fragment().charFormat();
        QVERIFY(link.isAnchor());
        QVERIFY(DownButtons(form).isEmpty());

        // No cache for this bank yet: the message, and no other bank's rates left
        // on screen to be taken for this one's.
        form.Panel10->FlatSpeedButton48->click();
        QCOMPARE(TDialogs::Shown(),
                 QStringList{QStringLiteral("Сохраненных новостей нет. Надо получить последние новости из Интернет.")});
        QVERIFY(form.Panel10->RxRichEdit2->Lines().isEmpty());
        QVERIFY(form.Panel10->RxRichEdit2->toPlainText().isEmpty());
        QVERIFY(!form.Panel10->FlatSpeedButton48->isChecked());
    }

    // Leaving the panel while a page source is shown and coming back shows
    // the text area again, with its text, never an empty place.
    void reentryAfterAPageSourceShowsTheText()
    {
        TSkarvelForm form;
        Enter(form);
        TNewsPanel *p = form.Panel10;
        p->RxRichEdit2->SetLines({QStringLiteral("курсы")});
        p->FlatSpeedButton52->click();
        QVERIFY(p->Panel13->isVisible());
        QVERIFY(p->RxRichEdit2->isHidden());
        TDialogs::ClearShown();
        form.FlatSpeedButton11->click();
        form.FlatSpeedButton36->click();
        QVERIFY(p->RxRichEdit2->isVisible());
        QVERIFY(p->Panel13->isHidden());
        QCOMPARE(p->RxRichEdit2->Lines(), QStringList{QStringLiteral("курсы")});
    }
};

QTEST_MAIN(TestNewsPanel)
#include "test_newspanel.moc"
