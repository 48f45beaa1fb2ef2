/*
 * Tests TNewsPageView, which creates its web browser widget WebBrowser3 only on the first Navigate
 * and reuses it after that. When the browser module or the WebEngine helper process cannot be
 * used, the view shows an Unavailable label with the reason and emits PageLoaded(false) once.
 * initTestCase has to run the missing-module case before anything loads the module. It then points
 * at the built module in SKARVEL_TEST_PROGRAM_DIR and probes one page, skipping the whole test if
 * WebEngine cannot run on this machine. The remaining tests serve pages from a local
 * TScriptedServer: they check that the page's script runs, what request goes out, and that popups
 * are blocked.
 */
#include "skarvel/news/TNewsPageView.h"

#include "common/Messages.h"

#include "tests/support/TestServers.h"

#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// Generous: the first page starts WebEngine's helper process on a busy machine.
constexpr int PageTimeoutMs = 60000;

// Wraps a UTF-8 HTML page with the given title and inline script in an HTTP 200 reply.
QByteArray Page(const QByteArray &title, const QByteArray &script = QByteArray())
{
    return TScriptedServer::Reply(200,
                                  "<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>"
                                      "<p>Тираж 1: 5 12 33</p><script>" + script + "</script></body></html>",
                                  true, "Content-Type: text/html; charset=utf-8\r\n");
}

// Gives null while no browser has been made, because qobject_cast of a null pointer is null.
QWebEngineView *Browser(const TNewsPageView &view)
{
    return qobject_cast<QWebEngineView *>(view.WebBrowser3);
}

} // namespace

