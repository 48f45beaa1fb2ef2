// The time-shift editor of the settings panel.
#include "skarvel/listings/TimeShift.h"
#include "skarvel/listings/WeekStore.h"
#include "skarvel/shell/FlatButton.h"
#include "skarvel/shell/TDialogs.h"
#include "skarvel/shell/TSkarvelForm.h"
#include "skarvel/shell/TTextTable.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = MakeFlatButton(parent, QLatin1String(name), caption, TFlatKind::Push);
    return b;
}

// Makes a spin box symmetric about zero, so a shift of up to the limit either way can be entered,
// for example -23..23 hours. It takes the label's text as its accessible name and becomes the
// label's buddy, so the label must already hold its caption when this is called.
QSpinBox *makeSpin(QWidget *parent, const char *name, int limit, QLabel *label)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(-limit, limit);
    s->setValue(0);
    s->setAccessibleName(label->text());
    label->setBuddy(s);
    return s;
}

} // namespace

// Builds the button that opens the editor and the hidden Panel9 beneath it. Panel9 holds the hour
// and minute boxes, the save and hide buttons, and an instruction text spanning all three rows in
// the only stretching column. It also ties ListBox1's clicks and current-item changes to
// ListBox1Click, but only while timeShiftMode_ is set.
QWidget *TSkarvelForm::BuildTimeShiftEditor(QWidget *panel)
{
    auto *box = new QWidget(panel);
    box->setObjectName(QStringLiteral("TimeShiftEditor"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    FlatSpeedButton22 = makeButton(box, "FlatSpeedButton22", QStringLiteral("Установка сдвига времени"));
    column->addWidget(FlatSpeedButton22, 0, Qt::AlignLeft);

    Panel9 = new QFrame(box);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    Panel9->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(Panel9);
    Label16 = new QLabel(QStringLiteral("Часы"), Panel9);
    Label16->setObjectName(QStringLiteral("Label16"));
    RxSpinEdit7 = makeSpin(Panel9, "RxSpinEdit7", 23, Label16);
    Label17 = new QLabel(QStringLiteral("Минуты"), Panel9);
    Label17->setObjectName(QStringLiteral("Label17"));
    RxSpinEdit8 = makeSpin(Panel9, "RxSpinEdit8", 59, Label17);
    FlatSpeedButton34 = makeButton(Panel9, "FlatSpeedButton34", QStringLiteral("Сохранить"));
    FlatSpeedButton33 = makeButton(Panel9, "FlatSpeedButton33", QStringLiteral("Скрыть"));
    Label15 = new QLabel(QStringLiteral("Выберите слева в списке название канала, установите для него значение сдвига "
                                        "времени и нажмите кнопку Сохранить. Чтобы вернуться в панель Настройки "
                                        "нажмите кнопку Скрыть"),
                         Panel9);
    Label15->setObjectName(QStringLiteral("Label15"));
    Label15->setWordWrap(true);
    grid->addWidget(Label16, 0, 0);
    grid->addWidget(RxSpinEdit7, 0, 1);
    grid->addWidget(Label17, 1, 0);
    grid->addWidget(RxSpinEdit8, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FlatSpeedButton34);
    buttons->addWidget(FlatSpeedButton33);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->addWidget(Label15, 0, 2, 3, 1);
    grid->setColumnStretch(2, 1);
    Panel9->hide();
    column->addWidget(Panel9);

    connect(FlatSpeedButton22, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton22Click);
    connect(FlatSpeedButton33, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton33Click);
    connect(FlatSpeedButton34, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton34Click);
    // In the time-shift mode a click chooses the channel; moving through the
    // list by keyboard chooses it as well, so the boxes always show the
    // values of the channel a save would write.
    connect(ListBox1, &QListWidget::itemClicked, this, [this] {
        if (timeShiftMode_)
            ListBox1Click();
    });
    // The current item is null when the list is emptied or its current item goes away; then the
    // boxes are left as they were.
    connect(ListBox1, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        if (timeShiftMode_ && current)
            ListBox1Click();
    });
    return box;
}

// Enters time-shift mode. Drag reordering of ListBox1 is switched off so that clicks only choose a
// channel, and FlatSpeedButton30, when it exists, stays disabled until the editor is hidden.
void TSkarvelForm::FlatSpeedButton22Click()
{
    timeShiftMode_ = true;
    Panel9->show();
    ListBox1->setDragDropMode(QAbstractItemView::NoDragDrop);
    ListBox1->setDragEnabled(false);
    if (FlatSpeedButton30)
        FlatSpeedButton30->setEnabled(false);
    // A channel chosen before shows its own values, never ones a save would
    // wrongly write for it.
    if (!ListBox1->selectedItems().isEmpty())
        ListBox1Click();
}

// Reverses each step of FlatSpeedButton22Click, restoring internal drag-and-drop reordering of
// ListBox1 and re-enabling FlatSpeedButton30.
void TSkarvelForm::FlatSpeedButton33Click()
{
    timeShiftMode_ = false;
    Panel9->hide();
    ListBox1->setDragEnabled(true);
    ListBox1->setDragDropMode(QAbstractItemView::InternalMove);
    if (FlatSpeedButton30)
        FlatSpeedButton30->setEnabled(true);
}

// Both boxes are zeroed first. With nothing selected, or when the lookup fails and its error is
// reported, they show 0 and 0 rather than the previous channel's values. Only the first selected
// item is looked up.
void TSkarvelForm::ListBox1Click()
{
    RxSpinEdit7->setValue(0);
    RxSpinEdit8->setValue(0);
    const QList<QListWidgetItem *> chosen = ListBox1->selectedItems();
    if (chosen.isEmpty())
        return;
    WeekStore::TShift shift;
    QString error;
    if (!WeekStore::LookupShift(chosen.first()->text(), &shift, &error)) {
        ReportError(error);
        return;
    }
    RxSpinEdit7->setValue(shift.hours);
    RxSpinEdit8->setValue(shift.minutes);
}

// Saves the boxes' values for the first selected channel. With no selection one message is shown
// and nothing is written; after a successful write a different message is shown.
void TSkarvelForm::FlatSpeedButton34Click()
{
    const QList<QListWidgetItem *> chosen = ListBox1->selectedItems();
    if (chosen.isEmpty()) {
        TDialogs::Message(this, TextOf(113));
        return;
    }
    QString error;
    // The two values are written as they stand, each from its own range, so hours and minutes may
    // differ in sign, for example 2 and -30.
    if (!TimeShift::StoreShift(chosen.first()->text(), RxSpinEdit7->value(), RxSpinEdit8->value(), &error)) {
        ReportError(error);
        return;
    }
    TDialogs::Message(this, TextOf(112));
}
