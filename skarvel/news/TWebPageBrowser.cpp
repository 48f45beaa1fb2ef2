#include "skarvel/news/TWebPageBrowser.h"

#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

QWidget *TWebPageBrowser::CreateBrowser(QWidget *parent, std::function<void(bool ok)> pageLoaded)
{
    // Off the record: the pages leave no cookies, cache or storage behind in
    // the user's folders. The profile belongs to the area, which deletes the
    // browser first: a page must go before the profile it was made with.
    auto *profile = new QWebEngineProfile(parent);
    QWebEngineSettings *settings = profile->settings();
    // The page the user chose may run its scripts, but nothing else: no
    // plug-ins or built-in PDF viewer, no pop-up windows, no clipboard.
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);

    auto *view = new QWebEngineView(profile, parent);
    // A screen reader names the area after the page it shows.
    QObject::connect(view, &QWebEngineView::titleChanged, view, &QWidget::setAccessibleName);
    QObject::connect(view, &QWebEngineView::loadFinished, view, std::move(pageLoaded));
    return view;
}

void TWebPageBrowser::Load(QWidget *browser, const QUrl &address)
{
    if (auto *view = qobject_cast<QWebEngineView *>(browser))
        view->load(address);
}

void TWebPageBrowser::ShowHtml(QWidget *browser, const QString &html, const QUrl &address)
{
    if (auto *view = qobject_cast<QWebEngineView *>(browser))
        view->setHtml(html, address);
}
