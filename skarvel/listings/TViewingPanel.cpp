/*
 * Builds and runs the viewing page: a left column of mode buttons (all, selected, now), day
 * buttons, the Now hours box, the end-time check box, the search and the channel list, and beside
 * it sixteen views stacked in one grid cell. UpdateDayViews decides which single view is visible
 * from the checked mode and day buttons. A channel chosen in the list is read from the week's
 * index into the seven day views, and TSelectionMarking shows and changes which of its programmes
 * are in the selection lists. The Now button builds a list around the clock time and marks the
 * lines found in the selection lists of the days around it. Signals from TShownWeek refill the
 * channel list and the selection lists when the shown week changes.
 */
#include "skarvel/listings/TViewingPanel.h"

#include "common/TClock.h"
#include "skarvel/listings/NowView.h"
#include "skarvel/store/TShownWeek.h"
#include "skarvel/listings/TSelectionMarking.h"
#include "skarvel/widgets/Controls.h"
#include "skarvel/widgets/TListingFont.h"
#include "skarvel/widgets/FormStorage.h"
#include "skarvel/widgets/TDialogs.h"
#include "common/TTextTable.h"
#include "common/Messages.h"
#include "common/WeekNaming.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Block state of a Now line shown as marked.
constexpr int NowMarkedLine = 1;

// The sixteen views hold nothing else: what their area has, each of them shows.
void setAreaFont(QWidget *area, const QFont &font, const QColor &color)
{
    // The views take the font and text colour from this widget, so a change here reaches all of
    // them at once.
    area->setFont(font);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Text, color);
    area->setPalette(palette);
}

QToolButton *makeViewButton(QWidget *parent, const QString &name, const QString &caption)
{
    // Each view button is a toggle; the button groups it is put into make the choices exclusive.
    auto *b = MakeFlatButton(parent, name, caption, TFlatKind::Toggle);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

template <typename View>
View *makeView(QWidget *parent, int number, bool readOnly)
{
    auto *v = new View(parent);
    // The views are named RichEdit2 to RichEdit17 by number: 2–8 for the days, 9–16 for the
    // selection lists, 17 for Now.
    v->setObjectName(QStringLiteral("RichEdit%1").arg(number));
    v->setReadOnly(readOnly);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Read-only views still take the keyboard so their text can be scrolled and selected.
    v->setTextInteractionFlags(readOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                        : Qt::TextEditorInteraction);
    v->setFocusPolicy(Qt::StrongFocus);
    // Every view starts hidden; UpdateDayViews shows the one the checked buttons call for.
    v->hide();
    return v;
}

} // namespace

