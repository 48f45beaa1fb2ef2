/*
 * Shows the favourites list that FavouriteList keeps and lets the user add, change and remove
 * entries through two edits. Each change is made on a copy of the list and written to the file
 * first. Only after a successful write is the copy taken into favourites_ and shown again by Show,
 * so a failed write leaves both the file and the widget as they were. Show rebuilds the list
 * widget from favourites_ in order, so a widget row is also an index into favourites_. Added and
 * changed favourites are both announced through FavouriteAdded.
 */
#include "skarvel/settings/TFavouritesGroup.h"

#include "common/Messages.h"
#include "skarvel/widgets/Controls.h"
#include "skarvel/widgets/TDialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// RetranslateUi must run after every widget it names exists, and Reload must run last, because
// Show and UpdateButtons use the buttons and edits.
TFavouritesGroup::TFavouritesGroup(QWidget *parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("GroupBoxFavourites"));
    auto *column = new QVBoxLayout(this);
    FavouritesList = new QListWidget(this);
    FavouritesList->setObjectName(QStringLiteral("FavouritesList"));
    FavouritesList->setMinimumHeight(80);
    FavouritesList->setMaximumHeight(140);
    column->addWidget(FavouritesList);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    FavouritePhraseEdit = MakeLineEdit(this, QStringLiteral("FavouritePhraseEdit"));
    phraseLabel_ = new QLabel(this);
    phraseLabel_->setBuddy(FavouritePhraseEdit);
    form->addRow(phraseLabel_, FavouritePhraseEdit);
    FavouriteChannelsEdit = MakeLineEdit(this, QStringLiteral("FavouriteChannelsEdit"));
    channelsLabel_ = new QLabel(this);
    channelsLabel_->setBuddy(FavouriteChannelsEdit);
    form->addRow(channelsLabel_, FavouriteChannelsEdit);
    column->addLayout(form);

    auto *buttons = new QHBoxLayout;
    FavouriteAddButton = new QPushButton(this);
    FavouriteAddButton->setObjectName(QStringLiteral("FavouriteAddButton"));
    FavouriteChangeButton = new QPushButton(this);
    FavouriteChangeButton->setObjectName(QStringLiteral("FavouriteChangeButton"));
    FavouriteRemoveButton = new QPushButton(this);
    FavouriteRemoveButton->setObjectName(QStringLiteral("FavouriteRemoveButton"));
    buttons->addStretch(1);
    buttons->addWidget(FavouriteAddButton);
    buttons->addWidget(FavouriteChangeButton);
    buttons->addWidget(FavouriteRemoveButton);
    column->addLayout(buttons);

    connect(FavouriteAddButton, &QPushButton::clicked, this, &TFavouritesGroup::FavouriteAddClick);
    connect(FavouriteRemoveButton, &QPushButton::clicked, this, &TFavouritesGroup::FavouriteRemoveClick);
    connect(FavouriteChangeButton, &QPushButton::clicked, this, &TFavouritesGroup::FavouriteChangeClick);
    // A favourite clicked or chosen with the keys is put into the edits to be changed.
    connect(FavouritesList, &QListWidget::itemActivated, this, &TFavouritesGroup::FillEdits);
    connect(FavouritesList, &QListWidget::itemClicked, this, &TFavouritesGroup::FillEdits);
    // Return in the words edit adds just as the button does; with no usable words
    // FavouriteAddClick returns silently.
    connect(FavouritePhraseEdit, &QLineEdit::returnPressed, this, &TFavouritesGroup::FavouriteAddClick);
    connect(FavouritePhraseEdit, &QLineEdit::textChanged, this, &TFavouritesGroup::UpdateButtons);
    connect(FavouritesList, &QListWidget::currentRowChanged, this, &TFavouritesGroup::UpdateButtons);
    connect(FavouriteChannelsEdit, &QLineEdit::textChanged, this, &TFavouritesGroup::UpdateButtons);
    RetranslateUi();
    Reload();
}

// Without channels the caption is the phrase alone, with no trailing dash.
QString TFavouritesGroup::Caption(const TFavourite &favourite)
{
    if (favourite.channels.isEmpty())
        return favourite.phrase;
    return favourite.phrase + QStringLiteral(" — ") + favourite.channels.join(QStringLiteral(", "));
}

void TFavouritesGroup::RetranslateUi()
{
    // The constructor sets no texts, so every label, placeholder, accessible name and tooltip of
    // the group gets its text only here.
    setTitle(Messages::Say("Favourites: marked every week", "Избранное: отмечается каждую неделю"));
    FavouritesList->setAccessibleName(Messages::Say("Favourites", "Избранное"));
    phraseLabel_->setText(Messages::Say("Words", "Слова"));
    FavouritePhraseEdit->setAccessibleName(Messages::Say("Words of a favourite", "Слова избранного"));
    FavouritePhraseEdit->setPlaceholderText(Messages::Say("as typed in find", "как в поиске"));
    channelsLabel_->setText(Messages::Say("Channels", "Каналы"));
    FavouriteChannelsEdit->setAccessibleName(
        Messages::Say("Channels of a favourite", "Каналы избранного"));
    FavouriteChannelsEdit->setPlaceholderText(
        Messages::Say("all; or names separated by commas", "все; или названия через запятую"));
    FavouriteAddButton->setText(Messages::Say("Add", "Добавить"));
    FavouriteAddButton->setToolTip(Messages::Say("Add and mark what it finds in this and later weeks",
                                                 "Добавить и отметить найденное в этой и следующих неделях"));
    FavouriteChangeButton->setText(Messages::Say("Change", "Изменить"));
    FavouriteChangeButton->setToolTip(Messages::Say("The chosen favourite takes these words and channels",
                                                    "Выбранное избранное получает эти слова и каналы"));
    FavouriteRemoveButton->setText(Messages::Say("Remove", "Удалить"));
    FavouriteRemoveButton->setToolTip(
        Messages::Say("Remove the favourite; programmes it marked stay marked",
                      "Удалить из избранного; отмеченные им передачи остаются отмеченными"));
}

