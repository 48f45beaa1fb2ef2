// The links menu, the about box and the export dialog in the main window.
#include "common/TSettingsStore.h"
#include "skarvel/export/TForm3.h"
#include "skarvel/app/LinksFile.h"
#include "skarvel/widgets/TDialogs.h"
#include "skarvel/app/TLinksMenu.h"
#include "common/TTextTable.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowPanels.h"

#include <QGroupBox>
#include <QListWidget>
#include <QMenuBar>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Collects the texts of the bar's top-level actions in bar order, so comparing with a QStringList
// checks both the captions and their order.
QStringList barTitles(QMenuBar *bar)
{
    QStringList out;
    for (QAction *a : bar->actions())
        out.append(a->text());
    return out;
}

// Opens a menu of the bar as a user does, then closes it again.
void openFromBar(QMainWindow *window, QMenu *menu)
{
    // The click goes to the centre of the menu's title in the bar, so the window must be shown and
    // exposed before the geometry means anything; QTRY_VERIFY polls until the popup appears, and
    // hiding it leaves the form as it was before the call.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QMenuBar *bar = window->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
}

// A store with one week of three channels, not a first run.
void writeStore(const TTempProgramDir &dir)
{
    // dats.dat lists the week 05.01.2004, whose folder 05012004 holds aplp.dat mapping each
    // channel caption to its listing file after the colon; each listing file gets an empty first
    // line and one entry, and the presence of ag_news.dat is what makes the start not a first run.
    dir.WriteLines("dats.dat", {"05.01.2004"});
    dir.Write("ag_news.dat", "");
    dir.WriteLines("05012004/aplp.dat", {"Первый канал:perviy.txt", "Спорт:sport.txt", "Культура:kultura.txt"});
    for (const char *file : {"05012004/perviy.txt", "05012004/sport.txt", "05012004/kultura.txt"})
        dir.WriteLines(file, {"", "06:00 Новости"});
}

} // namespace