TViewingPanel::TViewingPanel(TShownWeek &week, const TListingFont &font, TFormStorage &storage, QWidget *parent)
    : QWidget(parent), week_(week)
{
    setObjectName(QStringLiteral("Panel2"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);

    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    BuildButtons(left);
    BuildNowControls(left);

    TextListBox1 = new QListWidget(this);
    TextListBox1->setObjectName(QStringLiteral("TextListBox1"));
    // One line of text per channel: the list need not measure each of its
    // hundreds of rows to lay itself out.
    TextListBox1->setUniformItemSizes(true);
    left->addWidget(TextListBox1, 1);

    auto *leftBox = new QWidget(this);
    leftBox->setLayout(left);
    leftBox->setFixedWidth(236);
    left->setContentsMargins(0, 0, 0, 0);
    row->addWidget(leftBox);
    // BuildViews adds the view column to this widget's row layout, so it must run after that
    // layout exists and after the left box, which puts the views on the right.
    BuildViews(font);
    connect(&font, &TListingFont::Changed, this, &TViewingPanel::SetListingFont);
    // Placed above the channel list, beside the views it acts on; made last, so
    // it comes last in the Tab order.
    CheckBox5 = MakeCheckBox(leftBox, QStringLiteral("CheckBox5"), QStringLiteral("время оконч. в Отобранных"));
    // Inserted at the channel list's position, so it appears just above the list.
    left->insertWidget(left->indexOf(TextListBox1), CheckBox5);
    BuildSearch(left);

    // The form storage keeps the Now hours and the end-time check box.
    storage.StoreProperty(RxSpinEdit10, "value");
    storage.StoreProperty(CheckBox5, "checked");

    setTabOrder(FlatSpeedButton8, FlatSpeedButton9);
    connect(FlatSpeedButton8, &QToolButton::clicked, this, &TViewingPanel::FlatSpeedButton8Click);
    connect(FlatSpeedButton9, &QToolButton::clicked, this, &TViewingPanel::FlatSpeedButton9Click);
    connect(FlatSpeedButton10, &QToolButton::clicked, this, &TViewingPanel::FlatSpeedButton10Click);
    connect(FlatSpeedButton31, &QToolButton::clicked, this, &TViewingPanel::FlatSpeedButton31Click);
    // Only the seven weekday buttons go to ButtonsDaysClick; the next-Monday button has its own
    // handler.
    for (int d = 0; d < 7; ++d)
        connect(DayButtons[d], &QToolButton::clicked, this, &TViewingPanel::ButtonsDaysClick);
    // Activated also comes from the keyboard (Enter), so the list works without a mouse.
    connect(TextListBox1, &QListWidget::itemClicked, this, [this] { TextListBox1Click(); });
    connect(TextListBox1, &QListWidget::itemActivated, this, [this] { TextListBox1Click(); });

    // These names are Russian until RetranslateUi sets them in the interface language.
    for (int d = 0; d < 7; ++d)
        DayViews[d]->setAccessibleName(QStringLiteral("Передачи: ") + DayButtons[d]->text());
    for (int d = 0; d < 8; ++d)
        SelectionViews[d]->setAccessibleName(QStringLiteral("Отобранные: ") + DayButtons[d]->text());
    // Made only after the views exist, because its constructor installs event filters on all of
    // them.
    marking_ = new TSelectionMarking(week_.Selections(), DayViews, SelectionViews, CheckBox5, this);
    connect(RichEdit17, &QTextEdit::cursorPositionChanged, this, &TViewingPanel::DescribeNowLine);

    connect(&week_, &TShownWeek::ChannelsChanged, this, &TViewingPanel::FillChannels);
    connect(&week_, &TShownWeek::ChannelRemoved, this, [this](const QString &name) {
        // The loop runs backwards so that taking an item does not shift the rows still to be
        // visited; every item with that name is removed.
        for (int i = TextListBox1->count() - 1; i >= 0; --i)
            if (TextListBox1->item(i)->text() == name)
                delete TextListBox1->takeItem(i);
    });
    connect(&week_, &TShownWeek::SelectionsLoaded, this, &TViewingPanel::ShowSelectionLists);
    // The first fill, for the week already shown when the panel is made.
    FillChannels();
    ShowSelectionLists();
}

TViewingPanel::~TViewingPanel() = default;

void TViewingPanel::BuildButtons(QVBoxLayout *left)
{
    // A QButtonGroup is exclusive by default, so only one mode is checked at a time.
    modeButtons_ = new QButtonGroup(this);
    auto *modeRow = new QHBoxLayout;
    modeRow->setSpacing(1);
    FlatSpeedButton8 = makeViewButton(this, QStringLiteral("FlatSpeedButton8"), QStringLiteral("Все"));
    FlatSpeedButton9 = makeViewButton(this, QStringLiteral("FlatSpeedButton9"), QStringLiteral("Отобранные"));
    FlatSpeedButton31 = makeViewButton(this, QStringLiteral("FlatSpeedButton31"), QStringLiteral("Сейчас"));
    for (QToolButton *b : {FlatSpeedButton8, FlatSpeedButton9, FlatSpeedButton31}) {
        modeButtons_->addButton(b);
        modeRow->addWidget(b);
    }
    left->addLayout(modeRow);

    // This group holds all eight day buttons, so the next-Monday button and the weekdays exclude
    // each other.
    dayButtons_ = new QButtonGroup(this);
    static const char *const captions[] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
    auto *dayRow = new QHBoxLayout;
    dayRow->setSpacing(1);
    for (int d = 0; d < 7; ++d) {
        DayButtons[d] = makeViewButton(this, QStringLiteral("FlatSpeedButton%1").arg(d + 1),
                                       QString::fromUtf8(captions[d]));
        DayButtons[d]->setMinimumWidth(28);
        dayButtons_->addButton(DayButtons[d]);
        dayRow->addWidget(DayButtons[d]);
    }
    left->addLayout(dayRow);
    FlatSpeedButton10 = makeViewButton(this, QStringLiteral("FlatSpeedButton10"), QStringLiteral("Следующий Пн"));
    // The next-Monday button becomes day 7, so loops over the eight selection lists can reach it
    // through DayButtons.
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
}

void TViewingPanel::BuildNowControls(QVBoxLayout *left)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    // These two labels stay Russian in both interface languages.
    Label20 = MakeLabel(this, QStringLiteral("Label20"), QStringLiteral("\"Сейчас\" - на"));
    // The spin box has no caption of its own; its label names it for screen readers.
    RxSpinEdit10 = MakeSpinBox(this, QStringLiteral("RxSpinEdit10"), 0, 5, 0, Label20);
    Label22 = MakeLabel(this, QStringLiteral("Label22"), QStringLiteral("часов"));
    row->addWidget(Label20);
    row->addWidget(RxSpinEdit10);
    row->addWidget(Label22);
    row->addStretch(1);
    left->addLayout(row);
}

