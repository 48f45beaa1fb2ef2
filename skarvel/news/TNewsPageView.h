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

    // Null until the first navigation; a QWebEngineView.
    QWidget *WebBrowser3 = nullptr;
    // Shown instead of the browser when it cannot run; null until then.
    QLabel *Unavailable = nullptr;

signals:
    void PageLoaded(bool ok);

private:
    void CreateBrowser();
    void ShowUnavailable(const QString &reason);

    TPageBrowserFactory *factory_ = nullptr;
};

// Where the browser module is looked for: beside the program unless set
// otherwise (the tests run from their own folders).
QString PageBrowserModulePath();
void SetPageBrowserModulePath(const QString &path);
