// The viewing panel's search: every programme of the shown week whose line
// holds the words typed, listed as one types; a result opens its channel and
// day with the programme highlighted, ready to be marked. The search goes in
// steps between the window's events, so typing never waits for it.
#include "skarvel/listings/TViewingPanel.h"

#include "skarvel/store/ImportTexts.h"
#include "skarvel/store/TShownWeek.h"
#include "skarvel/listings/TSearchResultsModel.h"
#include "skarvel/listings/TSelectionMarking.h"
#include "skarvel/widgets/Controls.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QShortcut>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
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

    SearchResults = new QListView(viewStack_->parentWidget());
    SearchResults->setObjectName(QStringLiteral("SearchResults"));
    searchModel_ = new TSearchResultsModel(SearchResults);
    SearchResults->setModel(searchModel_);
    // Rows of one line each: the list need not measure every row to lay itself out.
    SearchResults->setUniformItemSizes(true);
    SearchResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SearchResults->hide();
    searchSteps_ = new QTimer(this);
    searchSteps_->setSingleShot(true);
    searchSteps_->setInterval(0);
    connect(searchSteps_, &QTimer::timeout, this, &TViewingPanel::ContinueSearch);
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
        // Enter opens the first result of what is typed, not of an earlier key.
        if (SearchBusy()) {
            searchRun_.Finish();
            ShowSearchResults();
        }
        if (SearchResults->isVisible() && searchModel_->rowCount() > 0) {
            SearchResults->setCurrentIndex(searchModel_->index(0));
            SearchResultsActivated();
        }
    });
    connect(SearchResults, &QListView::activated, this, [this] { SearchResultsActivated(); });
    connect(SearchResults, &QListView::clicked, this, [this] { SearchResultsActivated(); });
    SearchEdit->installEventFilter(this);
    SearchResults->installEventFilter(this);

    // Any other view chosen puts the results away; a changed week finds afresh.
    connect(modeButtons_, &QButtonGroup::buttonClicked, this, [this] { HideSearchResults(); });
    connect(dayButtons_, &QButtonGroup::buttonClicked, this, [this] { HideSearchResults(); });
    connect(TextListBox1, &QListWidget::itemClicked, this, [this] { HideSearchResults(); });
    // The week's directory is known once its selection lists are loaded too.
    connect(&week_, &TShownWeek::ChannelsChanged, this, [this] {
        searchSteps_->stop();
        searchRun_.Reset();
    });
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
    searchSteps_->stop();
    SearchResults->hide();
}

void TViewingPanel::SearchEditChange()
{
    const QString query = SearchEdit->text();
    const QString weekDir = week_.Directory();
    if (query.trimmed().isEmpty() || weekDir.isEmpty()) {
        HideSearchResults();
        searchModel_->Clear();
        return;
    }
    // The week is loaded once and afterwards only the files' stamps are
    // compared, so a key costs a search in memory; a newer key's search
    // replaces one still under way.
    searchRun_.Start(weekDir, query);
    ContinueSearch();
}

void TViewingPanel::ContinueSearch()
{
    if (!searchRun_.Step()) {
        ShowSearchResults();
        return;
    }
    // Reading a new or changed week takes a while on a large guide: say so
    // rather than show what an earlier key found.
    if (searchRun_.Loading() && (SearchResults->isHidden() || searchModel_->Message() != Text(Id::ReadingWeek))) {
        searchModel_->ShowMessage(Text(Id::ReadingWeek));
        SearchResults->setAccessibleDescription(Text(Id::ReadingWeek));
        SearchResults->show();
        SearchResults->raise();
    }
    searchSteps_->start();
}

bool TViewingPanel::SearchBusy() const
{
    return searchSteps_->isActive();
}

void TViewingPanel::ShowSearchResults()
{
    searchSteps_->stop();
    if (!searchRun_.Week())
        searchModel_->ShowMessage(searchRun_.Error());
    else
        searchModel_->ShowMatches(searchRun_.Week(), searchRun_.Matches());
    SearchResults->setAccessibleDescription(searchModel_->Summary());
    SearchResults->scrollToTop();
    SearchResults->show();
    SearchResults->raise();
}

void TViewingPanel::SearchResultsActivated()
{
    TProgrammeSearch::THit hit;
    if (searchModel_->HitAt(SearchResults->currentIndex().row(), &hit))
        OpenProgramme(hit);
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
    if (watched == SearchEdit && key == Qt::Key_Down && SearchResults->isVisible() && searchModel_->rowCount() > 0) {
        SearchResults->setFocus(Qt::OtherFocusReason);
        if (!SearchResults->currentIndex().isValid())
            SearchResults->setCurrentIndex(searchModel_->index(0));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
