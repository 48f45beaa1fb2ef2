/*
 * Drives TLinksMenu and TAboutBox in a real main window and checks what they show and open. init
 * resets the settings, writes site, subscription and feedback addresses and creates a fresh
 * program directory. It also switches TDialogs and TAddressOpener to recording, so a message or an
 * opened address is only noted and read back through Shown and Opened. Each slot then builds the
 * menu, triggers entries and compares the recorded captions and addresses. cleanup destroys the
 * window, then the settings, then the directory.
 */
#include "common/TSettingsStore.h"
#include "skarvel/app/LinksFile.h"
#include "skarvel/app/TAboutBox.h"
#include "skarvel/widgets/TDialogs.h"
#include "skarvel/app/TLinksMenu.h"
#include "common/TTextTable.h"
#include "tests/support/TestSupport.h"

#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>

namespace {

// The captions of a menu's entries, "-" for a separator, "name>" for a submenu.
QStringList entries(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out.append(a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->text() + ">" : a->text());
    return out;
}

// Returns the first entry with exactly this text, or null; a caption shown with a doubled
// ampersand must be searched in that doubled form.
QAction *findEntry(const QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// The sample holds one loose item and a group with an "s" and a "u" item. A second group holds a
// repeated "Газета" caption, a caption with a trailing blank, a local program, a file address and
// a mail address whose caption has an ampersand. The last line is a group with no caption and no
// items.
const QStringList sampleLinks = {
    "s|Без группы|https://loose.example/",
    "i|Новости",
    "s|Газета|https://paper.example/",
    "u|Заметка|https://never.example/",
    "i|Погода",
    "s|Газета|https://second.example/",
    "s|Прогноз |https://weather.example/",
    "s|Программа|/usr/bin/xterm",
    "s|Файл|file:///usr/bin/xterm",
    "s|Tom & Jerry|mailto:tom@example.org",
    "i|",
};

} // namespace

class TestLinksMenu : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTempProgramDir> dir;
    std::unique_ptr<TSettingsStore> settings;
    std::unique_ptr<QMainWindow> window;
    // Points at the menu of the current window; makeMenu replaces both, so a slot calling it again
    // gets a menu built with the language and settings of that moment.
    TLinksMenu *menu = nullptr;

    void makeMenu()
    {
        window = std::make_unique<QMainWindow>();
        // The menu puts its titles on the window's menu bar, which is where menusInOrder reads
        // them.
        menu = new TLinksMenu(window->menuBar(), *settings, window.get());
    }
    // Finds an item inside a named group's submenu of the links file menu. It returns null when
    // the group or item is absent, and for a loose item, whose entry has no submenu.
    QAction *builtItem(const QString &group, const QString &caption)
    {
        QAction *g = findEntry(menu->N14, group);
        return g && g->menu() ? findEntry(g->menu(), caption) : nullptr;
    }

private slots:
    void init()
    {
        ResetSettingsFile();
        dir = std::make_unique<TTempProgramDir>();
        settings = std::make_unique<TSettingsStore>();
        // With all three addresses set, every fixed link is visible and has a known target;
        // unsetAddressesAreHidden starts from an empty settings file instead.
        QVERIFY(settings->WriteText("Main", LinksFile::SiteSetting, "https://site.example"));
        QVERIFY(settings->WriteText("Main", LinksFile::SubscriptionSetting, "https://jokes.example/"));
        QVERIFY(settings->WriteText("Main", LinksFile::FeedbackSetting, "author@site.example"));
        // From here on, messages and opened addresses are only recorded, and both lists start
        // empty for each slot.
        TDialogs::SetRecordOnly(true);
        TDialogs::ClearShown();
        TAddressOpener::SetRecordOnly(true);
        TAddressOpener::ClearOpened();
        // Russian is every slot's starting language, and the menu is made after it is set.
        // Captions are therefore Russian unless a slot changes the offset and calls makeMenu
        // again.
        TTextTable::SetLanguageOffset(TTextTable::Russian);
        makeMenu();
    }
    void cleanup()
    {
        window.reset();
        settings.reset();
        dir.reset();
    }

