// The viewing panel: channel loading and the view rule on the panel alone;
// the window's start and week switching in the real window; on a small store
// in a temporary program directory.
#include "common/TClock.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/WindowPanels.h"
#include "tests/support/TPanelRig.h"
#include "tests/support/TWindowRig.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

// Most tests open a window rig on Wednesday 7 January 2004 at noon over a two-week store. Tests on
// the panel alone swap it for a panel rig on the same clock. cleanup drops the panel rig before
// the window rig.
class TestViewingPanel : public QObject
{
    Q_OBJECT

    // Wednesday 7 January 2004, in the second fixture week.
    std::unique_ptr<TWindowRig> rig;

    // Set only by tests that use the panel alone; otherwise null.
    std::unique_ptr<TPanelRig> panels;

    void writeStore() { writeStore(rig->Store()); }
    // Канал 1 gets a header, then seven day blocks. Every day after the first starts with a
    // separator that alternates by parity: d=1 gives " ", d=2 gives "", and so on. That is why
    // Tuesday's view shows a " " line. Канал 2 has a Monday block only. "Пропавший" is listed with
    // no file. Канал 1 is shifted by one hour.
    void writeStore(TStoreBuilder &store)
    {
        QStringList k1 = {"Программа на неделю", ""};
        for (int d = 0; d < 7; ++d) {
            if (d > 0)
                k1 << (d % 2 ? " " : "");
            k1 << QStringLiteral("07:00 Новости %1").arg(d + 1) << "Описание" << "0.30 Ночной эфир";
        }
        store.Markers()
            .Week("29.12.2003")
            .Channel("Старый канал", "old.txt", {"", "10:00 Старая передача"})
            .Selection("sr", {"10:00 Старая передача - Старый канал"})
            .Week("05.01.2004")
            .Channel("Канал 1", "k1.txt", k1)
            .Channel("Канал 2", "k2.txt", {"", "09:00 Только понедельник"})
            .MissingChannel("Пропавший", "gone.txt")
            .Selection("sr", {"20:00 Фильм - Канал 2"})
            .Shifts({"Канал 1|1|0"});
    }

    // The viewing panel alone on the week the window would open at start
    // (the last one), with Wednesday's views pressed as at start.
    TViewingPanel &panelAlone()
    {
        // The window rig from init is dropped first, so only the panel rig's directory and clock
        // are in place.
        rig.reset();
        panels = std::make_unique<TPanelRig>(QDateTime(QDate(2004, 1, 7), QTime(12, 0)));
        writeStore(panels->Store());
        TViewingPanel &panel = panels->Viewing();
        QString error;
        // The week directory name is the label's digits, "05012004/". Without the index and the
        // selection lists nothing after this can run, so setup stops the whole test.
        if (!panels->Week().ReadChannelIndex("05012004/", &error) ||
            !panels->Week().LoadSelectionLists("05012004/", &error))
            qFatal("%s", qPrintable(error));
        // 3 is Wednesday in Qt's numbering, where Monday is 1.
        panel.PressStartupViews(3);
        return panel;
    }

private slots:
    void init()
    {
        rig = std::make_unique<TWindowRig>(QDateTime(QDate(2004, 1, 7), QTime(12, 0)));
        writeStore();
    }
    void cleanup()
    {
        panels.reset();
        rig.reset();
    }

    // On the viewing panel alone.

    void clickedChannelFillsSevenDaysWithCorrectedTimes()
    {
        // RichEdit2 to RichEdit8 hold Monday to Sunday. Each time line gets its corrected time in
        // front: "07:00" plus 1 h shows as "08:00 07:00 …", and "0.30" shows as "01:30 0.30 …".
        // The description is left alone, and the channel name replaces the header.
        TViewingPanel &p = panelAlone();
        p.TextListBox1->setCurrentRow(0);
        p.TextListBox1Click();
        QVERIFY(p.FlatSpeedButton8->isChecked());
        QCOMPARE(p.RichEdit2->toPlainText(),
                 QString("Канал 1\n\n08:00 07:00 Новости 1\nОписание\n01:30 0.30 Ночной эфир"));
        QCOMPARE(p.RichEdit3->toPlainText(),
                 QString("Канал 1\n \n08:00 07:00 Новости 2\nОписание\n01:30 0.30 Ночной эфир"));
        QVERIFY(p.RichEdit8->toPlainText().contains("08:00 07:00 Новости 7"));
        // The pressed day stays: Wednesday's channel view is the one shown.
        QVERIFY(!p.RichEdit4->isHidden());
        QVERIFY(p.RichEdit11->isHidden());
        // An uncorrected channel shows its lines as stored; the header never shows.
        p.TextListBox1->setCurrentRow(1);
        p.TextListBox1Click();
        QCOMPARE(p.RichEdit2->toPlainText(), QString("Канал 2\n\n09:00 Только понедельник"));
        QCOMPARE(p.RichEdit3->toPlainText(), QString("Канал 2"));
    }