class TestNewsPageView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Before anything has loaded the browser module: a missing one is said.
        {
            SetPageBrowserModulePath(QStringLiteral("/nonexistent/skarvel_web.so"));
            TNewsPageView view;
            QSignalSpy loaded(&view, &TNewsPageView::PageLoaded);
            view.Navigate(QUrl(QStringLiteral("about:blank")));
            QVERIFY(!view.WebBrowser3);
            QVERIFY(view.Unavailable);
            QVERIFY2(view.Unavailable->text().contains(QLatin1String("/nonexistent/skarvel_web.so")),
                     qPrintable(view.Unavailable->text()));
            // Even without a browser, PageLoaded is emitted exactly once, so anything waiting on
            // it is not left hanging.
            QCOMPARE(loaded.size(), 1);
        }
        SetPageBrowserModulePath(qEnvironmentVariable("SKARVEL_TEST_PROGRAM_DIR") + QStringLiteral("/skarvel_web.so"));
        // One page through the real engine decides whether it can run here at all.
        TNewsPageView probe;
        probe.resize(400, 300);
        probe.show();
        probe.Navigate(QUrl(QStringLiteral("data:text/html,<title>probe</title>")));
        if (!probe.WebBrowser3) {
            // A module that does not load is a fault of the build, never a reason to skip.
            QVERIFY2(!probe.Unavailable->text().contains(QLatin1String("skarvel_web.so")),
                     qPrintable(probe.Unavailable->text()));
            QSKIP(qPrintable(QStringLiteral("WebEngine cannot run here: ") + probe.Unavailable->text()));
        }
        QString why;
        // The page process may die before the title changes; recording its exit code ends the wait
        // early with that reason.
        connect(Browser(probe)->page(), &QWebEnginePage::renderProcessTerminated, this,
                [&why](QWebEnginePage::RenderProcessTerminationStatus, int code) {
                    why = QStringLiteral("its page process ended with code %1").arg(code);
                });
        // Polls every 100 ms for at most 600 rounds, that is 60 s. A title of "probe" means the
        // engine works, and the function returns without skipping.
        for (int waited = 0; waited < PageTimeoutMs && why.isEmpty(); waited += 100) {
            if (Browser(probe)->title() == QLatin1String("probe"))
                return;
            QTest::qWait(100);
        }
        if (why.isEmpty())
            why = QStringLiteral("no page was shown within %1 s").arg(PageTimeoutMs / 1000);
        QSKIP(qPrintable(QStringLiteral("WebEngine cannot run here: ") + why));
    }

    void browserIsMadeOnFirstNavigation()
    {
        TNewsPageView view;
        view.show();
        QVERIFY(!view.WebBrowser3);
        // Before Navigate, no web view exists anywhere under the panel.
        QVERIFY(view.findChildren<QWebEngineView *>().isEmpty());

        view.Navigate(QUrl(QStringLiteral("about:blank")));
        QVERIFY(view.WebBrowser3);
        QCOMPARE(view.WebBrowser3->objectName(), QStringLiteral("WebBrowser3"));
        // The page uses an off-the-record profile.
        QVERIFY(Browser(view)->page()->profile()->isOffTheRecord());
        view.resize(500, 300);
        // The browser fills the view and follows its size.
        QTRY_COMPARE(view.WebBrowser3->size(), QSize(500, 300));

        QVERIFY(Browser(view));
        QWidget *first = view.WebBrowser3;
        view.Navigate(QUrl(QStringLiteral("about:blank")));
        // A second Navigate reuses the same widget rather than making a new one.
        QCOMPARE(view.WebBrowser3, first);
    }

    void saysWhyWhenTheBrowserCannotRun_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("said");
        QTest::newRow("eng") << false << "The page cannot be shown: /nonexistent/QtWebEngineProcess was not found.";
        QTest::newRow("rus") << true << "Страница не может быть показана: не найден /nonexistent/QtWebEngineProcess.";
    }

    void saysWhyWhenTheBrowserCannotRun()
    {
        QFETCH(bool, russian);
        QFETCH(QString, said);
        Messages::SetRussian(russian);
        // Switches back to English even when a failed check leaves the test early, so later tests
        // see English texts.
        const auto english = qScopeGuard([] { Messages::SetRussian(false); });
        // The bad helper path is set only around the first Navigate. qgetenv gives a null array
        // when the variable was never set, and in that case it is unset again instead of being set
        // to empty.
        const QByteArray kept = qgetenv("QTWEBENGINEPROCESS_PATH");
        qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent/QtWebEngineProcess");
        TNewsPageView view;
        QSignalSpy loaded(&view, &TNewsPageView::PageLoaded);
        view.Navigate(QUrl(QStringLiteral("about:blank")));
        if (kept.isNull())
            qunsetenv("QTWEBENGINEPROCESS_PATH");
        else
            qputenv("QTWEBENGINEPROCESS_PATH", kept);

        QVERIFY(!view.WebBrowser3);
        QVERIFY(view.Unavailable);
        QCOMPARE(view.Unavailable->text(), said);
        QCOMPARE(loaded.size(), 1);
        // The single PageLoaded carries false because nothing was shown.
        QCOMPARE(loaded.first().first().toBool(), false);

        // Once it can run, the browser takes the area's place.
        view.Navigate(QUrl(QStringLiteral("about:blank")));
        QVERIFY(view.WebBrowser3);
        QVERIFY(!view.Unavailable);
    }

    void showsTheServersPage()
    {
        TScriptedServer server;
        TScriptedServer::TReply page;
        // The script appends " ok" to the title, which proves that it ran.
        page.bytes = Page("Тиражи", "document.title += ' ok';");
        server.Queue(page);
        TScriptedServer::TReply notFound;
        notFound.bytes = TScriptedServer::Reply(404, "none");
        server.SetDefault(notFound);  // the page's icon

        TNewsPageView view;
        view.resize(400, 300);
        view.show();
        QSignalSpy loaded(&view, &TNewsPageView::PageLoaded);
        view.Navigate(QUrl(server.Url(QStringLiteral("/pages/express.shtml"))));

        // The page's own script ran, as the embedded browser allows by default.
        QTRY_COMPARE_WITH_TIMEOUT(Browser(view)->title(), QStringLiteral("Тиражи ok"), PageTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), PageTimeoutMs);
        QCOMPARE(loaded.first().first().toBool(), true);
        // The browser's accessible name follows the page title.
        QCOMPARE(Browser(view)->accessibleName(), QStringLiteral("Тиражи ok"));

        QVERIFY(!server.Requests().isEmpty());
        const QByteArray request = server.Requests().first();
        QVERIFY2(request.startsWith("GET /pages/express.shtml HTTP/1.1\r\n"), request.constData());
        // The request goes to the loopback address on the server's own port.
        QVERIFY2(request.contains("\r\nHost: 127.0.0.1:" + QByteArray::number(server.Port()) + "\r\n"),
                 request.constData());
    }

    void scriptsCannotOpenWindows()
    {
        TScriptedServer server;
        TScriptedServer::TReply page;
        // window.open returns null when the popup is refused, so the title records whether one was
        // opened.
        page.bytes = Page("news", "document.title = window.open('/popup') ? 'opened' : 'blocked';");
        server.Queue(page);
        TScriptedServer::TReply notFound;
        notFound.bytes = TScriptedServer::Reply(404, "none");
        server.SetDefault(notFound);

        TNewsPageView view;
        view.show();
        view.Navigate(QUrl(server.Url(QStringLiteral("/news/newstv.php"))));
        QTRY_COMPARE_WITH_TIMEOUT(Browser(view)->title(), QStringLiteral("blocked"), PageTimeoutMs);
        // The popup URL must never be requested from the server.
        for (const QByteArray &r : server.Requests())
            QVERIFY2(!r.startsWith("GET /popup"), r.constData());
    }
};

// Needs a full application because the view and WebEngine are widgets.
QTEST_MAIN(TestNewsPageView)
#include "test_newspageview.moc"
