// The viewing panel's search: every programme of the shown week whose line
// holds the words typed, listed as one types; a result opens its channel and
// day with the programme highlighted, ready to be marked.
#include "skarvel/listings/TViewingPanel.h"

#include "skarvel/store/ImportTexts.h"
#include "skarvel/store/TShownWeek.h"
#include "skarvel/listings/TSelectionMarking.h"
#include "skarvel/widgets/Controls.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using ImportTexts::Id;
using ImportTexts::Text;

void TViewingPanel::BuildSearch(QVBoxLayout *left)
{
    SearchEdit = new QLineEdit(this);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    // The clear button comes with the first focus: its icon is looked up in
    // the desktop's icon theme, which cost a fifth of the start-up, and the
    // button shows only once something is typed anyway.
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(2);
    searchRow->addWidget(SearchEdit, 1);
    FavouriteButton = MakeFlatButton(this, QStringLiteral("FavouriteButton"), QStringLiteral("★"), TFlatKind::Push);
    FavouriteButton->setEnabled(false);
    searchRow->addWidget(FavouriteButton);
    left->insertLayout(0, searchRow);
    connect(SearchEdit, &QLineEdit::textChanged, FavouriteButton,
            [this](const QString &text) { FavouriteButton->setEnabled(!text.trimmed().isEmpty()); });
    connect(FavouriteButton, &QToolButton::clicked, this, &TViewingPanel::FavouriteButtonClick);
    setTabOrder(SearchEdit, FavouriteButton);
    setTabOrder(FavouriteButton, FlatSpeedButton8);

    SearchResults = new QListWidget(viewStack_->parentWidget());
    SearchResults->setObjectName(QStringLiteral("SearchResults"));
    SearchResults->hide();
    viewStack_->addWidget(SearchResults, 0, 0);

    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        SearchEdit->setFocus(Qt::ShortcutFocusReason);
        SearchEdit->selectAll();
        if (!SearchEdit->text().trimmed().isEmpty())
            SearchEditChange();
    });
    connect(SearchEdit, &QLineEdit::textEdited, this, &TViewingPanel::SearchEditChange);
    // Enter opens the first result; the arrow keys lead into the list.
    connect(SearchEdit, &QLineEdit::returnPressed, this, [this] {
        if (SearchResults->isVisible() && SearchResults->count() > 0) {
            SearchResults->setCurrentRow(0);
            SearchResultsActivated();
        }
    });
    connect(SearchResults, &QListWidget::itemActivated, this, [this] { SearchResultsActivated(); });
    connect(SearchResults, &QListWidget::itemClicked, this, [this] { SearchResultsActivated(); });
    SearchEdit->installEventFilter(this);
    SearchResults->installEventFilter(this);

    // Any other view chosen puts the results away; a changed week finds afresh.
    connect(modeButtons_, &QButtonGroup::buttonClicked, this, [this] { HideSearchResults(); });
    connect(dayButtons_, &QButtonGroup::buttonClicked, this, [this] { HideSearchResults(); });
    connect(TextListBox1, &QListWidget::itemClicked, this, [this] { HideSearchResults(); });
    // The week's directory is known once its selection lists are loaded too.
    connect(&week_, &TShownWeek::ChannelsChanged, this, [this] { search_.reset(); });
    connect(&week_, &TShownWeek::SelectionsLoaded, this, [this] {
        if (SearchResults->isVisible())
            SearchEditChange();
    });
    RetranslateSearch();
}

void TViewingPanel::RetranslateSearch()
{
    SearchEdit->setPlaceholderText(Text(Id::SearchPlaceholder));
    SearchEdit->setAccessibleName(Text(Id::SearchName));
    SearchResults->setAccessibleName(Text(Id::ResultsName));
    if (SearchResults->isVisible())
        SearchEditChange();
}

void TViewingPanel::HideSearchResults()
{
    SearchResults->hide();
}

void TViewingPanel::SearchEditChange()
{
    SearchResults->clear();
    hits_.clear();
    const QString query = SearchEdit->text();
    const QString weekDir = week_.Directory();
    if (query.trimmed().isEmpty() || weekDir.isEmpty()) {
        HideSearchResults();
        return;
    }
    // Loaded once per week; afterwards only the files' stamps are compared,
    // so a key press costs a search in memory.
    QString error;
    bool ok = true;
    if (!search_ || search_->WeekDir() != weekDir) {
        search_ = std::make_unique<TProgrammeSearch>();
        ok = search_->Load(weekDir, &error);
    } else {
        ok = search_->Refresh(&error);
    }
    if (!ok) {
        search_.reset();
        auto *item = new QListWidgetItem(error, SearchResults);
        item->setFlags(Qt::ItemIsEnabled);
    } else {
        hits_ = search_->Find(query);
        const QDate monday = QDate::fromString(weekDir.left(8), QStringLiteral("ddMMyyyy"));
        const QStringList dayNames = Text(Id::DayNames).split(QLatin1Char('|'));
        for (const TProgrammeSearch::THit &hit : hits_)
            new QListWidgetItem(TProgrammeSearch::Format(hit, monday, dayNames), SearchResults);
        if (hits_.isEmpty()) {
            auto *item = new QListWidgetItem(Text(Id::NothingFound), SearchResults);
            item->setFlags(Qt::ItemIsEnabled);
        }
    }
    SearchResults->setAccessibleDescription(Text(Id::FoundCount).arg(hits_.size()));
    SearchResults->show();
    SearchResults->raise();
}

void TViewingPanel::SearchResultsActivated()
{
    const int row = SearchResults->currentRow();
    if (row < 0 || row >= hits_.size())
        return;
    OpenProgramme(hits_.at(row));
}

void TViewingPanel::OpenProgramme(const TProgrammeSearch::THit &hit)
{
    if (hit.channel < 0 || hit.channel >= TextListBox1->count() || hit.day < 0 || hit.day > 6)
        return;
    HideSearchResults();
    TextListBox1->setCurrentRow(hit.channel);
    LoadChannelWeek();
    DayButtons[hit.day]->setChecked(true);
    ButtonsDaysClick();
    QTextEdit *view = DayViews[hit.day];
    const QTextBlock line = view->document()->findBlockByNumber(hit.line);
    if (!line.isValid())
        return;
    view->setTextCursor(QTextCursor(line));
    Marking().HighlightProgramme(hit.day);
    view->ensureCursorVisible();
    view->setFocus(Qt::OtherFocusReason);
}

bool TViewingPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == SearchEdit && event->type() == QEvent::FocusIn && !SearchEdit->isClearButtonEnabled())
        SearchEdit->setClearButtonEnabled(true);
    if (event->type() != QEvent::KeyPress || (watched != SearchEdit && watched != SearchResults))
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape && SearchResults->isVisible()) {
        HideSearchResults();
        SearchEdit->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (watched == SearchEdit && key == Qt::Key_Down && SearchResults->isVisible() && SearchResults->count() > 0) {
        SearchResults->setFocus(Qt::OtherFocusReason);
        if (SearchResults->currentRow() < 0)
            SearchResults->setCurrentRow(0);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
