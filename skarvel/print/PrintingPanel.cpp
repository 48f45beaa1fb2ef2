// The printing panel: what to print and how the columns are laid out.
#include "common/WeekNaming.h"
#include "skarvel/print/ReportLayout.h"
#include "skarvel/print/ReportPreview.h"
#include "skarvel/print/ReportText.h"
#include "skarvel/shell/FlatButton.h"
#include "skarvel/shell/TSkarvelForm.h"
#include "skarvel/shell/TTextTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A toggle-style flat button that widens with its row but keeps a fixed height, so the two buttons
// of a choice share their row evenly.
QToolButton *makeChoiceButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = MakeFlatButton(parent, QLatin1String(name), caption, TFlatKind::Toggle);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

// For the weekday boxes the caption matters beyond display: BuildSelectedPrintout and
// BuildWeekPrintout read it back as the report's day captions.
QCheckBox *makeCheckBox(QWidget *parent, const QString &name, const QString &caption, bool ticked)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setChecked(ticked);
    return c;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A spin box named by its label (the label is its accessible name).
QSpinBox *makeSpinBox(QWidget *parent, const char *name, QLabel *label, int minimum, int maximum, int value)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(minimum, maximum);
    s->setValue(value);
    // Strong focus lets the value be reached by Tab as well as by click.
    s->setFocusPolicy(Qt::StrongFocus);
    label->setBuddy(s);
    return s;
}

} // namespace

