/*
 * Builds the settings page as two side-by-side columns over a status line: the week and channel
 * lists, wired to TAdministrationBox, on the left, and a scrolling column of option groups on the
 * right. The constructor keeps the channel list in step with TShownWeek through its
 * ChannelsChanged and ChannelRemoved signals, and Enter reloads the week list from WeekStore each
 * time the panel is entered. Choosing a language switches TTextTable at once and emits
 * LanguageChosen, and RetranslateUi relabels this panel and every child group. The save button
 * writes the language, the proxy and the listings server to the TSettingsStore in that order and
 * stops at the first failure. The font buttons save and apply the listing font on their own.
 */
#include "skarvel/settings/TSettingsPanel.h"

#include "common/Messages.h"
#include "common/TSettingsStore.h"
#include "skarvel/settings/TListingsUrlGroup.h"
#include "skarvel/settings/TAdministrationBox.h"
#include "skarvel/store/TShownWeek.h"
#include "skarvel/settings/TTimeShiftEditor.h"
#include "skarvel/widgets/Controls.h"
#include "skarvel/settings/TAlarmSettingsGroup.h"
#include "skarvel/settings/TFavouritesGroup.h"
#include "skarvel/widgets/TDialogs.h"
#include "skarvel/widgets/TListingFont.h"
#include "skarvel/settings/TProxyGroup.h"
#include "common/TTextTable.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

