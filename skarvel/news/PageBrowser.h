#pragma once

#include <QtPlugin>
#include <functional>

class QString;
class QUrl;
class QWidget;

// What the page area asks of the embedded browser. The browser lives in a
// module of its own ("skarvel_web.so" beside the program), loaded on the first
// page, so the program starts without WebEngine's libraries.
class TPageBrowserFactory
{
public:
    virtual ~TPageBrowserFactory() = default;
    // A browser widget, off the record, that runs the page's scripts and
    // nothing else; its screen-reader name follows the page title.
    // pageLoaded is called when a page has finished loading, ok or not.
    virtual QWidget *CreateBrowser(QWidget *parent, std::function<void(bool ok)> pageLoaded) = 0;
    virtual void Load(QWidget *browser, const QUrl &address) = 0;
    // Shows a page from its text, as if it had come from the address (its
    // links and relative addresses resolve there).
    virtual void ShowHtml(QWidget *browser, const QString &html, const QUrl &address) = 0;
};

#define TPageBrowserFactory_iid "org.skarvel.PageBrowserFactory/2"
Q_DECLARE_INTERFACE(TPageBrowserFactory, TPageBrowserFactory_iid)