void TViewingPanel::BuildViews(const TListingFont &font)
{
    auto *viewArea = new QWidget(this);
    viewArea->setObjectName(QStringLiteral("ViewArea"));
    // The views take the listing font from their area as they are made: set
    // on each afterwards, it would lay out sixteen documents again at start.
    if (font.ShownColor().isValid())
        setAreaFont(viewArea, font.ShownFont(), font.ShownColor());
    // All views share cell 0,0 of the grid, so each takes the whole area and visibility alone
    // chooses which one is seen.
    auto *stack = new QGridLayout(viewArea);
    viewStack_ = stack;
    stack->setContentsMargins(0, 0, 0, 0);
    for (int d = 0; d < 7; ++d) {
        DayViews[d] = makeView<QTextEdit>(viewArea, 2 + d, true);
        DayViews[d]->setAcceptRichText(false);
        stack->addWidget(DayViews[d], 0, 0);
    }
    for (int d = 0; d < 8; ++d) {
        SelectionViews[d] = makeView<QPlainTextEdit>(viewArea, 9 + d, true);
        stack->addWidget(SelectionViews[d], 0, 0);
    }
    RichEdit17 = makeView<QTextEdit>(viewArea, 17, false);
    RichEdit17->setAcceptRichText(false);
    // Editable, yet Tab moves on: a keyboard user must be able to leave it.
    RichEdit17->setTabChangesFocus(true);
    stack->addWidget(RichEdit17, 0, 0);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    BuildFavouritesBar(column);
    column->addWidget(viewArea, 1);
    // layout() is the row layout made in the constructor.
    static_cast<QHBoxLayout *>(layout())->addLayout(column, 1);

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
}

void TViewingPanel::RetranslateUi()
{
    for (int d = 0; d < 7; ++d) {
        // Texts 23–29 are the button captions, 15–21 the day names, 31 and 32 the names of the
        // selected and Now modes, and 101 the next Monday.
        DayButtons[d]->setText(TextOf(23 + d));
        DayViews[d]->setAccessibleName(TextOf(15 + d));
        SelectionViews[d]->setAccessibleName(TextOf(31) + QStringLiteral(": ") + TextOf(15 + d));
    }
    FlatSpeedButton8->setText(TextOf(30));
    FlatSpeedButton9->setText(TextOf(31));
    FlatSpeedButton31->setText(TextOf(32));
    FlatSpeedButton10->setText(TextOf(101));
    RichEdit16->setAccessibleName(TextOf(31) + QStringLiteral(": ") + TextOf(101));
    RichEdit17->setAccessibleName(TextOf(32));
    const bool russian = TTextTable::LanguageOffset() == TTextTable::Russian;
    TextListBox1->setAccessibleName(russian ? QStringLiteral("Телеканалы") : QStringLiteral("TV channels"));
    RetranslateSearch();
    RetranslateFavourites();
    marking_->RetranslateUi();
    // The day tooltips carry day names, so they are rebuilt in the new language.
    ShowDayDates();
}