// The panel keeps references to week, font and store, so all three must outlive it; storage is
// only passed on to the alarm group.
TSettingsPanel::TSettingsPanel(TShownWeek &week, TListingFont &font, TFormStorage &storage,
                               TSettingsStore &store, QWidget *parent)
    : QWidget(parent), week_(week), font_(font), store_(store)
{
    setObjectName(QStringLiteral("Panel4"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The row gets stretch 1 so it takes all spare height, and the status line added after it
    // keeps only its own height.
    outer->addLayout(row, 1);
    // The status line is built first but sits below the row, because the row was already added to
    // the outer layout.
    BuildStatusLine(outer);
    // The lists column must be built before the options column: the time-shift editor takes
    // ListBox1 and is connected to AdministrationBox, and both would still be null otherwise.
    BuildListsColumn(row);
    BuildOptionsColumn(row, storage);
    // A new channel set replaces the whole list through FillChannels.
    connect(&week_, &TShownWeek::ChannelsChanged, this, &TSettingsPanel::FillChannels);
    connect(&week_, &TShownWeek::ChannelRemoved, this, [this](const QString &name) {
        // Walks backwards so that taking an item does not shift the indices still to be visited.
        // Every item with that name goes, duplicates included, and takeItem hands ownership back,
        // hence the delete.
        for (int i = ListBox1->count() - 1; i >= 0; --i)
            if (ListBox1->item(i)->text() == name)
                delete ListBox1->takeItem(i);
    });
    // The first fill comes after the connections, so the list starts from the week's current
    // channels.
    FillChannels();
    TakeWheelOnlyWithFocus(this);
}

void TSettingsPanel::BuildStatusLine(QVBoxLayout *outer)
{
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setFrameShape(QFrame::Panel);
    StatusLabel->setFrameShadow(QFrame::Sunken);
    // The note can be selected and copied but not edited.
    StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Shown only while it has news: empty, it would only take rows from the page.
    StatusLabel->hide();
    outer->addWidget(StatusLabel);
}

// The weeks and channels with their housekeeping, in a column of their own.
void TSettingsPanel::BuildListsColumn(QHBoxLayout *row)
{
    ListBox2 = new QListWidget(this);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->setMaximumHeight(120);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // The housekeeping places both lists in its own column, beside its buttons.
    AdministrationBox = new TAdministrationBox(week_, store_, ListBox2, ListBox1, this);
    auto *lists = new QVBoxLayout;
    lists->addWidget(AdministrationBox, 1);
    auto *listsBox = new QWidget(this);
    listsBox->setLayout(lists);
    lists->setContentsMargins(0, 0, 0, 0);
    // A fixed width of 220 keeps the lists column from growing when the window widens, so the
    // scrolling column, added with stretch 1, takes the rest.
    listsBox->setFixedWidth(220);
    row->addWidget(listsBox);

    // Reading order of the lists' column: each list, then the buttons acting on it.
    QWidget::setTabOrder(ListBox2, AdministrationBox->FlatSpeedButton29);
    QWidget::setTabOrder(AdministrationBox->FlatSpeedButton29, ListBox1);
    QWidget::setTabOrder(ListBox1, AdministrationBox->FlatSpeedButton30);
    QWidget::setTabOrder(AdministrationBox->FlatSpeedButton30, AdministrationBox->FlatSpeedButton23);
}

void TSettingsPanel::BuildOptionsColumn(QHBoxLayout *row, TFormStorage &storage)
{
    // The option groups form one column that scrolls down, never sideways:
    // each group fits the column's width at the window's design size. The
    // controls are made in reading order, which is also their Tab order.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("SettingsScroll"));
    // widgetResizable makes the page follow the viewport's size, and that keeps it to the column's
    // width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control; the area brings each one into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *groups = new QWidget(scroll);
    groups->setObjectName(QStringLiteral("SettingsPage"));
    // In a maximised window the column keeps a readable width beside the lists.
    groups->setMaximumWidth(600);
    auto *column = new QVBoxLayout(groups);
    column->setContentsMargins(0, 0, 4, 0);

    // The editor uses the panel's channel list rather than a list of its own; in time-shift mode a
    // pick in that list chooses the channel it edits.
    TimeShiftEditor = new TTimeShiftEditor(ListBox1, groups);
    column->addWidget(TimeShiftEditor);
    // Keeps the housekeeping box informed of the time-shift mode while the editor is open.
    connect(TimeShiftEditor, &TTimeShiftEditor::TimeShiftModeChanged, AdministrationBox,
            &TAdministrationBox::SetTimeShiftMode);

    BuildLanguageGroup(groups, column);
    BuildFontRow(groups, column);
    BuildServerGroups(groups, column);

    // Filled by the window with the export buttons; shown while one of them is.
    ExportGroup = new QGroupBox(QStringLiteral("Экспорт"), groups);
    ExportGroup->setObjectName(QStringLiteral("ExportGroup"));
    // The layout is owned by ExportGroup, and AddExportButton reaches it later through
    // ExportGroup->layout().
    new QVBoxLayout(ExportGroup);
    // Hidden at first; eventFilter shows it once an added button is not hidden.
    ExportGroup->hide();
    column->addWidget(ExportGroup);

    AlarmSettings = new TAlarmSettingsGroup(store_, storage, groups);
    // The alarm group's Done text lands on the status line through ShowDone.
    connect(AlarmSettings, &TAlarmSettingsGroup::Done, this, &TSettingsPanel::ShowDone);
    column->addWidget(AlarmSettings);
    FavouritesGroup = new TFavouritesGroup(groups);
    column->addWidget(FavouritesGroup);

    // The final stretch keeps the groups at the top when they are shorter than the area.
    column->addStretch(1);
    scroll->setWidget(groups);
    row->addWidget(scroll, 1);
}

void TSettingsPanel::BuildLanguageGroup(QWidget *groups, QVBoxLayout *column)
{
    // Captions are the Russian defaults, and RetranslateUi replaces them with the interface
    // language.
    GroupBox2 = new QGroupBox(QStringLiteral("Язык"), groups);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *lang = new QHBoxLayout(GroupBox2);
    RadioButton1 = new QRadioButton(QStringLiteral("Русский"), GroupBox2);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("Английский"), GroupBox2);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    lang->addWidget(RadioButton1);
    lang->addWidget(RadioButton2);
    // Toggled on: a click, the arrow keys and a tick set by the program all switch the language.
    for (QRadioButton *b : {RadioButton1, RadioButton2})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            // A switch toggles one button off and the other on, so only the on edge calls
            // RadioButton1Click and the language is set once per change. ShowLanguage blocks these
            // signals.
            if (on)
                RadioButton1Click();
        });
    lang->addStretch(1);
    column->addWidget(GroupBox2);
}