    // The panel alone, on the shown week: no window, no settings.
    void panelAloneFollowsTheShownWeek()
    {
        // No startup views are pressed here. The count of 3 includes the channel whose file is
        // absent, and RemoveChannel on the week object updates the panel's list directly.
        rig.reset();
        panels = std::make_unique<TPanelRig>(QDateTime(QDate(2004, 1, 7), QTime(12, 0)));
        writeStore(panels->Store());
        TShownWeek &week = panels->Week();
        TViewingPanel &panel = panels->Viewing();
        QString error;
        QVERIFY(week.ReadChannelIndex("05012004/", &error));
        QVERIFY(week.LoadSelectionLists("05012004/", &error));
        QCOMPARE(panel.TextListBox1->count(), 3);
        QCOMPARE(panel.RichEdit11->toPlainText(), QString("20:00 Фильм - Канал 2"));
        panel.TextListBox1->setCurrentRow(1);
        panel.TextListBox1Click();
        QCOMPARE(panel.RichEdit2->toPlainText(), QString("Канал 2\n\n09:00 Только понедельник"));
        week.RemoveChannel("Канал 1");
        QCOMPARE(panel.TextListBox1->count(), 2);
        QCOMPARE(panel.TextListBox1->item(0)->text(), QString("Канал 2"));
    }

    // Row 2 is the channel whose gone.txt is absent. Exactly one dialog names the file, and a
    // later channel still fills Wednesday's view with Новости 3 (d=2).
    void missingListingIsReportedAndTheWindowStaysUsable()
    {
        TViewingPanel &p = panelAlone();
        p.TextListBox1->setCurrentRow(2);
        p.TextListBox1Click();
        QCOMPARE(TDialogs::Shown().size(), 1);
        QVERIFY(TDialogs::Shown().first().contains("gone.txt"));
        p.TextListBox1->setCurrentRow(0);
        p.TextListBox1Click();
        QVERIFY(p.RichEdit4->toPlainText().contains("Новости 3"));
    }

    void viewRule()
    {
        TViewingPanel &p = panelAlone();
        // isHidden is used rather than isVisible because this panel is never shown, so isVisible
        // would be false for every view.
        auto visibleViews = [&p] {
            QStringList names;
            for (QWidget *v : p.findChildren<QWidget *>(QRegularExpression("^RichEdit\\d+$")))
                if (!v->isHidden())
                    names << v->objectName();
            return names;
        };
        // Selected, then next Monday, then All: nothing until a weekday is pressed.
        p.FlatSpeedButton10->click();
        QCOMPARE(visibleViews(), QStringList{"RichEdit16"});
        p.FlatSpeedButton8->click();
        QVERIFY(p.FlatSpeedButton10->isChecked());
        QVERIFY(!p.FlatSpeedButton10->isEnabled());
        QCOMPARE(visibleViews(), QStringList{});
        p.FlatSpeedButton7->click();
        QCOMPARE(visibleViews(), QStringList{"RichEdit8"});
        p.FlatSpeedButton9->click();
        QCOMPARE(visibleViews(), QStringList{"RichEdit15"});
        p.FlatSpeedButton31->click();
        QCOMPARE(visibleViews(), QStringList{"RichEdit17"});
    }

    // In the window: its start, its panel buttons and its week list.

    void startsOnTodaysSelectionsOfTheLastWeek()
    {
        // At start the window opens the last week in dats.dat, has no current channel row, and
        // shows today's selections in RichEdit11.
        TSkarvelForm form;
        QCOMPARE(form.FlatComboBox1->currentText(), QString("05.01.2004"));
        QCOMPARE(form.Panel2->TextListBox1->count(), 3);
        QCOMPARE(form.Panel2->TextListBox1->currentRow(), -1);
        QVERIFY(form.Panel2->FlatSpeedButton9->isChecked());
        QVERIFY(form.Panel2->FlatSpeedButton3->isChecked());
        QVERIFY(!form.Panel2->RichEdit11->isHidden());
        QCOMPARE(form.Panel2->RichEdit11->toPlainText(), QString("20:00 Фильм - Канал 2"));
        QCOMPARE(form.PanelStack->currentWidget(), form.Panel2);
    }

