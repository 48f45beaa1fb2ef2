#pragma once

#include "skarvel/app/LinksFile.h"

#include <QObject>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TSettingsStore;

// The links and help menus of the main window: "Полезные ссылки" with the
// fixed links, "Интересные ссылки" built from the file "links", and "Помощь"
// with the help pages and the about box. Captions come from the text table in
// the language in force; the language switch re-captions them by name.
class TLinksMenu : public QObject
{
    Q_OBJECT

public:
    // Adds N1, N14 and N6 to the menu bar, in that order; messages and the
    // about box belong to owner. store: the window's settings (the web
    // addresses), null once the window has closed.
    TLinksMenu(QMenuBar *bar, TSettingsStore &store, QWidget *owner);

    QMenu *N1 = nullptr;
    QAction *N2 = nullptr;
    QAction *N15 = nullptr;
    QAction *N3 = nullptr;
    QAction *N4 = nullptr;
    QAction *N10 = nullptr;
    QAction *N11 = nullptr;
    QAction *N12 = nullptr;
    QAction *ICQ1 = nullptr;
    QAction *N13 = nullptr;
    QMenu *N14 = nullptr;
    QMenu *N6 = nullptr;
    QAction *N8 = nullptr;
    QAction *N18 = nullptr;
    QAction *N7 = nullptr;

    void N2Click();
    void N3Click();
    void N4Click();
    void N10Click();
    void N11Click();
    void N12Click();
    void ICQ1Click();
    void N13Click();
    void N8Click();
    void N7Click();

    // Fills N14 from "links"; without the file it stays empty, a file that
    // cannot be read leaves it empty with the reason shown. The window calls
    // it when N14 is first opened, so no file can hold up the start-up.
    void BuildLinksFileMenu();
    bool LinksFileMenuBuilt() const { return linksFileMenuBuilt_; }
    // The handler of every entry built from the file.
    void LinkItemClick(const QString &caption);
    // Captions in the language in force.
    void RetranslateUi();

private:
    QAction *addLink(QMenu *menu, const char *name, void (TLinksMenu::*handler)());
    void openSitePage(const QString &path);
    LinksFile::TWebAddresses addresses() const;

    TSettingsStore &store_;
    QWidget *owner_;
    bool linksFileMenuBuilt_ = false;
};
