/*
 * A panel that collects the printout choices, builds the report text from them and opens the print
 * preview. The choices are selected lines or ticked channels, the weekdays, and the column and
 * margin sizes. The constructor creates one horizontal row, then three build methods each append a
 * column to it through layout(). Each button is wired to a handler. The week printout uses
 * ReportText::BuildWeekPrintout. Page settings from the spin boxes and the listing font are
 * checked by ReportLayout before ShowReportPreview. The channel list follows TShownWeek's signals,
 * and ticks are read back by row position.
 */
#include "skarvel/print/TPrintingPanel.h"

#include "common/Messages.h"
#include "common/ProductHome.h"
#include "common/TSettingsStore.h"
#include "skarvel/store/TShownWeek.h"
#include "skarvel/print/ReportLayout.h"
#include "skarvel/print/ReportPreview.h"
#include "skarvel/print/ReportText.h"
#include "skarvel/widgets/Controls.h"
#include "skarvel/widgets/FormStorage.h"
#include "skarvel/widgets/TDialogs.h"
#include "skarvel/widgets/TListingFont.h"
#include "common/TTextTable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A toggle button that stretches across the width, so the two buttons of a row share it equally.
QToolButton *makeChoiceButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = MakeFlatButton(parent, QLatin1String(name), caption, TFlatKind::Toggle);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

} // namespace

