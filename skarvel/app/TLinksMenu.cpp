/*
 * Adds three menus to the main window's bar: fixed site links, a menu built from the hand-edited
 * "links" file, and help with the about box. The web addresses are read from the settings store on
 * every click and every opening of the fixed menu, so changed settings take effect without a
 * rebuild. The "links" menu is filled only when first opened, and each of its entries keeps just
 * its caption; the file is read again at the click to find the address. RetranslateUi sets every
 * caption from the text table and is called once at the end of construction.
 */
#include "skarvel/app/TLinksMenu.h"

#include "common/ProgramFolders.h"
#include "common/Messages.h"
#include "common/TSettingsStore.h"
#include "skarvel/app/TAboutBox.h"
#include "skarvel/widgets/TDialogs.h"
#include "common/TTextTable.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

TLinksMenu::TLinksMenu(QMenuBar *bar, TSettingsStore &store, QWidget *owner)
    : QObject(owner), store_(store), owner_(owner)
{
    setObjectName(QStringLiteral("LinksMenu"));
    N1 = bar->addMenu(QString());
    N1->setObjectName(QStringLiteral("N1"));
    // addLink names the action and connects it to the given member handler.
    N2 = addLink(N1, "N2", &TLinksMenu::N2Click);
    N15 = N1->addSeparator();
    N15->setObjectName(QStringLiteral("N15"));
    N3 = addLink(N1, "N3", &TLinksMenu::N3Click);
    N4 = addLink(N1, "N4", &TLinksMenu::N4Click);
    N10 = addLink(N1, "N10", &TLinksMenu::N10Click);
    N11 = addLink(N1, "N11", &TLinksMenu::N11Click);
    N12 = addLink(N1, "N12", &TLinksMenu::N12Click);
    ICQ1 = addLink(N1, "ICQ1", &TLinksMenu::ICQ1Click);
    N13 = addLink(N1, "N13", &TLinksMenu::N13Click);

    // The site's items lead nowhere until its address is set; with neither
    // address set the menu itself is left out.
    connect(N1, &QMenu::aboutToShow, this, [this] {
        const LinksFile::TWebAddresses a = addresses();
        for (QAction *item : {N2, N15, N3, N4, N10, N11, N12, ICQ1})
            item->setVisible(!a.site.isEmpty());
        N13->setVisible(!a.subscription.isEmpty());
    });
    const LinksFile::TWebAddresses set = addresses();
    // Decided once here, from the addresses set at construction.
    N1->menuAction()->setVisible(!set.site.isEmpty() || !set.subscription.isEmpty());

    N14 = bar->addMenu(QString());
    N14->setObjectName(QStringLiteral("N14"));
    // Built once, when first opened.
    connect(N14, &QMenu::aboutToShow, this, [this] {
        // Setting the flag at the start of BuildLinksFileMenu means a missing or unreadable file
        // is not retried at the next opening, and its error is shown only once.
        if (!linksFileMenuBuilt_)
            BuildLinksFileMenu();
    });

    N6 = bar->addMenu(QString());
    N6->setObjectName(QStringLiteral("N6"));
    N8 = addLink(N6, "N8", &TLinksMenu::N8Click);
    // The platform's help key opens the help page.
    N8->setShortcut(QKeySequence::HelpContents);
    N18 = N6->addSeparator();
    N18->setObjectName(QStringLiteral("N18"));
    N7 = addLink(N6, "N7", &TLinksMenu::N7Click);
    RetranslateUi();
}

void TLinksMenu::RetranslateUi()
{
    N1->setTitle(TextOf(48));
    N2->setText(TextOf(49));
    N3->setText(TextOf(50));
    N4->setText(TextOf(51));
    N6->setTitle(TextOf(53));
    N7->setText(TextOf(54));
    N8->setText(TextOf(55));
    N10->setText(TextOf(76));
    N11->setText(TextOf(77));
    N12->setText(TextOf(78));
    ICQ1->setText(TextOf(79));
    N13->setText(TextOf(80));
    N14->setTitle(TextOf(81));
}

QAction *TLinksMenu::addLink(QMenu *menu, const char *name, void (TLinksMenu::*handler)())
{
    QAction *action = menu->addAction(QString());
    action->setObjectName(QLatin1String(name));
    // A plain member pointer serves as the slot, so each item needs no lambda.
    connect(action, &QAction::triggered, this, handler);
    return action;
}

LinksFile::TWebAddresses TLinksMenu::addresses() const
{
    // A fresh copy on each call.
    return LinksFile::ReadWebAddresses(store_);
}