    void panelButtonsSwitchPanelsAndTheWeekList()
    {
        TSkarvelForm form;
        const QList<QPair<QToolButton *, QWidget *>> panels = {
            {form.FlatSpeedButton12, form.Panel6}, {form.FlatSpeedButton13, form.Panel4},
            {form.FlatSpeedButton14, form.Panel5}, {form.FlatSpeedButton36, form.Panel10},
            {form.FlatSpeedButton11, form.Panel2}};
        // The week list is enabled only while the viewing panel (FlatSpeedButton11) is current.
        // Panel4's ListBox2 lists both weeks, oldest first.
        for (const auto &[button, panel] : panels) {
            button->click();
            QCOMPARE(form.PanelStack->currentWidget(), panel);
            QCOMPARE(form.FlatComboBox1->isEnabled(), button == form.FlatSpeedButton11);
        }
        form.FlatSpeedButton13->click();
        QCOMPARE(form.Panel4->ListBox2->count(), 2);
        QCOMPARE(form.Panel4->ListBox2->item(0)->text(), QString("29.12.2003"));
    }

    void choosingAnotherWeekReloadsTheLists()
    {
        TSkarvelForm form;
        form.Panel2->TextListBox1->setCurrentRow(0);
        form.Panel2->TextListBox1Click();
        form.Panel2->FlatSpeedButton9->click();
        // Switching to 29.12.2003 reloads the channel lists on both panels, clears the channel's
        // day view, and shows that week's selections in place of the newer ones.
        form.FlatComboBox1->setCurrentIndex(0);
        form.FlatComboBox1Change();
        QCOMPARE(form.Panel2->TextListBox1->count(), 1);
        QCOMPARE(form.Panel2->TextListBox1->item(0)->text(), QString("Старый канал"));
        QCOMPARE(form.Panel4->ListBox1->count(), 1);
        QCOMPARE(form.Panel2->RichEdit4->toPlainText(), QString());
        QVERIFY(!form.Panel2->RichEdit11->isHidden());
        QCOMPARE(form.Panel2->RichEdit11->toPlainText(), QString("10:00 Старая передача - Старый канал"));
        QCOMPARE(form.Panel2->RichEdit12->toPlainText(), QString());
    }

    void aChannelOpensFromTheLoadedWeekWhateverTheListShows()
    {
        TSkarvelForm form;
        form.FlatComboBox1->setCurrentIndex(0);
        form.FlatComboBox1Change();
        // As after a week deletion: the list moves on without reloading the viewer.
        {
            // The blocker keeps FlatComboBox1Change from running, so the combo shows 05.01.2004
            // while 29.12.2003 stays loaded. The channel must still open from the loaded week.
            const QSignalBlocker quiet(form.FlatComboBox1);
            form.FlatComboBox1->setCurrentIndex(1);
        }
        form.Panel2->TextListBox1->setCurrentRow(0);
        form.Panel2->TextListBox1Click();
        QCOMPARE(form.Panel2->RichEdit2->toPlainText(), QString("Старый канал\n\n10:00 Старая передача"));
    }

    void weekWithoutIndexIsReported()
    {
        // 12.01.2004 is listed with no week directory. Choosing it empties the channel list and
        // reports the missing index path.
        rig->Dir().WriteLines("dats.dat", {"12.01.2004", "05.01.2004"});
        TSkarvelForm form;
        form.FlatComboBox1->setCurrentIndex(0);
        form.FlatComboBox1Change();
        QCOMPARE(form.Panel2->TextListBox1->count(), 0);
        QVERIFY(TDialogs::Shown().join("\n").contains("12012004/aplp.dat"));
    }

    void labelsAndIndexNamesLeavingTheDirectoryAreRefused()
    {
        // Both a week label and an index file name that climb out of the program directory are
        // refused and named in a dialog. The inner block destroys the first window before the
        // second is built on the repaired dats.dat.
        rig->Dir().WriteLines("dats.dat", {"../../../x"});
        rig->Dir().WriteLines("05012004/aplp.dat", {"Чужой:../../etc/passwd"});
        {
            TSkarvelForm form;
            QVERIFY(TDialogs::Shown().join("\n").contains("../../../x"));
            QCOMPARE(form.Panel2->TextListBox1->count(), 0);
        }
        TDialogs::ClearShown();
        rig->Dir().WriteLines("dats.dat", {"05.01.2004"});
        TSkarvelForm form;
        form.Panel2->TextListBox1->setCurrentRow(0);
        form.Panel2->TextListBox1Click();
        QVERIFY(TDialogs::Shown().join("\n").contains("../../etc/passwd"));
        QCOMPARE(form.Panel2->RichEdit2->toPlainText(), QString());
    }
};

// QTEST_MAIN builds a QApplication, which these widget tests need.
QTEST_MAIN(TestViewingPanel)
#include "test_viewingpanel.moc"