TPrintingPanel::TPrintingPanel(TShownWeek &week, const TListingFont &font, TFormStorage &storage, QWidget *parent)
    : QWidget(parent), week_(week), font_(font)
{
    setObjectName(QStringLiteral("Panel5"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    // The build methods cast layout() to the row created above, so they must run after it. Their
    // order gives the left, middle and right columns.
    BuildChoice();
    BuildWeekdays();
    BuildPageSettings();

    // Registers the value property of each page-setting spin box with the form storage.
    for (QSpinBox *s : {RxSpinEdit1, RxSpinEdit2, RxSpinEdit3, RxSpinEdit4, RxSpinEdit5, RxSpinEdit6})
        storage.StoreProperty(s, "value");

    connect(FlatSpeedButton15, &QToolButton::clicked, this, &TPrintingPanel::FlatSpeedButton15Click);
    connect(FlatSpeedButton16, &QToolButton::clicked, this, &TPrintingPanel::FlatSpeedButton16Click);
    connect(FlatCheckBox8, &QCheckBox::clicked, this, &TPrintingPanel::FlatCheckBox8Click);
    connect(FlatButton1, &QPushButton::clicked, this, &TPrintingPanel::FlatButton1Click);
    connect(&week_, &TShownWeek::ChannelsChanged, this, &TPrintingPanel::FillChannels);
    connect(&week_, &TShownWeek::ChannelRemoved, this, [this](const QString &name) {
        // Walks backwards so that takeItem does not shift rows that are still to be checked. Every
        // row with the removed name goes. takeItem hands the item back, so it is deleted here.
        for (int i = CheckListBox1->count() - 1; i >= 0; --i)
            if (CheckListBox1->item(i)->text() == name)
                delete CheckListBox1->takeItem(i);
    });
    // Fills the list once at start; ChannelsChanged refills it later.
    FillChannels();
    TakeWheelOnlyWithFocus(this);
}

// Left: what to print.
void TPrintingPanel::BuildChoice()
{
    auto *what = new QVBoxLayout;
    // A QButtonGroup is exclusive by default, so exactly one of the two choices stays checked.
    auto *choice = new QButtonGroup(this);
    FlatSpeedButton15 = makeChoiceButton(this, "FlatSpeedButton15", QStringLiteral("Отобранные"));
    FlatSpeedButton16 = makeChoiceButton(this, "FlatSpeedButton16", QStringLiteral("Все телеканалы"));
    choice->addButton(FlatSpeedButton15);
    choice->addButton(FlatSpeedButton16);
    FlatSpeedButton15->setChecked(true);
    auto *choiceRow = new QHBoxLayout;
    choiceRow->addWidget(FlatSpeedButton15);
    choiceRow->addWidget(FlatSpeedButton16);
    what->addLayout(choiceRow);

    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setAccessibleName(QStringLiteral("Телеканалы для печати"));
    // Hidden until the all-channels choice shows it.
    CheckListBox1->hide();
    what->addWidget(CheckListBox1, 1);

    // Only the layout by days exists; the other choice is shown but unavailable.
    auto *layoutChoice = new QButtonGroup(this);
    FlatSpeedButton17 = makeChoiceButton(this, "FlatSpeedButton17", QStringLiteral("По дням"));
    FlatSpeedButton18 = makeChoiceButton(this, "FlatSpeedButton18", QStringLiteral("По каналам"));
    layoutChoice->addButton(FlatSpeedButton17);
    layoutChoice->addButton(FlatSpeedButton18);
    FlatSpeedButton17->setChecked(true);
    FlatSpeedButton18->setEnabled(false);
    FlatSpeedButton17->hide();
    FlatSpeedButton18->hide();
    auto *layoutRow = new QHBoxLayout;
    layoutRow->addWidget(FlatSpeedButton17);
    layoutRow->addWidget(FlatSpeedButton18);
    what->addLayout(layoutRow);
    // Takes the height while the channel list is hidden, so the choice stays at the top.
    what->addStretch(0);
    // Stretch factor 1 gives this column the spare width of the row.
    static_cast<QHBoxLayout *>(layout())->addLayout(what, 1);
}

// Middle: which weekdays.
void TPrintingPanel::BuildWeekdays()
{
    auto *days = new QVBoxLayout;
    FlatCheckBox8 = MakeCheckBox(this, QStringLiteral("FlatCheckBox8"), QStringLiteral("Все дни"), true);
    // Disabled while the selected printout is chosen; FlatSpeedButton16Click enables it.
    FlatCheckBox8->setEnabled(false);
    days->addWidget(FlatCheckBox8);
    Panel8 = new QWidget(this);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    auto *weekdays = new QVBoxLayout(Panel8);
    weekdays->setContentsMargins(0, 0, 0, 0);
    static const char *const names[] = {"Понедельник", "Вторник", "Среда", "Четверг",
                                        "Пятница", "Суббота", "Воскресенье"};
    for (int d = 0; d < 7; ++d) {
        WeekdayBoxes[d] = MakeCheckBox(Panel8, QStringLiteral("FlatCheckBox%1").arg(d + 1),
                                       QString::fromUtf8(names[d]), true);
        weekdays->addWidget(WeekdayBoxes[d]);
    }
    // The named fields and WeekdayBoxes point at the same seven boxes; the loops use the array.
    FlatCheckBox1 = WeekdayBoxes[0];
    FlatCheckBox2 = WeekdayBoxes[1];
    FlatCheckBox3 = WeekdayBoxes[2];
    FlatCheckBox4 = WeekdayBoxes[3];
    FlatCheckBox5 = WeekdayBoxes[4];
    FlatCheckBox6 = WeekdayBoxes[5];
    FlatCheckBox7 = WeekdayBoxes[6];
    // Hidden while "all days" is ticked, since every box is then checked anyway.
    Panel8->hide();
    days->addWidget(Panel8);
    days->addStretch(1);
    static_cast<QHBoxLayout *>(layout())->addLayout(days);
}

// Right: columns and margins, kept with the window's values.
void TPrintingPanel::BuildPageSettings()
{
    auto *page = new QGridLayout;
    Label8 = MakeLabel(this, QStringLiteral("Label8"), QStringLiteral("Колонок"));
    RxSpinEdit1 = MakeSpinBox(this, QStringLiteral("RxSpinEdit1"), 1, 5, 3, Label8);
    Label14 = MakeLabel(this, QStringLiteral("Label14"), QStringLiteral("Между колонками"));
    // Columns that touch read as one: a small gap until the user sets another.
    RxSpinEdit6 = MakeSpinBox(this, QStringLiteral("RxSpinEdit6"), 0, 50, 4, Label14);
    Label13 = MakeLabel(this, QStringLiteral("Label13"), QStringLiteral("Поля печати:"));
    Label9 = MakeLabel(this, QStringLiteral("Label9"), QStringLiteral("Левое"));
    RxSpinEdit2 = MakeSpinBox(this, QStringLiteral("RxSpinEdit2"), 1, 100, 10, Label9);
    Label10 = MakeLabel(this, QStringLiteral("Label10"), QStringLiteral("Правое"));
    RxSpinEdit3 = MakeSpinBox(this, QStringLiteral("RxSpinEdit3"), 1, 100, 10, Label10);
    Label11 = MakeLabel(this, QStringLiteral("Label11"), QStringLiteral("Верхнее"));
    RxSpinEdit4 = MakeSpinBox(this, QStringLiteral("RxSpinEdit4"), 1, 100, 10, Label11);
    Label12 = MakeLabel(this, QStringLiteral("Label12"), QStringLiteral("Нижнее"));
    RxSpinEdit5 = MakeSpinBox(this, QStringLiteral("RxSpinEdit5"), 1, 100, 10, Label12);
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
    FlatButton1 = new QPushButton(QStringLiteral("Печатать"), this);
    FlatButton1->setObjectName(QStringLiteral("FlatButton1"));
    page->addWidget(FlatButton1, 7, 0, 1, 2);
    // The empty row 8 takes the spare height, so the controls stay at the top.
    page->setRowStretch(8, 1);
    static_cast<QHBoxLayout *>(layout())->addLayout(page);
}

void TPrintingPanel::RetranslateUi()
{
    FlatSpeedButton15->setText(TextOf(11));
    FlatSpeedButton16->setText(TextOf(12));
    FlatSpeedButton17->setText(TextOf(13));
    FlatSpeedButton18->setText(TextOf(14));
    for (int d = 0; d < 7; ++d)
        WeekdayBoxes[d]->setText(TextOf(15 + d));
    FlatButton1->setText(TextOf(22));
    // The accessible name is not in the text table, so it is picked here by the language offset.
    CheckListBox1->setAccessibleName(TTextTable::LanguageOffset() == TTextTable::Russian
                                         ? QStringLiteral("Телеканалы для печати")
                                         : QStringLiteral("TV channels to print"));
    FlatCheckBox8->setText(TextOf(93));
    Label8->setText(TextOf(94));
    Label14->setText(TextOf(95));
    Label13->setText(TextOf(96));
    Label9->setText(TextOf(97));
    Label10->setText(TextOf(98));
    Label11->setText(TextOf(99));
    Label12->setText(TextOf(100));
}

void TPrintingPanel::FillChannels()
{
    // Every refill starts with all channels unticked, so earlier ticks are lost. Rows follow the
    // order of week_.Channels(), and BuildWeekPrintout passes ticks by that row position.
    CheckListBox1->clear();
    for (const auto &e : week_.Channels()) {
        auto *item = new QListWidgetItem(e.name, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TPrintingPanel::FlatSpeedButton15Click()
{
    CheckListBox1->hide();
    FlatSpeedButton17->hide();
    FlatSpeedButton18->hide();
    FlatCheckBox8->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly. This checks all weekday
    // boxes and hides Panel8.
    FlatCheckBox8Click();
    FlatCheckBox8->setEnabled(false);
}

void TPrintingPanel::FlatSpeedButton16Click()
{
    CheckListBox1->show();
    FlatSpeedButton17->show();
    FlatSpeedButton18->show();
    // Unticking "all days" clears every weekday box and shows Panel8, so the user ticks the wanted
    // days.
    FlatCheckBox8->setChecked(false);
    FlatCheckBox8Click();
    FlatCheckBox8->setEnabled(true);
}

void TPrintingPanel::FlatCheckBox8Click()
{
    // Both states set every weekday box to match the "all days" box.
    const bool all = FlatCheckBox8->isChecked();
    Panel8->setVisible(!all);
    for (QCheckBox *box : WeekdayBoxes)
        box->setChecked(all);
}

ReportText::TReportText TPrintingPanel::BuildSelectedPrintout() const
{
    std::array<QString, 7> captions;
    for (int d = 0; d < 7; ++d)
        captions[d] = WeekdayBoxes[d]->text();
    return ReportText::BuildSelectedPrintout(week_.Selections(), captions);
}

bool TPrintingPanel::BuildWeekPrintout(ReportText::TReportText *text)
{
    // Emitted first, so it fires even when the printout then stops on an error.
    emit DayViewsUsed();
    QString error;
    QList<bool> channels;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        channels.append(CheckListBox1->item(i)->checkState() == Qt::Checked);
    // An empty page would look like a printout that failed.
    if (!channels.contains(true)) {
        TDialogs::Message(this, Messages::Say("Tick the channels to print first.",
                                              "Сначала отметьте телеканалы для печати."));
        return false;
    }
    std::array<bool, 7> days{};
    std::array<QString, 7> captions;
    for (int d = 0; d < 7; ++d) {
        days[d] = WeekdayBoxes[d]->isChecked();
        captions[d] = WeekdayBoxes[d]->text();
    }
    // On failure, ReportText has filled error with a message naming the file.
    if (!ReportText::BuildWeekPrintout(week_.Directory(), channels, days, captions, text, &error)) {
        TDialogs::Error(this, error);
        return false;
    }
    return true;
}

bool TPrintingPanel::BuildPrintout(ReportText::TReportText *text)
{
    // The exclusive group means that when button 15 is unchecked, button 16 is the chosen one.
    if (FlatSpeedButton15->isChecked()) {
        *text = BuildSelectedPrintout();
        return true;
    }
    return BuildWeekPrintout(text);
}

void TPrintingPanel::FlatButton1Click()
{
    ReportText::TReportText text;
    // A false result means the error was already shown to the user.
    if (!BuildPrintout(&text))
        return;
    ReportLayout::TPageSettings settings;
    settings.columns = RxSpinEdit1->value();
    settings.columnSpaceMm = RxSpinEdit6->value();
    settings.leftMm = RxSpinEdit2->value();
    settings.rightMm = RxSpinEdit3->value();
    settings.topMm = RxSpinEdit4->value();
    settings.bottomMm = RxSpinEdit5->value();
    // The listing font, as the day views show it.
    settings.font = font_.ShownFont();
    settings.color = font_.ShownColor();
    // The home page address comes from a fresh TSettingsStore.
    settings.homePage = ProductHome::Address(TSettingsStore());
    QString error;
    // Settings that CheckSettings rejects never reach the preview.
    if (!ReportLayout::CheckSettings(settings, &error)) {
        TDialogs::Error(this, error);
        return;
    }
    // ShowReportPreview returns only when its window closes, so the signal below follows the
    // preview.
    ShowReportPreview(window(), TextOf(104), TTextTable::LanguageOffset(), text, settings);
    emit DayViewsUsed();
}