    // Each row gives the menu bar titles, the fixed links menu and the help menu in one language,
    // with "-" for a separator.
    void menusInOrder_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QStringList>("bar");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QStringList>("help");
        QTest::newRow("Russian") << int(TTextTable::Russian)
                                 << QStringList{"Полезные ссылки", "Интересные ссылки", "Помощь"}
                                 << QStringList{"Домашняя страница Skarvelа", "-", "Анекдоты",
                                                "Психологические тесты", "Библиотеки", "Рок-сайт",
                                                "Безалкогольные напитки", "ICQ лист", "Пикантные анекдоты"}
                                 << QStringList{"Содержание", "-", "О программе"};
        QTest::newRow("English") << int(TTextTable::English)
                                 << QStringList{"Useful Links", "Cool Links", "Help"}
                                 << QStringList{"Skarvel Home Page", "-", "Jokes", "The Psychological Tests",
                                                "Libraries", "Rock-site", "The Nonalcoholic Drinks", "ICQ List",
                                                "Juicy Jokes"}
                                 << QStringList{"Index", "-", "About"};
    }
    void menusInOrder()
    {
        QFETCH(int, offset);
        QFETCH(QStringList, bar);
        QFETCH(QStringList, links);
        QFETCH(QStringList, help);
        TTextTable::SetLanguageOffset(offset);
        makeMenu();
        QStringList barTitles;
        for (QAction *a : window->menuBar()->actions())
            barTitles.append(a->text());
        QCOMPARE(barTitles, bar);
        QCOMPARE(entries(menu->N1), links);
        QCOMPARE(entries(menu->N6), help);
        QStringList names;
        for (QAction *a : menu->N1->actions())
            names.append(a->objectName());
        // The object names tie each fixed entry to its row in fixedLinksOpenTheirPages; N15,
        // second in the list, is the separator.
        QCOMPARE(names, QStringList({"N2", "N15", "N3", "N4", "N10", "N11", "N12", "ICQ1", "N13"}));
        // The links file menu and the about entry are found by name under the window, so both sit
        // in its object tree.
        QCOMPARE(window->findChild<QMenu *>("N14"), menu->N14);
        QCOMPARE(window->findChild<QAction *>("N7"), menu->N7);

        // The language switch re-captions every entry.
        TTextTable::SetLanguageOffset(offset == TTextTable::Russian ? TTextTable::English : TTextTable::Russian);
        menu->RetranslateUi();
        QVERIFY(entries(menu->N1) != links);
        TTextTable::SetLanguageOffset(offset);
        menu->RetranslateUi();
        QCOMPARE(entries(menu->N1), links);
        QCOMPARE(entries(menu->N6), help);
    }

    // Fixed links join a path to the site address, and N13 joins one to the subscription address.
    // The site setting has no trailing slash, so the slash comes from the path.
    void fixedLinksOpenTheirPages_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("address");
        QTest::newRow("N2") << "N2" << "https://site.example/tv/skarvel.html";
        QTest::newRow("N3") << "N3" << "https://site.example/anekdot/";
        QTest::newRow("N4") << "N4" << "https://site.example/test/";
        QTest::newRow("N10") << "N10" << "https://site.example/book/";
        QTest::newRow("N11") << "N11" << "https://site.example/music/";
        QTest::newRow("N12") << "N12" << "https://site.example/drink/";
        QTest::newRow("ICQ1") << "ICQ1" << "https://site.example/icq/";
        QTest::newRow("N13") << "N13" << "https://jokes.example/index.cgi";
    }
    void fixedLinksOpenTheirPages()
    {
        QFETCH(QString, item);
        QFETCH(QString, address);
        window->findChild<QAction *>(item)->trigger();
        QCOMPARE(TAddressOpener::Opened(), QList<QUrl>({QUrl(address)}));
        // A fixed link opens its page without any message, unlike an item from the links file.
        QVERIFY(TDialogs::Shown().isEmpty());
    }

    // The top level holds the loose item, then one submenu per group, the last with an empty
    // caption and no items. The "u" item is listed although it opens nothing, the same caption
    // appears in two groups, and the ampersand is doubled in the shown text.
    void linksFileBuildsTheMenu()
    {
        dir->WriteLines("links", sampleLinks);
        menu->BuildLinksFileMenu();
        QCOMPARE(entries(menu->N14), QStringList({"Без группы", "Новости>", "Погода>", ">"}));
        QCOMPARE(entries(menu->N14->actions()[1]->menu()), QStringList({"Газета", "Заметка"}));
        QCOMPARE(entries(menu->N14->actions()[2]->menu()),
                 QStringList({"Газета", "Прогноз ", "Программа", "Файл", "Tom && Jerry"}));
        QVERIFY(menu->N14->actions()[3]->menu()->isEmpty());
    }

    // With no links file at all the menu stays empty and no message is shown, unlike a file that
    // exists but cannot be read.
    void missingFileLeavesTheMenuEmpty()
    {
        menu->BuildLinksFileMenu();
        QVERIFY(menu->N14->isEmpty());
        QVERIFY(TDialogs::Shown().isEmpty());
    }

    // Clicking an item first shows its caption in a message, without the doubled ampersand, then
    // opens the address FindAddress gives. That is the first "s" line with that caption in the
    // whole file, so "Газета" in the second group still opens the first group's page. A "u" item
    // shows its caption and opens nothing.
    void clickShowsTheCaptionThenOpens_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QList<QUrl>>("opened");
        QTest::newRow("loose item") << "" << "Без группы" << QStringList{"Без группы"}
                                    << QList<QUrl>{QUrl("https://loose.example/")};
        QTest::newRow("first of two same captions") << "Погода" << "Газета" << QStringList{"Газета"}
                                                    << QList<QUrl>{QUrl("https://paper.example/")};
        QTest::newRow("trailing blank") << "Погода" << "Прогноз " << QStringList{"Прогноз "}
                                        << QList<QUrl>{QUrl("https://weather.example/")};
        QTest::newRow("u tag opens nothing") << "Новости" << "Заметка" << QStringList{"Заметка"} << QList<QUrl>{};
        QTest::newRow("mail") << "Погода" << "Tom && Jerry" << QStringList{"Tom & Jerry"}
                              << QList<QUrl>{QUrl("mailto:tom@example.org")};
    }
    void clickShowsTheCaptionThenOpens()
    {
        QFETCH(QString, group);
        QFETCH(QString, item);
        QFETCH(QStringList, shown);
        QFETCH(QList<QUrl>, opened);
        dir->WriteLines("links", sampleLinks);
        menu->BuildLinksFileMenu();
        QAction *action = group.isEmpty() ? findEntry(menu->N14, item) : builtItem(group, item);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(TDialogs::Shown(), shown);
        QCOMPARE(TAddressOpener::Opened(), opened);
    }

    // A local path or a file address shows the caption, then a second message naming the accepted
    // kinds of address, and opens nothing.
    void programsAndFilesAreRefused_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("local program") << "Программа";
        QTest::newRow("file address") << "Файл";
    }
    void programsAndFilesAreRefused()
    {
        QFETCH(QString, item);
        dir->WriteLines("links", sampleLinks);
        menu->BuildLinksFileMenu();
        builtItem("Погода", item)->trigger();
        QCOMPARE(TDialogs::Shown().size(), 2);
        QCOMPARE(TDialogs::Shown()[0], item);
        QVERIFY2(TDialogs::Shown()[1].contains("http, https и mailto"), qPrintable(TDialogs::Shown()[1]));
        QVERIFY(TAddressOpener::Opened().isEmpty());
    }

    // The address is looked up in the file when an item is clicked, not when the menu is built. A
    // changed file therefore changes the target, and a removed file gives the missing-file
    // message.
    void fileIsReadAgainAtEachClick()
    {
        dir->WriteLines("links", sampleLinks);
        menu->BuildLinksFileMenu();
        QAction *paper = builtItem("Новости", "Газета");
        dir->WriteLines("links", {"s|Газета|https://moved.example/"});
        paper->trigger();
        QCOMPARE(TAddressOpener::Opened(), QList<QUrl>({QUrl("https://moved.example/")}));
        // The menu itself stays as built.
        QCOMPARE(entries(menu->N14).size(), 4);

        TDialogs::ClearShown();
        TAddressOpener::ClearOpened();
        QFile::remove("links");
        paper->trigger();
        QCOMPARE(TDialogs::Shown(), QStringList({"Кудато делся файл с линками..."}));
        QVERIFY(TAddressOpener::Opened().isEmpty());
    }

    // The links file menu is empty until it first pops up; at that point it holds the same four
    // entries BuildLinksFileMenu gives.
    void menuIsBuiltWhenFirstOpened()
    {
        dir->WriteLines("links", sampleLinks);
        window->show();
        QVERIFY(menu->N14->isEmpty());
        menu->N14->popup(window->mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(menu->N14->isVisible());
        QCOMPARE(entries(menu->N14), QStringList({"Без группы", "Новости>", "Погода>", ">"}));
        menu->N14->hide();
        // Once per run: the next opening keeps the menu as built.
        dir->WriteLines("links", {"i|Другое"});
        menu->N14->popup(window->mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(menu->N14->isVisible());
        QCOMPARE(entries(menu->N14).size(), 4);
        menu->N14->hide();
    }

    // Each kind makes a "links" entry that exists but is not a plain links file of allowed size.
    // Each must leave the menu empty and show exactly one message naming the file.
    void badFileCostsOnlyTheMenu_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("larger than a links file") << "large";
        QTest::newRow("directory") << "dir";
    }
    void badFileCostsOnlyTheMenu()
    {
        QFETCH(QString, kind);
        QProcess writer;
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(mkfifo("links", 0600), 0);
            // Lets a reader that waits on the FIFO go after a while, so it fails instead of hanging.
            writer.setWorkingDirectory(QDir::currentPath());
            writer.start(QStringLiteral("timeout"), {"3", "sh", "-c", ": > links"});
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), QStringLiteral("links")));
        } else if (kind == QLatin1String("large")) {
            QByteArray big;
            // The loop stops only once the content exceeds MaxFileBytes, so the file is past the
            // limit by less than one pair of lines.
            while (big.size() <= LinksFile::MaxFileBytes)
                big += "i|Группа\ns|Газета|https://paper.example/\n";
            dir->Write("links", big);
        } else {
            QVERIFY(QDir().mkdir(QStringLiteral("links")));
        }
        menu->BuildLinksFileMenu();
        QVERIFY(menu->N14->isEmpty());
        QCOMPARE(TDialogs::Shown().size(), 1);
        QVERIFY2(TDialogs::Shown()[0].contains(QLatin1String("\"links\"")), qPrintable(TDialogs::Shown()[0]));
        // The writer is stopped if it is still running, so it does not outlive the slot.
        if (writer.state() != QProcess::NotRunning) {
            writer.kill();
            writer.waitForFinished(5000);
        }
    }

    // Empty lines are dropped, while the line of bars, the line with control bytes and the line
    // without a bar each become a loose item. The group caption of 200000 letters is cut to 80
    // characters, and the item with a 300-letter caption still opens its address.
    void malformedFileDoesNoHarm()
    {
        static const char binary[] = "\n\n|||\n\x00\x01\xff|\x98\x00|zz\nnobar\n";
        // Subtracting one from sizeof keeps the embedded NUL bytes but drops the terminating one.
        QByteArray bytes(binary, sizeof(binary) - 1);
        bytes += "i|" + QByteArray(200000, 'G') + "\n";
        bytes += "s|" + QByteArray(300, 'L') + "|https://long.example/\n";
        dir->Write("links", bytes);
        menu->BuildLinksFileMenu();
        const QList<QAction *> top = menu->N14->actions();
        QCOMPARE(top.size(), 4); // "|||", the binary line, "nobar", then the group
        QVERIFY(top.last()->menu());
        QCOMPARE(top.last()->text().size(), 80);
        // value(0) gives null rather than failing when the group has no items, so QVERIFY reports
        // it.
        QAction *longItem = top.last()->menu()->actions().value(0);
        QVERIFY(longItem);
        longItem->trigger();
        QCOMPARE(TAddressOpener::Opened(), QList<QUrl>({QUrl("https://long.example/")}));
    }

    void helpOpensThePageOfTheLanguage_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("page");
        QTest::newRow("Russian") << int(TTextTable::Russian) << "help/skarvel-ru.html";
        QTest::newRow("English") << int(TTextTable::English) << "help/skarvel-en.html";
    }
    // The Index entry looks in the program directory for the help page of the current language.
    // When the page is absent it shows one message naming it and opens nothing; once the page
    // exists, it opens that local file.
    void helpOpensThePageOfTheLanguage()
    {
        QFETCH(int, offset);
        QFETCH(QString, page);
        TTextTable::SetLanguageOffset(offset);
        menu->N8->trigger();
        QCOMPARE(TDialogs::Shown().size(), 1);
        QVERIFY(TDialogs::Shown()[0].contains(page));
        QVERIFY(TAddressOpener::Opened().isEmpty());

        TDialogs::ClearShown();
        dir->Write("help/skarvel-ru.html", "<html></html>");
        dir->Write("help/skarvel-en.html", "<html></html>");
        menu->N8->trigger();
        QVERIFY(TDialogs::Shown().isEmpty());
        QCOMPARE(TAddressOpener::Opened(), QList<QUrl>({QUrl::fromLocalFile(QDir(dir->Path()).filePath(page))}));
    }

    // The about entry runs the box modally, so the checks run from a zero-delay timer inside its
    // event loop. The timer finds the box as the active modal widget, notes whether the scrolling
    // panel's timer is running and clicks OK. After trigger returns, the QPointer shows the box is
    // deleted, and the window has no box left as a child.
    void aboutBoxIsModalAndFreed()
    {
        window->show();
        QPointer<TAboutBox> seen;
        bool timerRan = false;
        QTimer::singleShot(0, this, [&] {
            seen = qobject_cast<TAboutBox *>(QApplication::activeModalWidget());
            if (!seen)
                return;
            timerRan = seen->SecretPanel1->Timer->isActive();
            QTest::mouseClick(seen->OKButton, Qt::LeftButton);
        });
        menu->N7->trigger();
        QVERIFY(timerRan);
        QVERIFY(seen.isNull());
        QVERIFY(window->findChildren<TAboutBox *>().isEmpty());
    }

    // Until an address of ours is set, nothing leads to it.
    void unsetAddressesAreHidden()
    {
        // Starts again from an empty settings file and a menu built from it, so no site,
        // subscription or feedback address is set.
        ResetSettingsFile();
        settings = std::make_unique<TSettingsStore>();
        makeMenu();
        QVERIFY(!menu->N1->menuAction()->isVisible());
        // Item visibility is checked once the menu is about to show, so the signal is emitted by
        // hand.
        emit menu->N1->aboutToShow();
        for (QAction *item : {menu->N2, menu->N3, menu->N4, menu->N10, menu->N11, menu->N12, menu->ICQ1, menu->N13})
            QVERIFY2(!item->isVisible(), qPrintable(item->objectName()));
        // The about box hides both address labels, and clicking its icon opens nothing.
        TAboutBox box(LinksFile::ReadWebAddresses(*settings), window.get());
        QVERIFY(box.Label1->isHidden());
        QVERIFY(box.Label2->isHidden());
        box.ProgramIconClick();
        QVERIFY(TAddressOpener::Opened().isEmpty());

        // Set, they are offered.
        QVERIFY(settings->WriteText("Main", LinksFile::SiteSetting, "https://site.example"));
        emit menu->N1->aboutToShow();
        QVERIFY(menu->N2->isVisible() && menu->ICQ1->isVisible());
        // N13 depends on the subscription address, which is still unset, so it stays hidden
        // although the site entries appear.
        QVERIFY(!menu->N13->isVisible());
    }

    // The box has a fixed 312 by 223 size, a teal background with white panels, a bold teal
    // product name, a hand cursor on the icon and OK as the default button. Each label joins a
    // caption, a line break and the address from the settings.
    void aboutBoxLayout()
    {
        TAboutBox box(LinksFile::ReadWebAddresses(*settings), window.get());
        QCOMPARE(box.size(), QSize(312, 223));
        QCOMPARE(box.minimumSize(), box.maximumSize());
        QCOMPARE(box.windowTitle(), QString("О программе"));
        QCOMPARE(box.palette().color(QPalette::Window), TAboutBox::Teal());
        QCOMPARE(box.Panel1->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(box.SecretPanel1->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(box.ProgramIcon->size(), QSize(65, 57));
        QCOMPARE(box.ProgramIcon->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(box.ProgramIcon->toolTip(), QString("На домашнюю страницу в Интернет за последней версией"));
        QCOMPARE(box.ProductName->text(), QString("Skarvel"));
        QVERIFY(box.ProductName->font().bold());
        QCOMPARE(box.ProductName->palette().color(QPalette::WindowText), TAboutBox::Teal());
        QCOMPARE(box.Label1->text(), QString("Отзывы и пожелания - \nauthor@site.example"));
        QCOMPARE(box.Label1->toolTip(), QString("Отправить письмо создателю программы"));
        QCOMPARE(box.Label2->text(), QString("Домашняя страница - \nhttps://site.example/tv/skarvel.html"));
        QVERIFY(box.OKButton->isDefault());
        for (const char *name : {"Panel1", "ProgramIcon", "ProductName", "Label1", "Label2", "SecretPanel1",
                                 "OKButton"})
            QVERIFY2(box.findChild<QWidget *>(name), name);
    }

    // A mouse move over a link label turns its text blue while the other stays teal, and a move
    // over the panel turns both back. The events are sent straight to the widgets, so the real
    // cursor position plays no part.
    void aboutBoxHoverColours()
    {
        TAboutBox box(LinksFile::ReadWebAddresses(*settings), window.get());
        auto colours = [&] {
            return QStringList{box.Label1->palette().color(QPalette::WindowText).name(),
                               box.Label2->palette().color(QPalette::WindowText).name()};
        };
        const QString blue = QColor(Qt::blue).name(), teal = TAboutBox::Teal().name();
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto move = [](QWidget *w) {
            QMouseEvent e(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        };
        QCOMPARE(colours(), QStringList({teal, teal}));
        move(box.Label1);
        QCOMPARE(colours(), QStringList({blue, teal}));
        move(box.Label2);
        QCOMPARE(colours(), QStringList({teal, blue}));
        move(box.Panel1);
        QCOMPARE(colours(), QStringList({teal, teal}));
    }

    // The icon and the home page label open the home page, and the feedback label opens its mailto
    // address. Return on the focused feedback label opens it again, so four openings are recorded
    // in click order.
    void aboutBoxLinks()
    {
        TAboutBox box(LinksFile::ReadWebAddresses(*settings), window.get());
        box.show();
        QTest::mouseClick(box.ProgramIcon, Qt::LeftButton);
        QTest::mouseClick(box.Label1, Qt::LeftButton);
        QTest::mouseClick(box.Label2, Qt::LeftButton);
        // From the keyboard: Tab to a link, Enter opens it.
        box.Label1->setFocus();
        QTest::keyClick(box.Label1, Qt::Key_Return);
        QCOMPARE(TAddressOpener::Opened(),
                 QList<QUrl>({QUrl("https://site.example/tv/skarvel.html"), QUrl("mailto:author@site.example"),
                              QUrl("https://site.example/tv/skarvel.html"), QUrl("mailto:author@site.example")}));
        QCOMPARE(box.Label1->focusPolicy(), Qt::StrongFocus);
        QVERIFY(!box.Label1->accessibleName().isEmpty());
    }

    // The panel's timer fires every 90 ms. Once the offset has grown, Step is called by hand until
    // the offset wraps back to 0, which must take more steps than the panel is high. The 100000
    // cap makes a panel that never wraps fail instead of looping; clicking OK then stops the
    // timer.
    void descriptionScrollsAndStartsAgain()
    {
        TAboutBox box(LinksFile::ReadWebAddresses(*settings), window.get());
        box.show();
        QCOMPARE(box.SecretPanel1->Timer->interval(), 90);
        QVERIFY(box.SecretPanel1->Timer->isActive());
        QTRY_VERIFY(box.SecretPanel1->Offset() >= 2);
        int steps = 0;
        while (box.SecretPanel1->Offset() != 0 && steps < 100000) {
            box.SecretPanel1->Step();
            ++steps;
        }
        QCOMPARE(box.SecretPanel1->Offset(), 0);
        QVERIFY(steps > box.SecretPanel1->height());
        box.OKButton->click();
        QVERIFY(!box.SecretPanel1->Timer->isActive());
    }
};

// QTEST_MAIN creates a full application, which the windows, popups and mouse events here need.
QTEST_MAIN(TestLinksMenu)
#include "test_linksmenu.moc"
