#pragma once

#include <QUrl>
#include <QWidget>

class QLabel;
class QWebEngineProfile;
class QWebEngineView;

// The news panel's page area: a live web page of a page source. The browser,
// WebBrowser3, is made on the first navigation, so WebEngine (and its helper
// process) starts only once the user asks for a page, never at program start.
class TNewsPageView : public QWidget
{
    Q_OBJECT

public:
    explicit TNewsPageView(QWidget *parent = nullptr);
    ~TNewsPageView() override;

    // Shows the page at the address, making the browser first when needed.
    // Where the browser cannot run, the area says why instead.
    void Navigate(const QUrl &address);

    // Null until the first navigation.
    QWebEngineView *WebBrowser3 = nullptr;
    // Shown instead of the browser when it cannot run; null until then.
    QLabel *Unavailable = nullptr;

signals:
    void PageLoaded(bool ok);

private:
    void CreateBrowser();
    void ShowUnavailable(const QString &reason);

    QWebEngineProfile *profile_ = nullptr;
};