void TSettingsPanel::BuildFontRow(QWidget *groups, QVBoxLayout *column)
{
    // The listing font acts at once; it is not part of the save below.
    auto *fontRow = new QHBoxLayout;
    FlatSpeedButton28 = MakeFlatButton(groups, QStringLiteral("FlatSpeedButton28"), QStringLiteral("Шрифт"));
    ColorButton = MakeFlatButton(groups, QStringLiteral("ColorButton"), QStringLiteral("Цвет шрифта"));
    fontRow->addWidget(FlatSpeedButton28);
    fontRow->addWidget(ColorButton);
    fontRow->addStretch(1);
    column->addLayout(fontRow);
    connect(FlatSpeedButton28, &QToolButton::clicked, this, &TSettingsPanel::FlatSpeedButton28Click);
    connect(ColorButton, &QToolButton::clicked, this, &TSettingsPanel::ColorButtonClick);
}

// The proxy and the listings server, with the button that saves them and the language.
void TSettingsPanel::BuildServerGroups(QWidget *groups, QVBoxLayout *column)
{
    // Both groups read and write the panel's shared settings store.
    ProxyGroup = new TProxyGroup(store_, groups);
    column->addWidget(ProxyGroup);
    ListingsUrlGroup = new TListingsUrlGroup(store_, groups);
    column->addWidget(ListingsUrlGroup);
    // Saves the language, the proxy and the listings server: it follows them.
    FlatSpeedButton24 =
        MakeFlatButton(groups, QStringLiteral("FlatSpeedButton24"), QStringLiteral("Сохранить изменения настроек"));
    column->addWidget(FlatSpeedButton24, 0, Qt::AlignRight);
    connect(FlatSpeedButton24, &QToolButton::clicked, this, &TSettingsPanel::FlatSpeedButton24Click);
}

void TSettingsPanel::RetranslateUi()
{
    // Most texts come from TextOf by number; the colour button, the export group and the
    // accessible names are chosen here by the language offset.
    FlatSpeedButton24->setText(TextOf(35));
    FlatSpeedButton28->setText(TextOf(84));
    ColorButton->setText(TTextTable::LanguageOffset() == TTextTable::Russian ? QStringLiteral("Цвет шрифта")
                                                                             : QStringLiteral("Font Colour"));
    GroupBox2->setTitle(TextOf(56));
    RadioButton1->setText(TextOf(57));
    RadioButton2->setText(TextOf(58));
    const bool russian = TTextTable::LanguageOffset() == TTextTable::Russian;
    ExportGroup->setTitle(russian ? QStringLiteral("Экспорт") : QStringLiteral("Export"));
    ListBox1->setAccessibleName(russian ? QStringLiteral("Телеканалы") : QStringLiteral("TV channels"));
    ListBox2->setAccessibleName(russian ? QStringLiteral("Недели") : QStringLiteral("Weeks"));
    // Each child group relabels itself, so a group added to the page needs its call here too.
    AdministrationBox->RetranslateUi();
    ListingsUrlGroup->RetranslateUi();
    TimeShiftEditor->RetranslateUi();
    ProxyGroup->RetranslateUi();
    AlarmSettings->RetranslateUi();
    FavouritesGroup->RetranslateUi();
    // A note of the other language would stay behind; it is only news of the moment.
    StatusLabel->clear();
    StatusLabel->hide();
    StatusLabel->setAccessibleName(russian ? QStringLiteral("Состояние") : QStringLiteral("Status"));
}

void TSettingsPanel::ShowDone(const QString &text)
{
    // Each call replaces the previous note, and the line stays until the next note or a language
    // switch clears it.
    StatusLabel->setText(text);
    StatusLabel->show();
    // The accessible name carries the text as well, e.g. "Status: " followed by the note, so a
    // screen reader announces the news.
    StatusLabel->setAccessibleName((TTextTable::LanguageOffset() == TTextTable::Russian ? QStringLiteral("Состояние")
                                                                                       : QStringLiteral("Status")) +
                                   QStringLiteral(": ") + text);
}

