// The "Now" button and its hours-ahead spin box, on the viewing panel alone.
#include "common/TClock.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/WindowPanels.h"
#include "tests/support/TPanelRig.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

// Each test builds a panel rig at Tuesday 00:20 over a one-channel week, opens the viewing panel
// as the window does at start and presses its buttons.
class TestNowPanel : public QObject
{
    Q_OBJECT

    // Tuesday 6 January 2004, 00:20.
    const QDateTime tuesdayNight{QDate(2004, 1, 6), QTime(0, 20)};
    std::unique_ptr<TPanelRig> rig;

    // The panel on the week, as the window opens it at start: today's views pressed.
    TViewingPanel &panel()
    {
        TViewingPanel &p = rig->Viewing();
        QString error;
        // Without the index and selection lists the panel has nothing to show, so an error stops
        // the whole run.
        if (!rig->Week().ReadChannelIndex("05012004/", &error) || !rig->Week().LoadSelectionLists("05012004/", &error))
            qFatal("%s", qPrintable(error));
        // dayOfWeek gives 2 for this Tuesday.
        p.PressStartupViews(rig->Clock().Now().date().dayOfWeek());
        return p;
    }

private slots:
    void init()
    {
        rig = std::make_unique<TPanelRig>(tuesdayNight);
        // Канал 1's Monday block ends with 0.40 after midnight, and a blank line opens Tuesday
        // with 06:00.
        rig->Store()
            .Markers()
            .Week("05.01.2004")
            .Channel("Канал 1", "k1.txt",
                     {"", "21:00 Фильм", "23:30 Поздний фильм", "0.40 Ночной эфир", " ", "06:00 Утро"})
            .Selection("vt", {"06:00 Утро - Канал 1"});
    }
    void cleanup()
    {
        rig.reset();
    }

    void hoursAheadControls()
    {
        TViewingPanel &p = panel();
        QCOMPARE(p.RxSpinEdit10->objectName(), QString("RxSpinEdit10"));
        QCOMPARE(p.RxSpinEdit10->minimum(), 0);
        // Up to five hours ahead can be chosen; at 0 the list holds only what is on the air now.
        QCOMPARE(p.RxSpinEdit10->maximum(), 5);
        QCOMPARE(p.RxSpinEdit10->value(), 0);
        QCOMPARE(p.Label20->text(), QString("\"Сейчас\" - на"));
        QCOMPARE(p.Label22->text(), QString("часов"));
        QCOMPARE(p.Label20->buddy(), p.RxSpinEdit10);
        QVERIFY(p.isAncestorOf(p.RxSpinEdit10));
    }

    void nowShowsTheListAndLocksTheDays()
    {
        TViewingPanel &p = panel();
        // One hour ahead of 00:20 reaches 01:20, so 00:40 comes in and Monday's 23:30 is still on
        // the air.
        p.RxSpinEdit10->setValue(1);
        p.FlatSpeedButton31->click();
        QVERIFY(p.FlatSpeedButton31->isChecked());
        // Each line begins with the time of day it falls at, then the listing line, so 00:40 sorts
        // before 23:30.
        QCOMPARE(p.RichEdit17->toPlainText(),
                 QString("00:40 0.40 Ночной эфир - Канал 1\n23:30 23:30 Поздний фильм - Канал 1"));
        QVERIFY(!p.RichEdit17->isHidden());
        QVERIFY(p.RichEdit10->isHidden());
        // While Now shows, the day buttons are disabled.
        for (int d = 0; d < 7; ++d)
            QVERIFY(!p.DayButtons[d]->isEnabled());

        // FlatSpeedButton9 undoes the Now view: the days are enabled again and RichEdit10 is back
        // in place.
        p.FlatSpeedButton9->click();
        for (int d = 0; d < 7; ++d)
            QVERIFY(p.DayButtons[d]->isEnabled());
        QVERIFY(p.RichEdit17->isHidden());
        QVERIFY(!p.RichEdit10->isHidden());
    }

    void withoutListingsTheViewStays()
    {
        // 13 January opens a week with no stored listings.
        rig->Clock().Set(QDateTime(QDate(2004, 1, 13), QTime(20, 0)));
        TViewingPanel &p = panel();
        p.RichEdit17->setPlainText("old");
        QVERIFY(!p.RichEdit10->isHidden());
        p.FlatSpeedButton31->click();
        QCOMPARE(p.RichEdit17->toPlainText(), QString());
        QVERIFY(p.RichEdit17->isHidden());
        QVERIFY(!p.RichEdit10->isHidden());
        for (int d = 0; d < 7; ++d)
            QVERIFY(p.DayButtons[d]->isEnabled());
        // No dialog tells the user about it; the press only clears the Now text.
        QVERIFY(TDialogs::Shown().isEmpty());
    }
};

QTEST_MAIN(TestNowPanel)
#include "test_nowpanel.moc"