void TLinksMenu::openSitePage(const QString &path)
{
    // SitePage puts exactly one "/" between the site address and the path.
    TAddressOpener::Open(QUrl(addresses().SitePage(path)));
}

void TLinksMenu::N2Click() { TAddressOpener::Open(QUrl(addresses().HomePage())); }
void TLinksMenu::N3Click() { openSitePage(QStringLiteral("/anekdot/")); }
void TLinksMenu::N4Click() { openSitePage(QStringLiteral("/test/")); }
void TLinksMenu::N10Click() { openSitePage(QStringLiteral("/book/")); }
void TLinksMenu::N11Click() { openSitePage(QStringLiteral("/music/")); }
void TLinksMenu::N12Click() { openSitePage(QStringLiteral("/drink/")); }
void TLinksMenu::ICQ1Click() { openSitePage(QStringLiteral("/icq/")); }
void TLinksMenu::N13Click() { TAddressOpener::Open(QUrl(addresses().SubscriptionPage(QStringLiteral("/index.cgi")))); }

void TLinksMenu::N8Click()
{
    // The help file is chosen by the current interface language and located among the program's
    // shipped files.
    const QString help = ProgramFolders::ShippedFile(LinksFile::HelpFileFor(TTextTable::LanguageOffset()));
    if (!QFile::exists(help)) {
        TDialogs::Message(owner_, Messages::Say("The help file \"%1\" is not found.", "Файл справки \"%1\" не найден.").arg(help));
        return;
    }
    // The desktop handler is given an absolute file URL.
    TAddressOpener::Open(QUrl::fromLocalFile(QFileInfo(help).absoluteFilePath()));
}

void TLinksMenu::N7Click()
{
    TAboutBox box(addresses(), owner_);
    // Modal: exec returns only once the box has closed; the box lives on the stack and is
    // destroyed here.
    box.exec();
}

void TLinksMenu::BuildLinksFileMenu()
{
    // Clearing first means a second call does not add the entries twice.
    N14->clear();
    linksFileMenuBuilt_ = true;
    // A bare name, looked up in the working directory.
    const QString path = QLatin1String(LinksFile::FileName);
    QStringList lines;
    QString error;
    // A missing file leaves the menu empty, without a message.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return;
    if (!LinksFile::ReadLines(path, &lines, &error)) {
        TDialogs::Error(owner_, error);
        return;
    }
    const LinksFile::TLinksMenuPlan plan = LinksFile::PlanMenu(lines);
    auto addItem = [this](QMenu *menu, const QString &caption) {
        // MenuText keeps "&" as text and shortens long captions; the raw caption is kept for the
        // lookup.
        QAction *item = menu->addAction(LinksFile::MenuText(caption));
        // The entry remembers only its caption; the address is looked up at the click.
        connect(item, &QAction::triggered, this, [this, caption] { LinkItemClick(caption); });
    };
    // Loose items come first, then one submenu per group, in the order PlanMenu gives.
    for (const QString &caption : plan.looseItems)
        addItem(N14, caption);
    for (const LinksFile::TLinkGroup &group : plan.groups) {
        QMenu *sub = N14->addMenu(LinksFile::MenuText(group.caption));
        for (const QString &caption : group.items)
            addItem(sub, caption);
    }
}

void TLinksMenu::LinkItemClick(const QString &caption)
{
    const QString path = QLatin1String(LinksFile::FileName);
    // The file may have gone since the menu was built.
    if (!QFile::exists(path)) {
        TDialogs::Message(owner_, QStringLiteral("Кудато делся файл с линками..."));
        return;
    }
    TDialogs::Message(owner_, caption);
    QStringList lines;
    QString error;
    if (!LinksFile::ReadLines(path, &lines, &error)) {
        TDialogs::Error(owner_, error);
        return;
    }
    QString address;
    // No line tagged "s" with this caption: nothing opens and nothing is said.
    if (!LinksFile::FindAddress(lines, caption, &address))
        return;
    QUrl url;
    // Only http and https pages with a host, or mailto addresses, get past this point.
    if (!LinksFile::IsOpenableAddress(address, &url)) {
        TDialogs::Message(owner_, Messages::Say("The address \"%1\" is not opened: the \"links\" file opens only "
                                                "http, https and mailto addresses.",
                                                "Адрес \"%1\" не открывается: из файла \"links\" открываются "
                                                "только адреса http, https и mailto.")
                                      .arg(address.trimmed()));
        return;
    }
    TAddressOpener::Open(url);
}