void TSettingsPanel::AddExportButton(QAbstractButton *button)
{
    // Buttons go below any added before them, in call order.
    ExportGroup->layout()->addWidget(button);
    // The filter lets eventFilter notice when the window shows or hides this button.
    button->installEventFilter(this);
    // Tab reaches the group where it stands in the page, not after the other panels.
    QWidget *before = FlatSpeedButton24;
    // The loop keeps the last button findChildren returns other than the new one. With none found,
    // Tab goes from the save button to the new button.
    const QList<QAbstractButton *> earlier = ExportGroup->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : earlier)
        if (b != button)
            before = b;
    QWidget::setTabOrder(before, button);
}

bool TSettingsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Only these two events change whether a button counts as shown; all other events pass
    // straight through.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        bool any = false;
        // isHidden reads each button's own hidden flag, not its visibility. While ExportGroup is
        // hidden every button in it is invisible, so a test on isVisible would keep the group
        // hidden for good.
        for (const QAbstractButton *b : ExportGroup->findChildren<QAbstractButton *>())
            any = any || !b->isHidden();
        ExportGroup->setVisible(any);
    }
    // The filter never consumes an event, because the base class returns false.
    return QWidget::eventFilter(watched, event);
}

void TSettingsPanel::FillChannels()
{
    // Clearing first makes the list match Channels() exactly and in the same order.
    ListBox1->clear();
    for (const auto &e : week_.Channels())
        ListBox1->addItem(e.name);
}

void TSettingsPanel::Enter()
{
    // Cleared before reading, so after a failed read the list stays empty behind the error message
    // instead of showing stale weeks.
    ListBox2->clear();
    QStringList labels;
    QString error;
    if (!WeekStore::ReadWeekList(&labels, &error)) {
        TDialogs::Error(this, error);
        return;
    }
    ListBox2->addItems(labels);
}

bool TSettingsPanel::InTimeShiftMode() const
{
    return TimeShiftEditor->InTimeShiftMode();
}

void TSettingsPanel::ShowLanguage(bool russian)
{
    const QSignalBlocker block1(RadioButton1);
    const QSignalBlocker block2(RadioButton2);
    (russian ? RadioButton1 : RadioButton2)->setChecked(true);
}

void TSettingsPanel::RadioButton1Click()
{
    // The language follows RadioButton2's state, which lets the handler run for either button:
    // Russian unless English is ticked.
    TTextTable::SetLanguageOffset(RadioButton2->isChecked() ? TTextTable::English : TTextTable::Russian);
    emit LanguageChosen();
}

bool TSettingsPanel::SaveLanguage()
{
    // Stored as rus or eng. On a failed write the store's last error is shown, and false tells the
    // caller to stop.
    if (store_.WriteText(SettingsKeys::Lang, RadioButton1->isChecked() ? QStringLiteral("rus") : QStringLiteral("eng")))
        return true;
    TDialogs::Error(this, store_.LastError());
    return false;
}

bool TSettingsPanel::SaveSettings()
{
    // Short-circuit: a failed language write leaves the proxy values unsaved.
    return SaveLanguage() && ProxyGroup->SaveProxyValues();
}

void TSettingsPanel::FlatSpeedButton24Click()
{
    // The listings server is saved last, and only after both earlier writes succeed; the status
    // note appears only when all three did.
    if (SaveSettings() && ListingsUrlGroup->SaveListingsUrl())
        ShowDone(Messages::Say("The settings are saved.", "Настройки сохранены."));
}

void TSettingsPanel::ColorButtonClick()
{
    // Starts from the current colour, and a cancelled dialog changes nothing.
    QColor color = font_.Color();
    if (!TDialogs::ChooseColor(this, &color))
        return;
    font_.SetColor(color);
    QString error;
    // Apply runs only after a successful save; a failed save shows its error and stops.
    if (!font_.Save(store_, &error)) {
        TDialogs::Error(this, error);
        return;
    }
    font_.Apply(store_);
}

void TSettingsPanel::FlatSpeedButton28Click()
{
    // Same steps as the colour button: start from the current font, stop on cancel, save, then
    // apply.
    QFont font = font_.Font();
    if (!TDialogs::ChooseFont(this, &font))
        return;
    font_.SetFont(font);
    QString error;
    if (!font_.Save(store_, &error)) {
        TDialogs::Error(this, error);
        return;
    }
    font_.Apply(store_);
}
