#include "common/TSettingsStore.h"
// The printing panel in the real window: initial states, the choices, and the
// print button up to the preview window.
#include "common/TClock.h"
#include "skarvel/shell/TDialogs.h"
#include "tests/support/WindowPanels.h"
#include "skarvel/shell/TTextTable.h"
#include "tests/support/TWindowRig.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

struct TSeenPreview
{
    bool seen = false;
    QString title;
    int pages = 0;
    QString pdfAction;
    QString savePdfTo; // when set, the PDF action is run and its file chooser answered
};

// Waits (bounded) for the modal preview, notes what it shows and closes it.
void closePreviewWhenShown(TSeenPreview *seen, int attempt = 0)
{
    QTimer::singleShot(20, [seen, attempt] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!preview) {
            if (attempt < 500)
                closePreviewWhenShown(seen, attempt + 1);
            return;
        }
        seen->seen = true;
        seen->title = preview->windowTitle();
        if (auto *widget = preview->findChild<QPrintPreviewWidget *>())
            seen->pages = widget->pageCount();
        if (auto *action = preview->findChild<QAction *>(QStringLiteral("SavePdfAction"))) {
            seen->pdfAction = action->text();
            if (!seen->savePdfTo.isEmpty()) {
                TDialogs::QueueFile(true, seen->savePdfTo);
                action->trigger();
            }
        }
        preview->reject();
    });
}

} // namespace

class TestPrintingPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TWindowRig> rig;

