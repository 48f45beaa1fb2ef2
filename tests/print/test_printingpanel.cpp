// The printing panel: its states, choices and kept values on the panel alone,
// and the print button up to the preview window in the real window, which
// gives it the day views.
#include "common/ProductHome.h"
#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "common/TTextTable.h"
#include "skarvel/print/ReportPreview.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/TPanelRig.h"
#include "tests/support/TWindowRig.h"
#include "tests/support/WindowPanels.h"

#include <QAction>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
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

// Runs check on the modal preview once it is shown, then closes it.
void whenPreviewShown(std::function<void(QPrintPreviewDialog *)> check, int attempt = 0)
{
    QTimer::singleShot(20, [check, attempt] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!preview) {
            if (attempt < 500)
                whenPreviewShown(check, attempt + 1);
            return;
        }
        check(preview);
        preview->reject();
    });
}

// Dark pixels in the header band (10 to 17 mm from the top) of each page the
// preview shows, drawn at a twentieth of the printer's resolution.
QList<int> headerInkPerPage(QPrintPreviewDialog *preview)
{
    QList<QGraphicsItem *> items = preview->findChild<QGraphicsView *>()->scene()->items();
    std::sort(items.begin(), items.end(),
              [](QGraphicsItem *a, QGraphicsItem *b) { return a->pos().y() < b->pos().y(); });
    QList<int> ink;
    for (QGraphicsItem *item : items) {
        // The paper lies at (0, 0) with a shadow border around it.
        const QRectF bounds = item->boundingRect();
        const double border = -bounds.left() / 20;
        const double perMm = (bounds.width() / 20 - 2 * border) / 210;
        QImage image(qCeil(bounds.width() / 20), qCeil(bounds.height() / 20), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(1.0 / 20, 1.0 / 20);
        painter.translate(-bounds.topLeft());
        QStyleOptionGraphicsItem option;
        option.exposedRect = bounds;
        item->paint(&painter, &option, nullptr);
        painter.end();
        ink.append(0);
        for (int y = qRound(border + 10 * perMm); y < qRound(border + 17 * perMm); ++y)
            for (int x = qRound(border); x < qRound(border + 210 * perMm); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ++ink.last();
    }
    return ink;
}

} // namespace

class TestPrintingPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TWindowRig> rig;
    std::unique_ptr<TPanelRig> panels;

    // The printing panel alone on the week init() writes, loaded as the
    // window loads it at start and set up as the window builds it.
    TPrintingPanel &panelAlone()
    {
        rig.reset();
        panels = std::make_unique<TPanelRig>(QDateTime(QDate(2004, 1, 7), QTime(12, 0)));
        panels->Store().Markers().Week("05.01.2004").Channel("Канал 1", "k1.txt", weekOfChannel1()).Channel(
            "Канал 2", "k2.txt", {"", "09:00 Только понедельник"});
        TPrintingPanel &panel = panels->Printing();
        // A panel the window builds on first use takes the language in force.
        panel.RetranslateUi();
        QString error;
        if (!panels->Week().ReadChannelIndex("05012004/", &error))
            qFatal("%s", qPrintable(error));
        return panel;
    }
    static QStringList weekOfChannel1()
    {
        QStringList k1{"Программа"};
        for (int d = 0; d < 7; ++d) {
            k1 << QString();
            for (int h = 6; h < 24; ++h)
                k1 << QStringLiteral("%1:00 Передача").arg(h, 2, 10, QLatin1Char('0'));
        }
        return k1;
    }

private slots:
    void init()
    {
        // The language a window starts in without a stored one; the panel
        // tests have no window to set it.
        TTextTable::SetLanguageOffset(TTextTable::English);
        rig = std::make_unique<TWindowRig>(QDateTime(QDate(2004, 1, 7), QTime(12, 0)));
        rig->Store()
            .Markers()
            .Week("05.01.2004")
            .Channel("Канал 1", "k1.txt", weekOfChannel1())
            .Channel("Канал 2", "k2.txt", {"", "09:00 Только понедельник"})
            .Selection("sr", {"20:00 Фильм - Канал 2"});
    }
    void cleanup()
    {
        panels.reset();
        rig.reset();
    }

    // On the printing panel alone.

    // The panel alone, on the shown week: its channel list follows the week's
    // index and a channel removed elsewhere, with no window around it.
    void panelAloneFollowsTheShownWeek()
    {
        rig.reset();
        TPanelRig panels(QDateTime(QDate(2004, 1, 7), QTime(12, 0)));
        panels.Store().Markers().Week("05.01.2004").Channel("Канал 1", "k1.txt", {""}).Channel("Канал 2", "k2.txt", {""});
        TPrintingPanel &panel = panels.Printing();
        QCOMPARE(panel.CheckListBox1->count(), 0);
        QString error;
        QVERIFY2(panels.Week().ReadChannelIndex("05012004/", &error), qPrintable(error));
        QCOMPARE(panel.CheckListBox1->count(), 2);
        panels.Week().RemoveChannel("Канал 1");
        QCOMPARE(panel.CheckListBox1->count(), 1);
        QCOMPARE(panel.CheckListBox1->item(0)->text(), QString("Канал 2"));
    }

    void initialState()
    {
        // The design captions are the Russian ones.
        TTextTable::SetLanguageOffset(TTextTable::Russian);
        TPrintingPanel &p = panelAlone();
        QVERIFY(p.FlatSpeedButton15->isChecked());
        QVERIFY(!p.FlatSpeedButton16->isChecked());
        QCOMPARE(p.FlatSpeedButton15->text(), TextOf(11));
        QCOMPARE(p.FlatSpeedButton16->text(), TextOf(12));
        QVERIFY(p.CheckListBox1->isHidden());
        QCOMPARE(p.CheckListBox1->count(), 2);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(p.CheckListBox1->item(i)->checkState(), Qt::Unchecked);
        QVERIFY(p.FlatSpeedButton17->isHidden() && p.FlatSpeedButton18->isHidden());
        QVERIFY(p.FlatSpeedButton17->isChecked());
        QVERIFY(!p.FlatSpeedButton18->isEnabled());
        QVERIFY(p.FlatCheckBox8->isChecked() && !p.FlatCheckBox8->isEnabled());
        QVERIFY(p.Panel8->isHidden());
        for (QCheckBox *box : p.WeekdayBoxes)
            QVERIFY(box->isChecked());
        QCOMPARE(p.FlatCheckBox7->text(), TextOf(21));

        struct Spin { QSpinBox *box; QLabel *label; int min, max, value; const char *caption; };
        const Spin spins[] = {{p.RxSpinEdit1, p.Label8, 1, 5, 3, "Колонок"},
                              {p.RxSpinEdit6, p.Label14, 0, 50, 4, "Между колонками"},
                              {p.RxSpinEdit2, p.Label9, 1, 100, 10, "Левое"},
                              {p.RxSpinEdit3, p.Label10, 1, 100, 10, "Правое"},
                              {p.RxSpinEdit4, p.Label11, 1, 100, 10, "Верхнее"},
                              {p.RxSpinEdit5, p.Label12, 1, 100, 10, "Нижнее"}};
        for (const Spin &s : spins) {
            QCOMPARE(s.box->minimum(), s.min);
            QCOMPARE(s.box->maximum(), s.max);
            QCOMPARE(s.box->value(), s.value);
            QCOMPARE(s.label->text(), QString::fromUtf8(s.caption));
            QCOMPARE(s.label->buddy(), s.box);
        }
        QCOMPARE(p.Label13->text(), TextOf(96));
        QCOMPARE(p.FlatButton1->text(), TextOf(22));
    }

    // Never set, the gap between columns is not 0 mm; a stored value, 0
    // included, is what the user gets back.
    void columnGapDefaultAndStored()
    {
        rig.reset();
        {
            TPanelRig first(QDateTime(QDate(2004, 1, 7), QTime(12, 0)));
            TPrintingPanel &p = first.Printing();
            first.RestoreStorage();
            QCOMPARE(p.RxSpinEdit6->value(), 4);
        }
        panels = std::make_unique<TPanelRig>(QDateTime(QDate(2004, 1, 7), QTime(12, 0)));
        TSettingsStore().WriteText("fm", "RxSpinEdit6_Value", "0");
        TPrintingPanel &p = panels->Printing();
        panels->RestoreStorage();
        QCOMPARE(p.RxSpinEdit6->value(), 0);
    }

    void choosingThePrintout()
    {
        TPrintingPanel &p = panelAlone();
        p.FlatSpeedButton16->click();
        QVERIFY(!p.CheckListBox1->isHidden());
        QVERIFY(!p.FlatSpeedButton17->isHidden() && !p.FlatSpeedButton18->isHidden());
        QVERIFY(!p.FlatCheckBox8->isChecked() && p.FlatCheckBox8->isEnabled());
        QVERIFY(!p.Panel8->isHidden());
        for (QCheckBox *box : p.WeekdayBoxes)
            QVERIFY(!box->isChecked());

        p.FlatCheckBox8->click();
        QVERIFY(p.Panel8->isHidden());
        for (QCheckBox *box : p.WeekdayBoxes)
            QVERIFY(box->isChecked());

        p.FlatSpeedButton15->click();
        QVERIFY(p.CheckListBox1->isHidden());
        QVERIFY(p.FlatSpeedButton17->isHidden());
        QVERIFY(p.FlatCheckBox8->isChecked() && !p.FlatCheckBox8->isEnabled());
    }

    // "All channels" with none ticked says so instead of an empty page.
    void weekPrintoutWithoutChannelsSaysSo()
    {
        TPrintingPanel &p = panelAlone();
        p.FlatSpeedButton16->click();
        p.FlatCheckBox8->click();
        TSeenPreview seen;
        closePreviewWhenShown(&seen, 490);
        p.FlatButton1->click();
        // The watcher's last tries run out before seen goes.
        QTest::qWait(400);
        QVERIFY(!seen.seen);
        QCOMPARE(TDialogs::Shown(), QStringList{"Tick the channels to print first."});
    }

    // Without a panel: the header's address and the preview itself.

    // The header's address is the home page setting.
    void headerAddressIsASetting()
    {
        QCOMPARE(ProductHome::Address(TSettingsStore()), QString("http://skarvel.example.org/"));
        TSettingsStore().WriteText("Main", "homepage", "https://tv.example.net/");
        QCOMPARE(ProductHome::Address(TSettingsStore()), QString("https://tv.example.net/"));
        QCOMPARE(ProductHome::Identification(ProductHome::Address(TSettingsStore())),
                 QByteArray("Skarvel (tv.example.net)"));
    }

    // Every page of the preview carries its header, and the preview opens at
    // the page's width.
    void previewShowsEveryPageWithItsHeaderAtPageWidth()
    {
        ReportText::TReportText text;
        for (int i = 0; i < 300; ++i)
            text.lines << QStringLiteral("%1:00 Передача").arg(i % 24, 2, 10, QLatin1Char('0'));
        ReportLayout::TPageSettings settings;
        settings.columns = 1;
        settings.font = QFont(QStringLiteral("DejaVu Sans"), 10);
        QPrintPreviewWidget::ZoomMode zoom = QPrintPreviewWidget::CustomZoom;
        QList<int> ink;
        int pageCount = 0;
        whenPreviewShown([&](QPrintPreviewDialog *preview) {
            auto *widget = preview->findChild<QPrintPreviewWidget *>();
            zoom = widget->zoomMode();
            pageCount = widget->pageCount();
            ink = headerInkPerPage(preview);
        });
        ShowReportPreview(nullptr, QStringLiteral("Skarvel"), 0, text, settings);
        QCOMPARE(zoom, QPrintPreviewWidget::FitToWidth);
        QVERIFY(pageCount >= 3);
        QCOMPARE(ink.size(), pageCount);
        for (int page = 0; page < ink.size(); ++page)
            QVERIFY2(ink[page] > 50, qPrintable(QStringLiteral("page %1: %2").arg(page + 1).arg(ink[page])));
    }

    // In the window: the print empties the viewing panel's day views, the
    // whole-week preview needs the window, the language is switched on the
    // settings panel.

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
        TPrintingPanel &p = *form.Panel5;
        p.FlatSpeedButton16->click();
        p.FlatCheckBox8->click();
        p.CheckListBox1->item(0)->setCheckState(Qt::Checked);
        p.RxSpinEdit1->setValue(1);
        TSeenPreview seen;
        closePreviewWhenShown(&seen);
        p.FlatButton1->click();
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
        // The same message in Russian when the interface speaks Russian.
        TDialogs::ClearShown();
        form.Panel4->RadioButton1->click();
        form.Panel5->FlatButton1->click();
        form.Panel4->RadioButton2->click();
        QCOMPARE(TDialogs::Shown().size(), 1);
        QVERIFY2(TDialogs::Shown().first().contains(QStringLiteral("Колонки (5)")), qPrintable(TDialogs::Shown().first()));
        QVERIFY(!form.Panel2->RichEdit2->toPlainText().isEmpty());
    }
};

QTEST_MAIN(TestPrintingPanel)
#include "test_printingpanel.moc"
