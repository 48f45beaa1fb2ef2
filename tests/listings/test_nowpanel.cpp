// The "Now" button and its hours-ahead spin box in the real window.
#include "common/TClock.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/WindowPanels.h"
#include "tests/support/TWindowRig.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

class TestNowPanel : public QObject
{
    Q_OBJECT

    // Tuesday 6 January 2004, 00:20.
    const QDateTime tuesdayNight{QDate(2004, 1, 6), QTime(0, 20)};
    std::unique_ptr<TWindowRig> rig;

private slots:
    void init()
    {
        rig = std::make_unique<TWindowRig>(tuesdayNight);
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
        TSkarvelForm form;
        QCOMPARE(form.Panel2->RxSpinEdit10->objectName(), QString("RxSpinEdit10"));
        QCOMPARE(form.Panel2->RxSpinEdit10->minimum(), 0);
        QCOMPARE(form.Panel2->RxSpinEdit10->maximum(), 5);
        QCOMPARE(form.Panel2->RxSpinEdit10->value(), 0);
        QCOMPARE(form.Panel2->Label20->text(), QString("\"Сейчас\" - на"));
        QCOMPARE(form.Panel2->Label22->text(), QString("часов"));
        QCOMPARE(form.Panel2->Label20->buddy(), form.Panel2->RxSpinEdit10);
        QVERIFY(form.Panel2->isAncestorOf(form.Panel2->RxSpinEdit10));
    }

    void nowShowsTheListAndLocksTheDays()
    {
        TSkarvelForm form;
        form.Panel2->RxSpinEdit10->setValue(1);
        form.Panel2->FlatSpeedButton31->click();
        QVERIFY(form.Panel2->FlatSpeedButton31->isChecked());
        QCOMPARE(form.Panel2->RichEdit17->toPlainText(),
                 QString("00:40 0.40 Ночной эфир - Канал 1\n23:30 23:30 Поздний фильм - Канал 1"));
        QVERIFY(!form.Panel2->RichEdit17->isHidden());
        QVERIFY(form.Panel2->RichEdit10->isHidden());
        for (int d = 0; d < 7; ++d)
            QVERIFY(!form.Panel2->DayButtons[d]->isEnabled());

        form.Panel2->FlatSpeedButton9->click();
        for (int d = 0; d < 7; ++d)
            QVERIFY(form.Panel2->DayButtons[d]->isEnabled());
        QVERIFY(form.Panel2->RichEdit17->isHidden());
        QVERIFY(!form.Panel2->RichEdit10->isHidden());
    }

    void withoutListingsTheViewStays()
    {
        rig->Clock().Set(QDateTime(QDate(2004, 1, 13), QTime(20, 0)));
        TSkarvelForm form;
        form.Panel2->RichEdit17->setPlainText("old");
        QVERIFY(!form.Panel2->RichEdit10->isHidden());
        form.Panel2->FlatSpeedButton31->click();
        QCOMPARE(form.Panel2->RichEdit17->toPlainText(), QString());
        QVERIFY(form.Panel2->RichEdit17->isHidden());
        QVERIFY(!form.Panel2->RichEdit10->isHidden());
        for (int d = 0; d < 7; ++d)
            QVERIFY(form.Panel2->DayButtons[d]->isEnabled());
        QVERIFY(TDialogs::Shown().isEmpty());
    }
};

QTEST_MAIN(TestNowPanel)
#include "test_nowpanel.moc"