private slots:
    void init()
    {
        rig = std::make_unique<TWindowRig>(QDateTime(QDate(2004, 1, 7), QTime(12, 0)));
        QStringList k1{"Программа"};
        for (int d = 0; d < 7; ++d) {
            k1 << QString();
            for (int h = 6; h < 24; ++h)
                k1 << QStringLiteral("%1:00 Передача").arg(h, 2, 10, QLatin1Char('0'));
        }
        rig->Store()
            .Markers()
            .Week("05.01.2004")
            .Channel("Канал 1", "k1.txt", k1)
            .Channel("Канал 2", "k2.txt", {"", "09:00 Только понедельник"})
            .Selection("sr", {"20:00 Фильм - Канал 2"});
    }
    void cleanup()
    {
        rig.reset();
    }

    void initialState()
    {
        // The design captions are the Russian ones.
        TSettingsStore().WriteText("Main", "Lang", "rus");
        TSkarvelForm form;
        QVERIFY(form.Panel5->FlatSpeedButton15->isChecked());
        QVERIFY(!form.Panel5->FlatSpeedButton16->isChecked());
        QCOMPARE(form.Panel5->FlatSpeedButton15->text(), TextOf(11));
        QCOMPARE(form.Panel5->FlatSpeedButton16->text(), TextOf(12));
        QVERIFY(form.Panel5->CheckListBox1->isHidden());
        QCOMPARE(form.Panel5->CheckListBox1->count(), 2);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(form.Panel5->CheckListBox1->item(i)->checkState(), Qt::Unchecked);
        QVERIFY(form.Panel5->FlatSpeedButton17->isHidden() && form.Panel5->FlatSpeedButton18->isHidden());
        QVERIFY(form.Panel5->FlatSpeedButton17->isChecked());
        QVERIFY(!form.Panel5->FlatSpeedButton18->isEnabled());
        QVERIFY(form.Panel5->FlatCheckBox8->isChecked() && !form.Panel5->FlatCheckBox8->isEnabled());
        QVERIFY(form.Panel5->Panel8->isHidden());
        for (QCheckBox *box : form.Panel5->WeekdayBoxes)
            QVERIFY(box->isChecked());
        QCOMPARE(form.Panel5->FlatCheckBox7->text(), TextOf(21));

        struct Spin { QSpinBox *box; QLabel *label; int min, max, value; const char *caption; };
        const Spin spins[] = {{form.Panel5->RxSpinEdit1, form.Panel5->Label8, 1, 5, 3, "Колонок"},
                              {form.Panel5->RxSpinEdit6, form.Panel5->Label14, 0, 50, 0, "Между колонками"},
                              {form.Panel5->RxSpinEdit2, form.Panel5->Label9, 1, 100, 10, "Левое"},
                              {form.Panel5->RxSpinEdit3, form.Panel5->Label10, 1, 100, 10, "Правое"},
                              {form.Panel5->RxSpinEdit4, form.Panel5->Label11, 1, 100, 10, "Верхнее"},
                              {form.Panel5->RxSpinEdit5, form.Panel5->Label12, 1, 100, 10, "Нижнее"}};
        for (const Spin &s : spins) {
            QCOMPARE(s.box->minimum(), s.min);
            QCOMPARE(s.box->maximum(), s.max);
            QCOMPARE(s.box->value(), s.value);
            QCOMPARE(s.label->text(), QString::fromUtf8(s.caption));
            QCOMPARE(s.label->buddy(), s.box);
        }
        QCOMPARE(form.Panel5->Label13->text(), TextOf(96));
        QCOMPARE(form.Panel5->FlatButton1->text(), TextOf(22));
    }

    void choosingThePrintout()
    {
        TSkarvelForm form;
        form.Panel5->FlatSpeedButton16->click();
        QVERIFY(!form.Panel5->CheckListBox1->isHidden());
        QVERIFY(!form.Panel5->FlatSpeedButton17->isHidden() && !form.Panel5->FlatSpeedButton18->isHidden());
        QVERIFY(!form.Panel5->FlatCheckBox8->isChecked() && form.Panel5->FlatCheckBox8->isEnabled());
        QVERIFY(!form.Panel5->Panel8->isHidden());
        for (QCheckBox *box : form.Panel5->WeekdayBoxes)
            QVERIFY(!box->isChecked());

        form.Panel5->FlatCheckBox8->click();
        QVERIFY(form.Panel5->Panel8->isHidden());
        for (QCheckBox *box : form.Panel5->WeekdayBoxes)
            QVERIFY(box->isChecked());

        form.Panel5->FlatSpeedButton15->click();
        QVERIFY(form.Panel5->CheckListBox1->isHidden());
        QVERIFY(form.Panel5->FlatSpeedButton17->isHidden());
        QVERIFY(form.Panel5->FlatCheckBox8->isChecked() && !form.Panel5->FlatCheckBox8->isEnabled());
    }

    void printShowsThePreviewThenEmptiesTheDayViews()
    {
        TSkarvelForm form;
        form.Panel2->TextListBox1->setCurrentRow(0);
        form.Panel2->TextListBox1Click();
        QVERIFY(!form.Panel2->RichEdit2->toPlainText().isEmpty());

        TSeenPreview seen;
        seen.savePdfTo = rig->Dir().FilePath("selected");
        closePreviewWhenShown(&seen);
        form.Panel5->FlatButton1->click();
        QVERIFY(seen.seen);
        QCOMPARE(seen.title, QString("Skarvel 2.5 - Print Preview"));
        QCOMPARE(seen.pages, 1);
        QCOMPARE(seen.pdfAction, QString("Save as PDF"));
        QVERIFY(rig->Dir().Read("selected.pdf").startsWith("%PDF-"));
        for (QTextEdit *view : form.Panel2->DayViews)
            QVERIFY(view->toPlainText().isEmpty());
        QVERIFY(TDialogs::Shown().isEmpty());
    }

    void printOfTheWholeWeekFillsPages()
    {
        TSkarvelForm form;
        form.Panel5->FlatSpeedButton16->click();
        form.Panel5->FlatCheckBox8->click();
        form.Panel5->CheckListBox1->item(0)->setCheckState(Qt::Checked);
        form.Panel5->RxSpinEdit1->setValue(1);
        TSeenPreview seen;
        closePreviewWhenShown(&seen);
        form.Panel5->FlatButton1->click();
        QVERIFY(seen.seen);
        QVERIFY2(seen.pages >= 2, qPrintable(QString::number(seen.pages)));
    }

    void columnsThatDoNotFitAreReportedWithoutPreview()
    {
        TSkarvelForm form;
        form.Panel2->TextListBox1->setCurrentRow(0);
        form.Panel2->TextListBox1Click();
        form.Panel5->RxSpinEdit1->setValue(5);
        form.Panel5->RxSpinEdit6->setValue(50);
        TSeenPreview seen;
        closePreviewWhenShown(&seen, 490);
        form.Panel5->FlatButton1->click();
        QVERIFY(!seen.seen);
        QCOMPARE(TDialogs::Shown().size(), 1);
        QVERIFY(TDialogs::Shown().first().contains("5 columns"));
        QVERIFY(!form.Panel2->RichEdit2->toPlainText().isEmpty());
    }
};

QTEST_MAIN(TestPrintingPanel)
#include "test_printingpanel.moc"
