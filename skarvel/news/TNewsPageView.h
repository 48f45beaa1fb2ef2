#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;
class TPageBrowserFactory;

// The news panel's page area: a live web page of a page source. The browser,
// WebBrowser3, is made on the first navigation from the module "skarvel_web",
// so WebEngine (its libraries and its helper process) is loaded only once the
// user asks for a page, never at program start.
class TNewsPageView : public QWidget
{
    Q_OBJECT

public:
    explicit TNewsPageView(QWidget *parent = nullptr);
    ~TNewsPageView() override;

    // Shows the page at the address, making the browser first when needed.
    // Where the browser cannot run, the area says why instead.
    void Navigate(const QUrl &address);
    // Shows a page kept from an earlier download, from its text, as a page of
    // the address it came from.
    void ShowSaved(const QString &html, const QUrl &address);
    // Says that no page was kept for the source, instead of a page.
    void ShowNothingSaved();

    // Null until the first navigation; a QWebEngineView.
    QWidget *WebBrowser3 = nullptr;
    // Shown instead of the browser when it cannot run, or when there is no
    // kept page to show; null until then.
    QLabel *Unavailable = nullptr;

signals:
    void PageLoaded(bool ok);

private:
    void CreateBrowser();
    // The browser, made first when needed; false (and the reason shown) when it cannot run.
    bool EnsureBrowser();
    void ShowNote(const QString &text);
    void ShowUnavailable(const QString &reason);

    TPageBrowserFactory *factory_ = nullptr;
};

// Where the browser module is looked for: beside the program unless set
// otherwise (the tests run from their own folders).
QString PageBrowserModulePath();
void SetPageBrowserModulePath(const QString &path);
