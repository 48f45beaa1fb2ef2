#pragma once

#include "skarvel/news/PageBrowser.h"

#include <QObject>

// The page area's browser on Qt WebEngine: the whole of the module "skarvel_web".
class TWebPageBrowser : public QObject, public TPageBrowserFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TPageBrowserFactory_iid)
    Q_INTERFACES(TPageBrowserFactory)

public:
    QWidget *CreateBrowser(QWidget *parent, std::function<void(bool ok)> pageLoaded) override;
    void Load(QWidget *browser, const QUrl &address) override;
    void ShowHtml(QWidget *browser, const QString &html, const QUrl &address) override;
};
