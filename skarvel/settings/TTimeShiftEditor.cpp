/*
 * Builds the time-shift editor: a button that opens a hidden panel with a hint, hour and minute
 * boxes, Save and Hide. Opening sets the time-shift mode, turns off drag sorting of the shared
 * channel list and emits TimeShiftModeChanged. While the mode is on, clicking in that list or
 * moving through it loads the selected channel's shift from WeekStore into the boxes. Save writes
 * the boxes for the first selected channel through TimeShift::StoreShift. Hide brings drag sorting
 * back and emits the mode change again.
 */
#include "skarvel/settings/TTimeShiftEditor.h"

#include "skarvel/store/TimeShift.h"
#include "skarvel/store/WeekStore.h"
#include "skarvel/widgets/Controls.h"
#include "skarvel/widgets/TDialogs.h"
#include "common/TTextTable.h"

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

// A correction box named by its label, for screen readers and by buddy.
QSpinBox *makeSpin(QWidget *parent, const char *name, int limit, QLabel *label)
{
    // The range is symmetric so a shift can go either way: a limit of 23 gives hours from -23 to
    // 23, and 59 gives minutes from -59 to 59, both starting at 0.
    QSpinBox *s = MakeSpinBox(parent, QLatin1String(name), -limit, limit, 0, label);
    s->setFocusPolicy(Qt::WheelFocus);
    s->setAccessibleName(label->text());
    return s;
}

} // namespace

