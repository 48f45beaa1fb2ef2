// The viewing panel of the main window: channel list, mode and day buttons,
// and the sixteen overlapping views.
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/selection/TSelectionStore.h"
#include "skarvel/shell/FlatButton.h"
#include "skarvel/shell/TSkarvelForm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A flat toggle button that stretches across its row but keeps its height, so the buttons of one
// row share the column's width.
QToolButton *makeViewButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = MakeFlatButton(parent, name, caption, TFlatKind::Toggle);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

// Builds one stacked view for either QTextEdit or QPlainTextEdit. The number only forms the object
// name "RichEdit<number>". Every view starts hidden, and UpdateDayViews decides which one is
// shown.
template <typename View>
View *makeView(QWidget *parent, int number, bool readOnly)
{
    auto *v = new View(parent);
    v->setObjectName(QStringLiteral("RichEdit%1").arg(number));
    v->setReadOnly(readOnly);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Read-only views still take the keyboard so their text can be scrolled and selected.
    v->setTextInteractionFlags(readOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                        : Qt::TextEditorInteraction);
    v->setFocusPolicy(Qt::StrongFocus);
    v->hide();
    return v;
}

} // namespace

void TSkarvelForm::BuildViewingPanel()
{
    // Panel2 gets one row: a fixed-width column of controls on the left and the stretching view
    // area on the right.
    auto *row = new QHBoxLayout(Panel2);
    row->setContentsMargins(4, 4, 4, 4);

    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    // A QButtonGroup is exclusive by default, so checking one mode button unchecks the other two.
    modeButtons_ = new QButtonGroup(this);
    auto *modeRow = new QHBoxLayout;
    modeRow->setSpacing(1);
    FlatSpeedButton8 = makeViewButton(Panel2, QStringLiteral("FlatSpeedButton8"), QStringLiteral("Все"));
    FlatSpeedButton9 = makeViewButton(Panel2, QStringLiteral("FlatSpeedButton9"), QStringLiteral("Отобранные"));
    FlatSpeedButton31 = makeViewButton(Panel2, QStringLiteral("FlatSpeedButton31"), QStringLiteral("Сейчас"));
    for (QToolButton *b : {FlatSpeedButton8, FlatSpeedButton9, FlatSpeedButton31}) {
        modeButtons_->addButton(b);
        modeRow->addWidget(b);
    }
    left->addLayout(modeRow);

    // All eight day buttons, next Monday included, share this exclusive group. At most one day is
    // checked, and choosing next Monday unchecks the weekday.
    dayButtons_ = new QButtonGroup(this);
    static const char *const captions[] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
    auto *dayRow = new QHBoxLayout;
    dayRow->setSpacing(1);
    for (int d = 0; d < 7; ++d) {
        // The object names FlatSpeedButton1 to FlatSpeedButton7 are the day index plus one and
        // match the fields assigned below.
        DayButtons[d] = makeViewButton(Panel2, QStringLiteral("FlatSpeedButton%1").arg(d + 1),
                                       QString::fromUtf8(captions[d]));
        DayButtons[d]->setMinimumWidth(28);
        dayButtons_->addButton(DayButtons[d]);
        dayRow->addWidget(DayButtons[d]);
    }
    left->addLayout(dayRow);
    FlatSpeedButton10 = makeViewButton(Panel2, QStringLiteral("FlatSpeedButton10"), QStringLiteral("Следующий Пн"));
    // Slot 7 of DayButtons is next Monday. The weekday loops stop at 7, so this button is handled
    // on its own.
    DayButtons[7] = FlatSpeedButton10;
    dayButtons_->addButton(FlatSpeedButton10);
    left->addWidget(FlatSpeedButton10);
    FlatSpeedButton1 = DayButtons[0];
    FlatSpeedButton2 = DayButtons[1];
    FlatSpeedButton3 = DayButtons[2];
    FlatSpeedButton4 = DayButtons[3];
    FlatSpeedButton5 = DayButtons[4];
    FlatSpeedButton6 = DayButtons[5];
    FlatSpeedButton7 = DayButtons[6];

    // Added between the day buttons and the channel list, so these controls sit at that place in
    // the column.
    BuildNowControls(left);

    TextListBox1 = new QListWidget(Panel2);
    TextListBox1->setObjectName(QStringLiteral("TextListBox1"));
    // Stretch 1 gives the channel list all the height left over in the column.
    left->addWidget(TextListBox1, 1);

    auto *leftBox = new QWidget(Panel2);
    leftBox->setLayout(left);
    leftBox->setFixedWidth(236);
    left->setContentsMargins(0, 0, 0, 0);
    row->addWidget(leftBox);

    auto *viewArea = new QWidget(Panel2);
    viewArea->setObjectName(QStringLiteral("ViewArea"));
    // Every view goes into cell (0,0), so the views overlap, and which one is seen depends only on
    // visibility.
    auto *stack = new QGridLayout(viewArea);
    stack->setContentsMargins(0, 0, 0, 0);
    for (int d = 0; d < 7; ++d) {
        // The day views are RichEdit2 to RichEdit8 and read-only. Refusing rich text keeps any
        // inserted text plain.
        DayViews[d] = makeView<QTextEdit>(viewArea, 2 + d, true);
        DayViews[d]->setAcceptRichText(false);
        stack->addWidget(DayViews[d], 0, 0);
    }
    for (int d = 0; d < 8; ++d) {
        // The selection views are RichEdit9 to RichEdit16, and index 7 belongs to next Monday.
        SelectionViews[d] = makeView<QPlainTextEdit>(viewArea, 9 + d, true);
        stack->addWidget(SelectionViews[d], 0, 0);
    }
    // RichEdit17 is the only editable view. UpdateDayViews ties its visibility to
    // FlatSpeedButton31.
    RichEdit17 = makeView<QTextEdit>(viewArea, 17, false);
    RichEdit17->setAcceptRichText(false);
    stack->addWidget(RichEdit17, 0, 0);
    row->addWidget(viewArea, 1);

    RichEdit2 = DayViews[0];
    RichEdit3 = DayViews[1];
    RichEdit4 = DayViews[2];
    RichEdit5 = DayViews[3];
    RichEdit6 = DayViews[4];
    RichEdit7 = DayViews[5];
    RichEdit8 = DayViews[6];
    RichEdit9 = SelectionViews[0];
    RichEdit10 = SelectionViews[1];
    RichEdit11 = SelectionViews[2];
    RichEdit12 = SelectionViews[3];
    RichEdit13 = SelectionViews[4];
    RichEdit14 = SelectionViews[5];
    RichEdit15 = SelectionViews[6];
    RichEdit16 = SelectionViews[7];

    setTabOrder(FlatSpeedButton8, FlatSpeedButton9);
    connect(FlatSpeedButton8, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton8Click);
    connect(FlatSpeedButton9, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton9Click);
    connect(FlatSpeedButton10, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton10Click);
    // Only the seven weekday buttons go to ButtonsDaysClick. Next Monday has its own handler,
    // which also ends in UpdateDayViews.
    for (int d = 0; d < 7; ++d)
        connect(DayButtons[d], &QToolButton::clicked, this, &TSkarvelForm::ButtonsDaysClick);
    // Activated also comes from the keyboard (Enter), so the list works without a mouse.
    connect(TextListBox1, &QListWidget::itemClicked, this, [this] { TextListBox1Click(); });
    connect(TextListBox1, &QListWidget::itemActivated, this, [this] { TextListBox1Click(); });
    // Called last, once every view and button exists.
    WireSelectionMarking();
}