void TViewingPanel::SetListingFont(const QFont &font, const QColor &color)
{
    // RichEdit17's parent is the view area, so all sixteen views receive the font.
    setAreaFont(RichEdit17->parentWidget(), font, color);
}

void TViewingPanel::FillChannels()
{
    // LoadChannelWeek reads the index file again and uses the list row as the entry number, so the
    // rows keep the order of week_.Channels().
    TextListBox1->clear();
    // One insertion for the whole list: a week has thousands of channels.
    QStringList names;
    names.reserve(week_.Channels().size());
    for (const auto &e : week_.Channels())
        names.append(e.name);
    TextListBox1->addItems(names);
}

void TViewingPanel::ShowSelectionLists()
{
    // All eight lists are refilled, then the day-view marks and the date tooltips follow from
    // them.
    for (int d = 0; d < 8; ++d)
        SelectionViews[d]->setPlainText(week_.Selections().Lines(d).join(QLatin1Char('\n')));
    marking_->ShowMarks();
    ShowDayDates();
}

void TViewingPanel::ShowDayDates()
{
    // The directory's first eight characters give the Monday's date; when they do not parse, every
    // tooltip and description is emptied.
    const QDate monday = QDate::fromString(week_.Directory().left(8), QStringLiteral("ddMMyyyy"));
    for (int d = 0; d < 8; ++d) {
        const QString day = d < 7 ? TextOf(15 + d) : TextOf(101);
        // Day 7 is Monday plus seven days, the following Monday.
        const QString text = monday.isValid()
                                 ? day + QStringLiteral(", ") + monday.addDays(d).toString(QStringLiteral("dd.MM.yyyy"))
                                 : QString();
        DayButtons[d]->setToolTip(text);
        DayButtons[d]->setAccessibleDescription(text);
    }
}

void TViewingPanel::BuildFavouritesBar(QVBoxLayout *column)
{
    FavouritesBar = new QFrame(this);
    FavouritesBar->setObjectName(QStringLiteral("FavouritesBar"));
    FavouritesBar->setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(FavouritesBar);
    row->setContentsMargins(6, 2, 2, 2);
    FavouritesNotice = new QLabel(FavouritesBar);
    FavouritesNotice->setObjectName(QStringLiteral("FavouritesNotice"));
    FavouritesNotice->setWordWrap(true);
    FavouritesNotice->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    FavouritesUndoButton = new QPushButton(FavouritesBar);
    FavouritesUndoButton->setObjectName(QStringLiteral("FavouritesUndoButton"));
    FavouritesCloseButton = new QToolButton(FavouritesBar);
    FavouritesCloseButton->setObjectName(QStringLiteral("FavouritesCloseButton"));
    FavouritesCloseButton->setText(QStringLiteral("×"));
    FavouritesCloseButton->setAutoRaise(true);
    row->addWidget(FavouritesNotice, 1);
    row->addWidget(FavouritesUndoButton);
    row->addWidget(FavouritesCloseButton);
    // The bar stays hidden until ShowFavouritesNotice shows it.
    FavouritesBar->hide();
    column->addWidget(FavouritesBar);
    connect(FavouritesUndoButton, &QPushButton::clicked, this, [this] {
        // The undo button hides itself before the signal, so the same notice cannot be undone
        // twice.
        FavouritesUndoButton->hide();
        emit FavouritesUndoRequested();
    });
    connect(FavouritesCloseButton, &QToolButton::clicked, FavouritesBar, &QWidget::hide);
}