// Only the pointer to channels is kept and its signals are connected here, so the list must
// outlive the editor.
TTimeShiftEditor::TTimeShiftEditor(QListWidget *channels, QWidget *parent) : QWidget(parent), ListBox1(channels)
{
    setObjectName(QStringLiteral("TimeShiftEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    FlatSpeedButton22 = MakeFlatButton(this, QStringLiteral("FlatSpeedButton22"), QStringLiteral("Установка сдвига времени"));
    column->addWidget(FlatSpeedButton22, 0, Qt::AlignLeft);

    Panel9 = new QFrame(this);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    Panel9->setFrameShape(QFrame::StyledPanel);
    // The hint first, then the boxes and buttons it speaks of: the column stays
    // narrow enough for the settings page and reads from top to bottom.
    auto *grid = new QGridLayout(Panel9);
    Label15 = MakeLabel(Panel9, QStringLiteral("Label15"),
                        QStringLiteral("Выберите слева в списке название канала, установите для него значение сдвига "
                                       "времени и нажмите кнопку Сохранить. Чтобы вернуться в панель Настройки "
                                       "нажмите кнопку Скрыть"));
    // Word wrap lets the long hint fill the column's width instead of widening it.
    Label15->setWordWrap(true);
    Label16 = MakeLabel(Panel9, QStringLiteral("Label16"), QStringLiteral("Часы"));
    RxSpinEdit7 = makeSpin(Panel9, "RxSpinEdit7", 23, Label16);
    Label17 = MakeLabel(Panel9, QStringLiteral("Label17"), QStringLiteral("Минуты"));
    RxSpinEdit8 = makeSpin(Panel9, "RxSpinEdit8", 59, Label17);
    FlatSpeedButton34 = MakeFlatButton(Panel9, QStringLiteral("FlatSpeedButton34"), QStringLiteral("Сохранить"));
    FlatSpeedButton33 = MakeFlatButton(Panel9, QStringLiteral("FlatSpeedButton33"), QStringLiteral("Скрыть"));
    grid->addWidget(Label15, 0, 0, 1, 3);
    grid->addWidget(Label16, 1, 0);
    grid->addWidget(RxSpinEdit7, 1, 1);
    grid->addWidget(Label17, 2, 0);
    grid->addWidget(RxSpinEdit8, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FlatSpeedButton34);
    buttons->addWidget(FlatSpeedButton33);
    buttons->addStretch(1);
    // The button row spans all three columns. Column 2 takes the spare width, so the labels and
    // boxes stay narrow at the left.
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    // Closed at first; FlatSpeedButton22Click opens it.
    Panel9->hide();
    column->addWidget(Panel9);

    connect(FlatSpeedButton22, &QToolButton::clicked, this, &TTimeShiftEditor::FlatSpeedButton22Click);
    connect(FlatSpeedButton33, &QToolButton::clicked, this, &TTimeShiftEditor::FlatSpeedButton33Click);
    connect(FlatSpeedButton34, &QToolButton::clicked, this, &TTimeShiftEditor::FlatSpeedButton34Click);
    // In the time-shift mode a click chooses the channel; moving through the
    // list by keyboard chooses it as well, so the boxes always show the
    // values of the channel a save would write.
    connect(ListBox1, &QListWidget::itemClicked, this, [this] {
        // Outside the mode, clicks are left to the list's other uses, such as drag sorting.
        if (timeShiftMode_)
            ListBox1Click();
    });
    connect(ListBox1, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        // current is null when the list loses its current item, e.g. on clear, and then there is
        // nothing to load.
        if (timeShiftMode_ && current)
            ListBox1Click();
    });
}

void TTimeShiftEditor::RetranslateUi()
{
    FlatSpeedButton22->setText(TextOf(33));
    Label16->setText(TextOf(88));
    Label17->setText(TextOf(89));
    // Screen readers name the boxes in the interface language too.
    RxSpinEdit7->setAccessibleName(TextOf(88));
    RxSpinEdit8->setAccessibleName(TextOf(89));
    FlatSpeedButton34->setText(TextOf(90));
    FlatSpeedButton33->setText(TextOf(91));
    Label15->setText(TextOf(92));
}

void TTimeShiftEditor::FlatSpeedButton22Click()
{
    timeShiftMode_ = true;
    Panel9->show();
    // Drag is turned off so that a click to choose a channel cannot also reorder the list.
    ListBox1->setDragDropMode(QAbstractItemView::NoDragDrop);
    ListBox1->setDragEnabled(false);
    emit TimeShiftModeChanged(true);
    // A channel chosen before shows its own values, never ones a save would
    // wrongly write for it.
    if (!ListBox1->selectedItems().isEmpty())
        ListBox1Click();
}

void TTimeShiftEditor::FlatSpeedButton33Click()
{
    timeShiftMode_ = false;
    Panel9->hide();
    ListBox1->setDragEnabled(true);
    // InternalMove brings back drag sorting within the list.
    ListBox1->setDragDropMode(QAbstractItemView::InternalMove);
    emit TimeShiftModeChanged(false);
}

void TTimeShiftEditor::ListBox1Click()
{
    // The boxes are zeroed first, so with no selection or a failed lookup they show 0 instead of
    // the previous channel's values.
    RxSpinEdit7->setValue(0);
    RxSpinEdit8->setValue(0);
    const QList<QListWidgetItem *> chosen = ListBox1->selectedItems();
    if (chosen.isEmpty())
        return;
    WeekStore::TShift shift;
    QString error;
    // Only the first selected item counts.
    if (!WeekStore::LookupShift(chosen.first()->text(), &shift, &error)) {
        TDialogs::Error(this, error);
        return;
    }
    RxSpinEdit7->setValue(shift.hours);
    RxSpinEdit8->setValue(shift.minutes);
}

void TTimeShiftEditor::FlatSpeedButton34Click()
{
    const QList<QListWidgetItem *> chosen = ListBox1->selectedItems();
    // Without a chosen channel nothing is written, and a message says so.
    if (chosen.isEmpty()) {
        TDialogs::Message(this, TextOf(113));
        return;
    }
    QString error;
    // Saving goes through TimeShift, while loading goes through WeekStore::LookupShift. The boxes'
    // values are passed as they are, within ±23 hours and ±59 minutes.
    if (!TimeShift::StoreShift(chosen.first()->text(), RxSpinEdit7->value(), RxSpinEdit8->value(), &error)) {
        TDialogs::Error(this, error);
        return;
    }
    // The confirmation follows only a successful save.
    TDialogs::Message(this, TextOf(112));
}
