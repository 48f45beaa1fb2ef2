#include "common/TSettingsStore.h"
// The printing panel in the real window: initial states, the choices, and the
// print button up to the preview window.
#include "common/TClock.h"
#include "skarvel/shell/TDialogs.h"
#include "skarvel/shell/TSkarvelForm.h"
#include "skarvel/shell/TTextTable.h"
#include "tests/support/TestSupport.h"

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

    std::unique_ptr<TTempProgramDir> dir;
    TFixedClock clock{QDateTime(QDate(2004, 1, 7), QTime(12, 0))};

private slots:
    void init()
    {
        dir = std::make_unique<TTempProgramDir>();
        ResetSettingsFile();
        TClock::SetInstance(&clock);
        TDialogs::SetRecordOnly(true);
        TDialogs::ClearShown();
        dir->WriteLines("dats.dat", {"05.01.2004"});
        dir->Write("ag_news.dat", "");
        dir->WriteLines("05012004/aplp.dat", {"Канал 1:k1.txt", "Канал 2:k2.txt"});
        QStringList k1{"Программа"};
        for (int d = 0; d < 7; ++d) {
            k1 << QString();
            for (int h = 6; h < 24; ++h)
                k1 << QStringLiteral("%1:00 Передача").arg(h, 2, 10, QLatin1Char('0'));
        }
        dir->WriteLines("05012004/k1.txt", k1);
        dir->WriteLines("05012004/k2.txt", {"", "09:00 Только понедельник"});
        dir->WriteLines("05012004/selsr", {"20:00 Фильм - Канал 2"});
    }
    void cleanup()
    {
        TClock::SetInstance(nullptr);
        dir.reset();
    }

    void initialState()
    {
        // The design captions are the Russian ones.
        TSettingsStore().WriteText("Main", "Lang", "rus");
        TSkarvelForm form;
        QVERIFY(form.FlatSpeedButton15->isChecked());
        QVERIFY(!form.FlatSpeedButton16->isChecked());
        QCOMPARE(form.FlatSpeedButton15->text(), TextOf(11));
        QCOMPARE(form.FlatSpeedButton16->text(), TextOf(12));
        QVERIFY(form.CheckListBox1->isHidden());
        QCOMPARE(form.CheckListBox1->count(), 2);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(form.CheckListBox1->item(i)->checkState(), Qt::Unchecked);
        QVERIFY(form.FlatSpeedButton17->isHidden() && form.FlatSpeedButton18->isHidden());
        QVERIFY(form.FlatSpeedButton17->isChecked());
        QVERIFY(!form.FlatSpeedButton18->isEnabled());
        QVERIFY(form.FlatCheckBox8->isChecked() && !form.FlatCheckBox8->isEnabled());
        QVERIFY(form.Panel8->isHidden());
        for (QCheckBox *box : form.WeekdayBoxes)
            QVERIFY(box->isChecked());
        QCOMPARE(form.FlatCheckBox7->text(), TextOf(21));

        struct Spin { QSpinBox *box; QLabel *label; int min, max, value; const char *caption; };
        const Spin spins[] = {{form.RxSpinEdit1, form.Label8, 1, 5, 3, "Колонок"},
                              {form.RxSpinEdit6, form.Label14, 0, 50, 0, "Между колонками"},
                              {form.RxSpinEdit2, form.Label9, 1, 100, 10, "Левое"},
                              {form.RxSpinEdit3, form.Label10, 1, 100, 10, "Правое"},
                              {form.RxSpinEdit4, form.Label11, 1, 100, 10, "Верхнее"},
                              {form.RxSpinEdit5, form.Label12, 1, 100, 10, "Нижнее"}};
        for (const Spin &s : spins) {
            QCOMPARE(s.box->minimum(), s.min);
            QCOMPARE(s.box->maximum(), s.max);
            QCOMPARE(s.box->value(), s.value);
            QCOMPARE(s.label->text(), QString::fromUtf8(s.caption));
            QCOMPARE(s.label->buddy(), s.box);
        }
        QCOMPARE(form.Label13->text(), TextOf(96));
        QCOMPARE(form.FlatButton1->text(), TextOf(22));
    }

    void choosingThePrintout()
    {
        TSkarvelForm form;
        form.FlatSpeedButton16->click();
        QVERIFY(!form.CheckListBox1->isHidden());
        QVERIFY(!form.FlatSpeedButton17->isHidden() && !form.FlatSpeedButton18->isHidden());
        QVERIFY(!form.FlatCheckBox8->isChecked() && form.FlatCheckBox8->isEnabled());
        QVERIFY(!form.Panel8->isHidden());
        for (QCheckBox *box : form.WeekdayBoxes)
            QVERIFY(!box->isChecked());

        form.FlatCheckBox8->click();
        QVERIFY(form.Panel8->isHidden());
        for (QCheckBox *box : form.WeekdayBoxes)
            QVERIFY(box->isChecked());

        form.FlatSpeedButton15->click();
        QVERIFY(form.CheckListBox1->isHidden());
        QVERIFY(form.FlatSpeedButton17->isHidden());
        QVERIFY(form.FlatCheckBox8->isChecked() && !form.FlatCheckBox8->isEnabled());
    }

    void printShowsThePreviewThenEmptiesTheDayViews()
    {
        TSkarvelForm form;
        form.TextListBox1->setCurrentRow(0);
        form.TextListBox1Click();
        QVERIFY(!form.RichEdit2->toPlainText().isEmpty());

        TSeenPreview seen;
        seen.savePdfTo = dir->FilePath("selected");
        closePreviewWhenShown(&seen);
        form.FlatButton1->click();
        QVERIFY(seen.seen);
        QCOMPARE(seen.title, QString("Skarvel 2.5 - Print Preview"));
        QCOMPARE(seen.pages, 1);
        QCOMPARE(seen.pdfAction, QString("Save as PDF"));
        QVERIFY(dir->Read("selected.pdf").startsWith("%PDF-"));
        for (QTextEdit *view : form.DayViews)
            QVERIFY(view->toPlainText().isEmpty());
        QVERIFY(TDialogs::Shown().isEmpty());
    }

    void printOfTheWholeWeekFillsPages()
    {
        TSkarvelForm form;
        form.FlatSpeedButton16->click();
        form.FlatCheckBox8->click();
        form.CheckListBox1->item(0)->setCheckState(Qt::Checked);
        form.RxSpinEdit1->setValue(1);
        TSeenPreview seen;
        closePreviewWhenShown(&seen);
        form.FlatButton1->click();
        QVERIFY(seen.seen);
        QVERIFY2(seen.pages >= 2, qPrintable(QString::number(seen.pages)));
    }

    void columnsThatDoNotFitAreReportedWithoutPreview()
    {
        TSkarvelForm form;
        form.TextListBox1->setCurrentRow(0);
        form.TextListBox1Click();
        form.RxSpinEdit1->setValue(5);
        form.RxSpinEdit6->setValue(50);
        TSeenPreview seen;
        closePreviewWhenShown(&seen, 490);
        form.FlatButton1->click();
        QVERIFY(!seen.seen);
        QCOMPARE(TDialogs::Shown().size(), 1);
        QVERIFY(TDialogs::Shown().first().contains("5 columns"));
        QVERIFY(!form.RichEdit2->toPlainText().isEmpty());
    }
};

QTEST_MAIN(TestPrintingPanel)
#include "test_printingpanel.moc"