void TViewingPanel::RetranslateFavourites()
{
    FavouritesUndoButton->setText(Messages::Say("Undo these marks", "Снять эти отметки"));
    FavouritesCloseButton->setToolTip(Messages::Say("Close", "Закрыть"));
    FavouritesCloseButton->setAccessibleName(Messages::Say("Close", "Закрыть"));
    FavouritesNotice->setAccessibleName(Messages::Say("Favourites", "Избранное"));
    // The button's texts are set only once it exists.
    if (FavouriteButton) {
        const QString mark = Messages::Say("Mark this every week", "Отмечать это каждую неделю");
        FavouriteButton->setToolTip(mark);
        FavouriteButton->setAccessibleName(mark);
    }
}

void TViewingPanel::FavouriteButtonClick()
{
    // Spaces are trimmed and collapsed; a phrase that is empty or only spaces asks for nothing.
    const QString phrase = SearchEdit->text().simplified();
    if (!phrase.isEmpty())
        emit FavouriteRequested(phrase);
}

void TViewingPanel::ShowFavouritesNotice(const QString &text, bool canUndo)
{
    FavouritesNotice->setText(text);
    FavouritesUndoButton->setVisible(canUndo);
    FavouritesBar->show();
}

void TViewingPanel::ShowNowMarks(const QDateTime &now)
{
    const QString weekDir = WeekNaming::WeekDirectoryForDate(now.date()) + QLatin1Char('/');
    TSelectionStore loaded;
    const TSelectionStore *store = &week_.Selections();
    // When the clock's week is not the shown week, its selections are loaded into a local store,
    // so the shown week's store is left alone.
    if (week_.Directory() != weekDir) {
        loaded.LoadWeek(weekDir);
        store = &loaded;
    }
    // The list reaches back two hours and up to five ahead: yesterday's late
    // programmes, today's and tomorrow's early ones.
    const int today = now.date().dayOfWeek() - 1;
    QList<QStringList> lists;
    // Yesterday's, today's and tomorrow's lists are used; on a Monday only two are taken, and on a
    // Sunday the third is list 7, the next-Monday list.
    for (int d = today - 1; d <= today + 1; ++d)
        if (d >= 0)
            lists.append(store->Lines(d));
    QColor tint = RichEdit17->palette().color(QPalette::Active, QPalette::Highlight);
    tint.setAlpha(60);
    QTextDocument *doc = RichEdit17->document();
    QTextCursor c(doc);
    // All the marks form one edit block.
    c.beginEditBlock();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // Marks are only added here; old ones disappear because FlatSpeedButton31Click clears the
        // view before filling it.
        if (!NowView::IsSelectedNowLine(b.text(), lists))
            continue;
        c.setPosition(b.position());
        c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
        QTextBlockFormat line;
        line.setBackground(tint);
        c.setBlockFormat(line);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        bold.setToolTip(Messages::Say("Marked", "Отмечена"));
        c.mergeCharFormat(bold);
        // DescribeNowLine reads this state to tell a screen reader that the line is marked.
        b.setUserState(NowMarkedLine);
    }
    c.endEditBlock();
    DescribeNowLine();
}

void TViewingPanel::DescribeNowLine()
{
    const QTextBlock line = RichEdit17->textCursor().block();
    const QString description =
        line.text().isEmpty() ? QString()
                              : TSelectionMarking::LineAccessibleText(line.text(), line.userState() == NowMarkedLine);
    if (RichEdit17->accessibleDescription() != description)
        RichEdit17->setAccessibleDescription(description);
}

void TViewingPanel::UpdateDayViews()
{
    const bool all = FlatSpeedButton8->isChecked();
    const bool selected = FlatSpeedButton9->isChecked();
    // A day view shows only in the all mode and a selection list only in the selected mode, each
    // for the checked day.
    for (int d = 0; d < 7; ++d)
        DayViews[d]->setVisible(all && DayButtons[d]->isChecked());
    for (int d = 0; d < 7; ++d)
        SelectionViews[d]->setVisible(selected && DayButtons[d]->isChecked());
    // The next-Monday list can be chosen only in the selected mode.
    FlatSpeedButton10->setEnabled(selected);
    RichEdit16->setVisible(FlatSpeedButton10->isChecked() && selected);
    RichEdit17->setVisible(FlatSpeedButton31->isChecked());
}