// Fills Panel5 with three parts side by side and wires the click handlers. The widgets it creates
// are kept in form members that the handlers and the print path read, so it must run before any of
// them.
void TSkarvelForm::BuildPrintingPanel()
{
    auto *row = new QHBoxLayout(Panel5);
    row->setContentsMargins(4, 4, 4, 4);

    // Left: what to print.
    auto *what = new QVBoxLayout;
    // A button group is exclusive by default, so checking one of the two print sources unchecks
    // the other. "Selected" starts checked, which matches the hidden channel list and the ticked,
    // disabled all-days box.
    auto *choice = new QButtonGroup(Panel5);
    FlatSpeedButton15 = makeChoiceButton(Panel5, "FlatSpeedButton15", QStringLiteral("Отобранные"));
    FlatSpeedButton16 = makeChoiceButton(Panel5, "FlatSpeedButton16", QStringLiteral("Все телеканалы"));
    choice->addButton(FlatSpeedButton15);
    choice->addButton(FlatSpeedButton16);
    FlatSpeedButton15->setChecked(true);
    auto *choiceRow = new QHBoxLayout;
    choiceRow->addWidget(FlatSpeedButton15);
    choiceRow->addWidget(FlatSpeedButton16);
    what->addLayout(choiceRow);

    CheckListBox1 = new QListWidget(Panel5);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setAccessibleName(QStringLiteral("Телеканалы для печати"));
    // Hidden while the selected source is chosen; FlatSpeedButton16Click shows it. Its stretch
    // factor of 1 lets it take the free height once shown.
    CheckListBox1->hide();
    what->addWidget(CheckListBox1, 1);

    // Only the layout by days exists; the other choice is shown but unavailable.
    auto *layoutChoice = new QButtonGroup(Panel5);
    FlatSpeedButton17 = makeChoiceButton(Panel5, "FlatSpeedButton17", QStringLiteral("По дням"));
    FlatSpeedButton18 = makeChoiceButton(Panel5, "FlatSpeedButton18", QStringLiteral("По каналам"));
    layoutChoice->addButton(FlatSpeedButton17);
    layoutChoice->addButton(FlatSpeedButton18);
    FlatSpeedButton17->setChecked(true);
    // The channel layout stays disabled, so the days layout remains the checked one; both buttons
    // are shown only with the all-channels source.
    FlatSpeedButton18->setEnabled(false);
    FlatSpeedButton17->hide();
    FlatSpeedButton18->hide();
    auto *layoutRow = new QHBoxLayout;
    layoutRow->addWidget(FlatSpeedButton17);
    layoutRow->addWidget(FlatSpeedButton18);
    what->addLayout(layoutRow);
    // Takes the height while the channel list is hidden, so the choice stays at the top.
    what->addStretch(0);
    row->addLayout(what, 1);

    // Middle: which weekdays.
    auto *days = new QVBoxLayout;
    FlatCheckBox8 = makeCheckBox(Panel5, QStringLiteral("FlatCheckBox8"), QStringLiteral("Все дни"), true);
    // Starts ticked and disabled because the selected source prints every day; only the
    // all-channels source lets the user untick it.
    FlatCheckBox8->setEnabled(false);
    days->addWidget(FlatCheckBox8);
    Panel8 = new QWidget(Panel5);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    auto *weekdays = new QVBoxLayout(Panel8);
    weekdays->setContentsMargins(0, 0, 0, 0);
    static const char *const names[] = {"Понедельник", "Вторник", "Среда", "Четверг",
                                        "Пятница", "Суббота", "Воскресенье"};
    // Box names run FlatCheckBox1 to FlatCheckBox7 with Monday first. Index 0 of WeekdayBoxes is
    // Monday, and the printout code passes days and captions in this index order.
    for (int d = 0; d < 7; ++d) {
        WeekdayBoxes[d] = makeCheckBox(Panel8, QStringLiteral("FlatCheckBox%1").arg(d + 1),
                                       QString::fromUtf8(names[d]), true);
        weekdays->addWidget(WeekdayBoxes[d]);
    }
    // The numbered members are aliases of the same seven boxes as WeekdayBoxes, not separate
    // widgets.
    FlatCheckBox1 = WeekdayBoxes[0];
    FlatCheckBox2 = WeekdayBoxes[1];
    FlatCheckBox3 = WeekdayBoxes[2];
    FlatCheckBox4 = WeekdayBoxes[3];
    FlatCheckBox5 = WeekdayBoxes[4];
    FlatCheckBox6 = WeekdayBoxes[5];
    FlatCheckBox7 = WeekdayBoxes[6];
    // Hidden because all days start ticked; FlatCheckBox8Click shows it when all-days is unticked.
    Panel8->hide();
    days->addWidget(Panel8);
    days->addStretch(1);
    row->addLayout(days);

    // Right: columns and margins, kept with the window's values.
    auto *page = new QGridLayout;
    Label8 = makeLabel(Panel5, "Label8", QStringLiteral("Колонок"));
    // Columns range from 1 to 5, with 3 by default. With 10 mm margins and no space between them,
    // an A4 column is (210 - 10 - 10) / 3 ≈ 63.3 mm wide.
    RxSpinEdit1 = makeSpinBox(Panel5, "RxSpinEdit1", Label8, 1, 5, 3);
    Label14 = makeLabel(Panel5, "Label14", QStringLiteral("Между колонками"));
    RxSpinEdit6 = makeSpinBox(Panel5, "RxSpinEdit6", Label14, 0, 50, 0);
    Label13 = makeLabel(Panel5, "Label13", QStringLiteral("Поля печати:"));
    Label9 = makeLabel(Panel5, "Label9", QStringLiteral("Левое"));
    // Margins range from 1 to 100 mm, but the ranges alone do not make a page fit. Five columns
    // with 50 mm spaces and 100 mm side margins leave a negative width, which CheckSettings
    // rejects before any preview.
    RxSpinEdit2 = makeSpinBox(Panel5, "RxSpinEdit2", Label9, 1, 100, 10);
    Label10 = makeLabel(Panel5, "Label10", QStringLiteral("Правое"));
    RxSpinEdit3 = makeSpinBox(Panel5, "RxSpinEdit3", Label10, 1, 100, 10);
    Label11 = makeLabel(Panel5, "Label11", QStringLiteral("Верхнее"));
    RxSpinEdit4 = makeSpinBox(Panel5, "RxSpinEdit4", Label11, 1, 100, 10);
    Label12 = makeLabel(Panel5, "Label12", QStringLiteral("Нижнее"));
    RxSpinEdit5 = makeSpinBox(Panel5, "RxSpinEdit5", Label12, 1, 100, 10);
    page->addWidget(Label8, 0, 0);
    page->addWidget(RxSpinEdit1, 0, 1);
    page->addWidget(Label14, 1, 0);
    page->addWidget(RxSpinEdit6, 1, 1);
    page->addWidget(Label13, 2, 0, 1, 2);
    page->addWidget(Label9, 3, 0);
    page->addWidget(RxSpinEdit2, 3, 1);
    page->addWidget(Label10, 4, 0);
    page->addWidget(RxSpinEdit3, 4, 1);
    page->addWidget(Label11, 5, 0);
    page->addWidget(RxSpinEdit4, 5, 1);
    page->addWidget(Label12, 6, 0);
    page->addWidget(RxSpinEdit5, 6, 1);
    FlatButton1 = new QPushButton(QStringLiteral("Печатать"), Panel5);
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    page->addWidget(FlatButton1, 7, 0, 1, 2);
    page->setRowStretch(8, 1);
    row->addLayout(page);

    for (QSpinBox *s : {RxSpinEdit1, RxSpinEdit2, RxSpinEdit3, RxSpinEdit4, RxSpinEdit5, RxSpinEdit6})
        StoreProperty(s, "value");

    // Connected to clicked: setChecked does not emit clicked, which is why the source handlers
    // call FlatCheckBox8Click themselves after changing the box.
    connect(FlatSpeedButton15, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton15Click);
    connect(FlatSpeedButton16, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton16Click);
    connect(FlatCheckBox8, &QCheckBox::clicked, this, &TSkarvelForm::FlatCheckBox8Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TSkarvelForm::FlatButton1Click);
}