// Visibility comes from the checked buttons alone. With FlatSpeedButton8 and the third day
// checked, only DayViews[2] shows; with FlatSpeedButton9 checked, the matching selection view
// shows instead. Next Monday can be used only in the FlatSpeedButton9 mode.
void TSkarvelForm::UpdateDayViews()
{
    const bool all = FlatSpeedButton8->isChecked();
    const bool selected = FlatSpeedButton9->isChecked();
    for (int d = 0; d < 7; ++d)
        DayViews[d]->setVisible(all && DayButtons[d]->isChecked());
    for (int d = 0; d < 7; ++d)
        SelectionViews[d]->setVisible(selected && DayButtons[d]->isChecked());
    FlatSpeedButton10->setEnabled(selected);
    RichEdit16->setVisible(FlatSpeedButton10->isChecked() && selected);
    // Because the mode group is exclusive, checking FlatSpeedButton31 leaves every day and
    // selection view hidden.
    RichEdit17->setVisible(FlatSpeedButton31->isChecked());
}

void TSkarvelForm::ButtonsDaysClick()
{
    UpdateDayViews();
}

void TSkarvelForm::FlatSpeedButton8Click()
{
    // Both mode handlers re-enable the weekday buttons before recomputing visibility.
    for (int d = 0; d < 7; ++d)
        DayButtons[d]->setEnabled(true);
    UpdateDayViews();
}