void TViewingPanel::ButtonsDaysClick()
{
    UpdateDayViews();
}

void TViewingPanel::FlatSpeedButton8Click()
{
    // Re-enables the day buttons that the Now mode turned off.
    for (int d = 0; d < 7; ++d)
        DayButtons[d]->setEnabled(true);
    UpdateDayViews();
}

void TViewingPanel::FlatSpeedButton9Click()
{
    for (int d = 0; d < 7; ++d)
        DayButtons[d]->setEnabled(true);
    UpdateDayViews();
}

void TViewingPanel::FlatSpeedButton10Click()
{
    UpdateDayViews();
}

void TViewingPanel::PressStartupViews(int dayOfWeek)
{
    FlatSpeedButton9->setChecked(true);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the minus one.
    DayButtons[dayOfWeek - 1]->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly.
    FlatSpeedButton9Click();
}

void TViewingPanel::ClearDayViews()
{
    for (QTextEdit *view : DayViews)
        view->clear();
}

void TViewingPanel::TextListBox1Click()
{
    LoadChannelWeek();
}

void TViewingPanel::LoadChannelWeek()
{
    for (QTextEdit *v : DayViews) {
        v->clear();
        QTextCharFormat plain;
        plain.setFontWeight(QFont::Normal);
        // Resetting the typing format keeps the bold of marked lines from carrying over into the
        // new text.
        v->setCurrentCharFormat(plain);
    }
    const int row = TextListBox1->currentRow();
    // With no channel chosen, the day views stay empty.
    if (row < 0)
        return;
    const QString weekDir = week_.Directory();
    // Re-read the index: the list shows names, the file knows where they live.
    QList<WeekStore::TChannelIndexEntry> entries;
    QString error;
    if (!WeekStore::ReadChannelIndex(weekDir, &entries, &error)) {
        TDialogs::Error(this, error);
        return;
    }
    // A row that is missing from the index loads nothing, but the all mode is still shown.
    if (row < entries.size()) {
        std::array<QStringList, 7> days;
        const bool ok = WeekStore::LoadChannelWeekLines(weekDir, entries[row], &days, &error);
        // Whatever days were read are shown and marked before an error is reported, and on an
        // error the mode does not change.
        for (int d = 0; d < 7; ++d)
            DayViews[d]->setPlainText(days[d].join(QLatin1Char('\n')));
        marking_->ShowMarks();
        if (!ok) {
            TDialogs::Error(this, error);
            return;
        }
    }
    // Checking the button does not emit clicked, so its handler is called to refresh the views.
    FlatSpeedButton8->setChecked(true);
    FlatSpeedButton8Click();
}

void TViewingPanel::FlatSpeedButton31Click()
{
    QStringList lines;
    QString error;
    const QDateTime now = TClock::Instance().Now();
    // The spin box gives how many hours ahead the list reaches.
    const NowView::TNowStatus status = NowView::BuildNowList(now, RxSpinEdit10->value(), &lines, &error);
    // The marks of the last list must not run into the new one.
    RichEdit17->clear();
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Normal);
    RichEdit17->setCurrentCharFormat(plain);
    RichEdit17->setPlainText(lines.join(QLatin1Char('\n')));
    ShowNowMarks(now);
    // Without listings for this week the view shown before stays on screen.
    if (status == NowView::TNowStatus::NoIndex)
        return;
    if (status == NowView::TNowStatus::Failed) {
        TDialogs::Error(this, error);
        return;
    }
    // In the Now mode the day buttons do nothing, so they are turned off until the all or selected
    // mode turns them back on.
    for (int d = 0; d < 7; ++d)
        DayButtons[d]->setEnabled(false);
    UpdateDayViews();
}