void TFavouritesGroup::Reload()
{
    QString error;
    // On a failed read the list is emptied rather than kept with old entries, and Show still runs
    // so the widget matches the empty list.
    if (!FavouriteList::Read(&favourites_, &error)) {
        favourites_.clear();
        TDialogs::Error(this, error);
    }
    Show();
}

void TFavouritesGroup::Show()
{
    const int row = FavouritesList->currentRow();
    FavouritesList->clear();
    for (const TFavourite &f : favourites_)
        FavouritesList->addItem(Caption(f));
    // The chosen row survives the rebuild, clamped to the new length: row 4 with three favourites
    // left becomes row 2, and an empty list gives -1, so no row is chosen.
    FavouritesList->setCurrentRow(qMin(row, FavouritesList->count() - 1));
    UpdateButtons();
}

void TFavouritesGroup::UpdateButtons()
{
    // Add needs words that remain after CleanPhrase. Change needs those and a chosen row, and it
    // reads Add's state, so Add must be set first.
    FavouriteAddButton->setEnabled(!FavouriteList::CleanPhrase(FavouritePhraseEdit->text()).isEmpty());
    const bool chosen = FavouritesList->currentRow() >= 0;
    FavouriteRemoveButton->setEnabled(chosen);
    FavouriteChangeButton->setEnabled(chosen && FavouriteAddButton->isEnabled());
}

void TFavouritesGroup::FillEdits()
{
    const int row = FavouritesList->currentRow();
    if (row < 0 || row >= favourites_.size())
        return;
    FavouritePhraseEdit->setText(favourites_[row].phrase);
    FavouriteChannelsEdit->setText(favourites_[row].channels.join(QStringLiteral(", ")));
}

void TFavouritesGroup::FavouriteChangeClick()
{
    const int row = FavouritesList->currentRow();
    if (row < 0 || row >= favourites_.size())
        return;
    // Built from the edits just as FavouriteAddClick builds a new favourite; nothing happens when
    // the words clean to nothing or the result equals the chosen favourite.
    TFavourite favourite;
    favourite.phrase = FavouriteList::CleanPhrase(FavouritePhraseEdit->text());
    favourite.channels = FavouriteList::SplitChannels(FavouriteChannelsEdit->text());
    if (favourite.phrase.isEmpty() || favourite == favourites_[row])
        return;
    // The old entry leaves the copy before Add, so the duplicate test only compares against the
    // other favourites.
    QList<TFavourite> list = favourites_;
    list.removeAt(row);
    // The move below takes the last entry as the one Add put in: with five favourites and row 1
    // changed, four remain after removeAt, Add makes five, and index 4 goes back to 1.
    if (!FavouriteList::Add(&list, favourite)) {
        TDialogs::Message(this, Messages::Say("This favourite is in the list already.",
                                              "Такое избранное в списке уже есть."));
        return;
    }
    // In its old place in the list.
    list.move(list.size() - 1, row);
    QString error;
    if (!FavouriteList::Write(list, &error)) {
        TDialogs::Error(this, error);
        return;
    }
    favourites_ = list;
    Show();
    FavouritesList->setCurrentRow(row);
    // The changed favourite is announced like a new one, so it marks what it now finds.
    emit FavouriteAdded(favourite);
}

void TFavouritesGroup::FavouriteAddClick()
{
    TFavourite favourite;
    favourite.phrase = FavouriteList::CleanPhrase(FavouritePhraseEdit->text());
    favourite.channels = FavouriteList::SplitChannels(FavouriteChannelsEdit->text());
    if (favourite.phrase.isEmpty())
        return;
    // Read afresh: the find field may have added one since.
    QList<TFavourite> list;
    QString error;
    if (!FavouriteList::Read(&list, &error)) {
        TDialogs::Error(this, error);
        return;
    }
    // A duplicate of an entry already in the file is refused with a message, and nothing is
    // written.
    if (!FavouriteList::Add(&list, favourite)) {
        TDialogs::Message(this, Messages::Say("This favourite is in the list already.",
                                              "Такое избранное в списке уже есть."));
        return;
    }
    if (!FavouriteList::Write(list, &error)) {
        TDialogs::Error(this, error);
        return;
    }
    favourites_ = list;
    // The edits are cleared only after a successful write, so after any failure the typed words
    // stay for another try.
    FavouritePhraseEdit->clear();
    FavouriteChannelsEdit->clear();
    Show();
    FavouritesList->setCurrentRow(FavouritesList->count() - 1);
    emit FavouriteAdded(favourite);
}

void TFavouritesGroup::FavouriteRemoveClick()
{
    const int row = FavouritesList->currentRow();
    if (row < 0 || row >= favourites_.size())
        return;
    QList<TFavourite> list = favourites_;
    list.removeAt(row);
    QString error;
    if (!FavouriteList::Write(list, &error)) {
        TDialogs::Error(this, error);
        return;
    }
    favourites_ = list;
    // Show clamps the old row, so the entry after the removed one becomes chosen, or the new last
    // one when the last was removed; for example, removing row 2 of three chooses row 1.
    Show();
}