// Switches to the selected source: hides the channel list and layout choice and forces all days.
// The all-days box is ticked before the handler runs, because the handler reads its state, and it
// is disabled only afterwards.
void TSkarvelForm::FlatSpeedButton15Click()
{
    CheckListBox1->hide();
    FlatSpeedButton17->hide();
    FlatSpeedButton18->hide();
    FlatCheckBox8->setChecked(true);
    FlatCheckBox8Click();
    FlatCheckBox8->setEnabled(false);
}

// Switches to all channels: shows the channel list and layout choice, then unticks all-days. That
// shows the weekday panel and clears every weekday, after which the user may change the all-days
// box.
void TSkarvelForm::FlatSpeedButton16Click()
{
    CheckListBox1->show();
    FlatSpeedButton17->show();
    FlatSpeedButton18->show();
    FlatCheckBox8->setChecked(false);
    FlatCheckBox8Click();
    FlatCheckBox8->setEnabled(true);
}

// Keeps the weekday boxes in step with all-days. Ticked hides the panel and ticks all seven boxes;
// unticked shows the panel and clears all seven, so the user starts from no days.
void TSkarvelForm::FlatCheckBox8Click()
{
    const bool all = FlatCheckBox8->isChecked();
    Panel8->setVisible(!all);
    for (QCheckBox *box : WeekdayBoxes)
        box->setChecked(all);
}

// Only the weekday captions come from the panel here; which days are ticked plays no part in this
// printout.
QStringList TSkarvelForm::BuildSelectedPrintout() const
{
    std::array<QString, 7> captions;
    for (int d = 0; d < 7; ++d)
        captions[d] = WeekdayBoxes[d]->text();
    return ReportText::BuildSelectedPrintout(*Selections(), captions);
}

// Clears the day views first, even when building then fails. It passes one flag per channel-list
// item in list order and one per weekday, Monday first. On failure it reports the error and
// returns false.
bool TSkarvelForm::BuildWeekPrintout(QStringList *text)
{
    for (QTextEdit *view : DayViews)
        view->clear();
    QString error;
    QList<bool> channels;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        channels.append(CheckListBox1->item(i)->checkState() == Qt::Checked);
    std::array<bool, 7> days{};
    std::array<QString, 7> captions;
    for (int d = 0; d < 7; ++d) {
        days[d] = WeekdayBoxes[d]->isChecked();
        captions[d] = WeekdayBoxes[d]->text();
    }
    if (!ReportText::BuildWeekPrintout(CurrentWeekDirectory(), channels, days, captions, text, &error)) {
        ReportError(error);
        return false;
    }
    return true;
}

bool TSkarvelForm::BuildPrintout(QStringList *text)
{
    // The selected source always succeeds; only the week printout can fail.
    if (FlatSpeedButton15->isChecked()) {
        *text = BuildSelectedPrintout();
        return true;
    }
    return BuildWeekPrintout(text);
}

// Builds the text, then checks the page settings against A4, the default paper of CheckSettings,
// before opening the preview. Any failure is reported and stops before a preview is shown.
void TSkarvelForm::FlatButton1Click()
{
    QStringList text;
    if (!BuildPrintout(&text))
        return;
    // homePage is left empty, so the page header shows the label without an address.
    ReportLayout::TPageSettings settings;
    settings.columns = RxSpinEdit1->value();
    settings.columnSpaceMm = RxSpinEdit6->value();
    settings.leftMm = RxSpinEdit2->value();
    settings.rightMm = RxSpinEdit3->value();
    settings.topMm = RxSpinEdit4->value();
    settings.bottomMm = RxSpinEdit5->value();
    // The listing font, as the day views show it.
    settings.font = RichEdit2->font();
    settings.color = RichEdit2->palette().color(QPalette::Text);
    QString error;
    if (!ReportLayout::CheckSettings(settings, &error)) {
        ReportError(error);
        return;
    }
    // The preview is modal, so text and settings, which it holds by reference, stay alive as
    // locals until it returns.
    ShowReportPreview(this, TextOf(104), LanguageOffset(), text, settings);
    // The day views are cleared once the preview has closed, as BuildWeekPrintout also does before
    // it builds.
    for (QTextEdit *view : DayViews)
        view->clear();
}