class TestLinksWindow : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts from a fresh settings file in Russian, with dialogs and the address opener
    // only recording, so the tests read TDialogs::Shown and TAddressOpener::Opened instead of real
    // windows or a browser.
    void init()
    {
        ResetSettingsFile();
        TSettingsStore().WriteText("Main", "Lang", "rus");
        TDialogs::SetRecordOnly(true);
        TDialogs::ClearShown();
        TAddressOpener::SetRecordOnly(true);
        TAddressOpener::ClearOpened();
    }

    void menuFollowsTheLanguage()
    {
        TTempProgramDir dir;
        writeStore(dir);
        // An "i|" line becomes a submenu of N14 and the "s|" line an item under it with a caption
        // and an address, as the trigger in the next test shows.
        dir.WriteLines("links", {"i|Новости", "s|Газета|https://paper.example/"});
        TSkarvelForm form;
        QCOMPARE(barTitles(form.menuBar()), QStringList({"Полезные ссылки", "Интересные ссылки", "Помощь", "Выход"}));
        // The form's member and the links menu's member are one and the same object.
        QCOMPARE(form.N1, form.LinksMenu->N1);
        // The file is read when its menu is first opened.
        QVERIFY(form.N14->isEmpty());
        openFromBar(&form, form.N14);
        QCOMPARE(form.N14->actions().size(), 1);
        QCOMPARE(form.N14->actions()[0]->text(), QString("Новости"));

        // Checking RadioButton2 switches the whole bar to English at once, without a restart.
        form.Panel4->RadioButton2->setChecked(true);
        QCOMPARE(barTitles(form.menuBar()), QStringList({"Useful Links", "Cool Links", "Help", "Exit"}));
        QCOMPARE(form.LinksMenu->N2->text(), QString("Skarvel Home Page"));
        QCOMPARE(form.LinksMenu->N8->text(), QString("Index"));
        QCOMPARE(form.LinksMenu->N7->text(), QString("About"));
        // Captions from the file are not translated.
        QCOMPARE(form.N14->actions()[0]->text(), QString("Новости"));

        // RadioButton1 switches back, and the links menu's own items follow it into Russian.
        form.Panel4->RadioButton1->setChecked(true);
        QCOMPARE(form.LinksMenu->N13->text(), QString("Пикантные анекдоты"));
    }

    void linksFileItemOpensItsAddress()
    {
        TTempProgramDir dir;
        writeStore(dir);
        dir.WriteLines("links", {"i|Новости", "s|Газета|https://paper.example/"});
        TSkarvelForm form;
        openFromBar(&form, form.N14);
        // The first action of N14 is the "Новости" submenu; triggering its first item records one
        // dialog naming the caption and one opened address.
        form.N14->actions()[0]->menu()->actions()[0]->trigger();
        QCOMPARE(TDialogs::Shown(), QStringList({"Газета"}));
        QCOMPARE(TAddressOpener::Opened(), QList<QUrl>({QUrl("https://paper.example/")}));
    }

    void startUpNeverWaitsForTheLinksFile()
    {
        TTempProgramDir dir;
        writeStore(dir);
        // mkfifo makes "links" a named pipe, so opening it for reading blocks until a writer
        // appears; a start-up that read the file would hang here.
        QCOMPARE(mkfifo("links", 0600), 0);
        // Lets a reader that waits on the FIFO go after a while, so it fails instead of hanging.
        QProcess writer;
        writer.setWorkingDirectory(dir.Path());
        // The shell opens the pipe for writing, which blocks until a reader comes, and timeout
        // ends it after 5 seconds either way.
        writer.start(QStringLiteral("timeout"), {"5", "sh", "-c", ": > links"});
        {
            // The form lives in its own scope so it is destroyed before the writer is killed.
            TSkarvelForm form;
            // Right after construction nothing has been built from the file, which shows the
            // constructor did not touch it.
            QVERIFY(!form.LinksMenu->LinksFileMenuBuilt());
            QVERIFY(TDialogs::Shown().isEmpty());
            // Opening the menu costs only the menu, with the reason.
            openFromBar(&form, form.N14);
            QVERIFY(form.N14->isEmpty());
            QCOMPARE(TDialogs::Shown().size(), 1);
            // The single message quotes the file name with its double quotes, as "links".
            QVERIFY2(TDialogs::Shown()[0].contains(QLatin1String("\"links\"")), qPrintable(TDialogs::Shown()[0]));
        }
        // Killing and waiting ends the shell if no reader ever opened the pipe, so no process
        // outlives the test.
        writer.kill();
        writer.waitForFinished(5000);
    }

    void homePageFromTheSettings()
    {
        TTempProgramDir dir;
        writeStore(dir);
        TSettingsStore().WriteText("Main", LinksFile::SiteSetting, "https://own.example");
        TSkarvelForm form;
        form.LinksMenu->N2->trigger();
        QCOMPARE(TAddressOpener::Opened(), QList<QUrl>({QUrl("https://own.example/tv/skarvel.html")}));
    }

    void exportButtonNeedsTheConverterSettings_data()
    {
        // Each row names the converter files written to the folder; only txt2jtv.ini decides
        // whether the JTV export shows, the library alone is not enough.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("shown");
        QTest::newRow("neither") << QStringList{} << false;
        QTest::newRow("library only") << QStringList{"txt2jtv.dll"} << false;
        QTest::newRow("settings") << QStringList{"txt2jtv.ini"} << true;
        QTest::newRow("both") << QStringList{"txt2jtv.dll", "txt2jtv.ini"} << true;
    }
    void exportButtonNeedsTheConverterSettings()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, shown);
        TTempProgramDir dir;
        writeStore(dir);
        for (const QString &f : files)
            dir.Write(f, "[JTV]\n");
        TSkarvelForm form;
        form.show();
        // FlatSpeedButton13 brings up the settings page, where the export group lives.
        form.FlatSpeedButton13->click();
        QCOMPARE(form.FlatButton2->isVisible(), shown);
        // The ListTV export stays hidden in every row.
        QVERIFY(!form.FlatButton3->isVisible());
        // In their own group of the settings page, shown with the button.
        QCOMPARE(form.FlatButton2->parentWidget(), static_cast<QWidget *>(form.Panel4->ExportGroup));
        QCOMPARE(form.Panel4->ExportGroup->isVisible(), shown);
        QCOMPARE(form.FlatButton2->size(), QSize(167, 17));
        QCOMPARE(form.FlatButton2->text(), QString("Экспорт в JTV"));
        QCOMPARE(form.FlatButton3->text(), QString("Экспорт в ListTV"));
        form.close();
    }

    void exportDialogTakesThePrintPanelChannels()
    {
        TTempProgramDir dir;
        writeStore(dir);
        dir.Write("txt2jtv.ini", "[JTV]\n");
        TSkarvelForm form;
        form.show();
        form.FlatSpeedButton13->click();
        // QPointer turns null when the dialog is deleted, so the final isNull proves the dialog
        // was destroyed after FlatSpeedButton2 closed it.
        QPointer<TForm3> seen;
        QStringList names;
        QString title, weekDir;
        // The click below runs the dialog modally and does not return until it closes; this
        // zero-time shot fires inside that modal loop, reads the dialog and then closes it with
        // FlatSpeedButton2 so the click can return.
        QTimer::singleShot(0, this, [&] {
            seen = qobject_cast<TForm3 *>(QApplication::activeModalWidget());
            if (!seen)
                return;
            title = seen->windowTitle();
            weekDir = seen->WeekDirectory();
            for (int i = 0; i < seen->CheckListBox1->count(); ++i)
                names.append(seen->CheckListBox1->item(i)->text());
            seen->FlatSpeedButton2->click();
        });
        QTest::mouseClick(form.FlatButton2, Qt::LeftButton);
        QCOMPARE(title, QString("Экспорт в JTV"));
        QCOMPARE(names, QStringList({"Первый канал", "Спорт", "Культура"}));
        // The week 05.01.2004 maps to the folder "05012004/", trailing slash included.
        QCOMPARE(weekDir, QString("05012004/"));
        QVERIFY(seen.isNull());
        form.close();
    }
};

QTEST_MAIN(TestLinksWindow)
#include "test_linkswindow.moc"