void TSkarvelForm::FlatSpeedButton9Click()
{
    for (int d = 0; d < 7; ++d)
        DayButtons[d]->setEnabled(true);
    UpdateDayViews();
}

void TSkarvelForm::FlatSpeedButton10Click()
{
    UpdateDayViews();
}

QString TSkarvelForm::CurrentWeekDirectory() const
{
    // The week whose lists are loaded: after a week deletion the week list
    // already shows another label while the viewer keeps the old week.
    return selections_->WeekDirectory();
}

// Clears channels_ and all three lists first, so they stay empty after a failed read.
// CheckListBox1 may be null and is then skipped. Items are added in index order, so a row in
// TextListBox1 is the same position in the index file.
bool TSkarvelForm::ReadChannelIndex(const QString &weekDir)
{
    channels_.clear();
    TextListBox1->clear();
    if (CheckListBox1)
        CheckListBox1->clear();
    ListBox1->clear();
    QString error;
    if (!WeekStore::ReadChannelIndex(weekDir, &channels_, &error)) {
        ReportError(error);
        return false;
    }
    for (const WeekStore::TChannelIndexEntry &e : channels_) {
        TextListBox1->addItem(e.name);
        if (CheckListBox1) {
            auto *item = new QListWidgetItem(e.name, CheckListBox1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        ListBox1->addItem(e.name);
    }
    return true;
}

void TSkarvelForm::LoadSelectionLists(const QString &weekDir)
{
    QString error;
    const bool ok = selections_->LoadWeek(weekDir, &error);
    // The selection views are filled even when loading fails, with whatever Lines returns, and the
    // error is reported afterwards.
    for (int d = 0; d < WeekNaming::DayCount; ++d)
        SelectionViews[d]->setPlainText(selections_->Lines(d).join(QLatin1Char('\n')));
    if (!ok)
        ReportError(error);
}

void TSkarvelForm::TextListBox1Click()
{
    LoadChannelWeek();
}

void TSkarvelForm::LoadChannelWeek()
{
    for (QTextEdit *v : DayViews) {
        v->clear();
        // Resetting to normal weight stops formatting left from earlier text from carrying into
        // the next load.
        QTextCharFormat plain;
        plain.setFontWeight(QFont::Normal);
        v->setCurrentCharFormat(plain);
    }
    const int row = TextListBox1->currentRow();
    // -1 means no channel is selected, and the day views then stay empty.
    if (row < 0)
        return;
    const QString weekDir = CurrentWeekDirectory();
    // Re-read the index: the list shows names, the file knows where they live.
    QList<WeekStore::TChannelIndexEntry> entries;
    QString error;
    if (!WeekStore::ReadChannelIndex(weekDir, &entries, &error)) {
        ReportError(error);
        return;
    }
    // If the index now holds fewer entries than the list shows, the views stay empty but the mode
    // still switches.
    if (row < entries.size()) {
        std::array<QStringList, 7> days;
        const bool ok = WeekStore::LoadChannelWeekLines(weekDir, entries[row], &days, &error);
        // The days are shown before the error check, so days that were partly read still appear.
        for (int d = 0; d < 7; ++d)
            DayViews[d]->setPlainText(days[d].join(QLatin1Char('\n')));
        if (!ok) {
            ReportError(error);
            return;
        }
    }
    FlatSpeedButton8->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly.
    FlatSpeedButton8Click();
}

void TSkarvelForm::FlatComboBox1Change()
{
    LoadWeekView();
}

// Steps run in order: check the label, read the channel index, then load the selection lists. A
// failure at any step stops the later ones.
void TSkarvelForm::LoadWeekView()
{
    for (QTextEdit *v : DayViews)
        v->clear();
    const QString label = FlatComboBox1->currentText();
    QString why;
    if (!WeekNaming::IsSafeWeekLabel(label, &why)) {
        // A refused label also empties the channel list, so it no longer shows the channels of
        // another week.
        TextListBox1->clear();
        ReportError(QStringLiteral("The week label \"%1\" is refused (%2).").arg(label, why));
        return;
    }
    const QString weekDir = WeekNaming::WeekDirectoryOf(label);
    if (!ReadChannelIndex(weekDir))
        return;
    LoadSelectionLists(weekDir);
}
