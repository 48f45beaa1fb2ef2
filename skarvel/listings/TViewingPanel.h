#pragma once

#include "skarvel/listings/ProgrammeSearch.h"
#include "skarvel/listings/TIncrementalSearch.h"

#include <QWidget>
#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QColor;
class QFrame;
class QPushButton;
class QFont;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QTimer;
class QTextEdit;
class QToolButton;
class QVBoxLayout;
class TFormStorage;
class TListingFont;
class TSearchResultsModel;
class TSelectionMarking;
class TShownWeek;

// The viewing panel (Panel2): the channel list, the mode and day buttons, the
// Now controls and the sixteen overlapping views of the shown week.
class TViewingPanel : public QWidget
{
    Q_OBJECT

public:
    // The views follow the listing font; those made after it was applied take it as they are made.
    TViewingPanel(TShownWeek &week, const TListingFont &font, TFormStorage &storage, QWidget *parent = nullptr);
    ~TViewingPanel() override;

    QToolButton *FlatSpeedButton1 = nullptr;
    QToolButton *FlatSpeedButton2 = nullptr;
    QToolButton *FlatSpeedButton3 = nullptr;
    QToolButton *FlatSpeedButton4 = nullptr;
    QToolButton *FlatSpeedButton5 = nullptr;
    QToolButton *FlatSpeedButton6 = nullptr;
    QToolButton *FlatSpeedButton7 = nullptr;
    QToolButton *FlatSpeedButton10 = nullptr;
    QToolButton *FlatSpeedButton8 = nullptr;
    QToolButton *FlatSpeedButton9 = nullptr;
    QToolButton *FlatSpeedButton31 = nullptr;
    QListWidget *TextListBox1 = nullptr;
    QTextEdit *RichEdit2 = nullptr;
    QTextEdit *RichEdit3 = nullptr;
    QTextEdit *RichEdit4 = nullptr;
    QTextEdit *RichEdit5 = nullptr;
    QTextEdit *RichEdit6 = nullptr;
    QTextEdit *RichEdit7 = nullptr;
    QTextEdit *RichEdit8 = nullptr;
    QPlainTextEdit *RichEdit9 = nullptr;
    QPlainTextEdit *RichEdit10 = nullptr;
    QPlainTextEdit *RichEdit11 = nullptr;
    QPlainTextEdit *RichEdit12 = nullptr;
    QPlainTextEdit *RichEdit13 = nullptr;
    QPlainTextEdit *RichEdit14 = nullptr;
    QPlainTextEdit *RichEdit15 = nullptr;
    QPlainTextEdit *RichEdit16 = nullptr;
    QTextEdit *RichEdit17 = nullptr;
    // The same controls by day: Monday..Sunday, and next Monday for the lists.
    std::array<QToolButton *, 8> DayButtons{};
    std::array<QTextEdit *, 7> DayViews{};
    std::array<QPlainTextEdit *, 8> SelectionViews{};
    // Now view: hours ahead and its labels.
    QLabel *Label20 = nullptr;
    QSpinBox *RxSpinEdit10 = nullptr;
    QLabel *Label22 = nullptr;
    // "время оконч. в Отобранных": selection entries get the programme's end time.
    QCheckBox *CheckBox5 = nullptr;
    // Finding a programme of the shown week (Ctrl+F); the results cover the views.
    QLineEdit *SearchEdit = nullptr;
    QListView *SearchResults = nullptr;
    // "Mark this every week": the words in the find field become a favourite.
    QToolButton *FavouriteButton = nullptr;
    // What the favourites marked, with the undo of it, above the views.
    QFrame *FavouritesBar = nullptr;
    QLabel *FavouritesNotice = nullptr;
    QPushButton *FavouritesUndoButton = nullptr;
    QToolButton *FavouritesCloseButton = nullptr;

    void UpdateDayViews();
    void ButtonsDaysClick();
    void TextListBox1Click();
    void LoadChannelWeek();
    void FlatSpeedButton8Click();
    void FlatSpeedButton9Click();
    void FlatSpeedButton10Click();
    void FlatSpeedButton31Click();
    // At start-up: the selections of today's weekday (1 = Monday).
    void PressStartupViews(int dayOfWeek);
    void ClearDayViews();
    void SearchEditChange();
    void SearchResultsActivated();
    // A search started by a key is still under way (it goes on between events).
    bool SearchBusy() const;
    // Opens the channel on the day of the programme, highlighted as a left press would.
    void OpenProgramme(const TProgrammeSearch::THit &hit);
    void SetListingFont(const QFont &font, const QColor &color);
    void FavouriteButtonClick();
    // Shows what the favourites did; the undo button while they can take it back.
    void ShowFavouritesNotice(const QString &text, bool canUndo);
    TSelectionMarking &Marking() const { return *marking_; }
    void RetranslateUi();

signals:
    void FavouriteRequested(const QString &phrase);
    void FavouritesUndoRequested();

private:
    void BuildButtons(QVBoxLayout *left);
    void BuildNowControls(QVBoxLayout *left);
    void BuildViews(const TListingFont &font);
    void FillChannels();
    void ShowSelectionLists();
    // The day buttons' tooltips and descriptions name their dates.
    void ShowDayDates();
    void BuildFavouritesBar(class QVBoxLayout *column);
    void RetranslateFavourites();
    // Marks the Now list's lines that are in the current week's selections.
    void ShowNowMarks(const QDateTime &now);
    // What a screen reader hears for the Now line of the caret.
    void DescribeNowLine();
    void BuildSearch(QVBoxLayout *left);
    void RetranslateSearch();
    void HideSearchResults();
    void ContinueSearch();
    void ShowSearchResults();
    bool eventFilter(QObject *watched, QEvent *event) override;

    TShownWeek &week_;
    TSelectionMarking *marking_ = nullptr;
    QButtonGroup *modeButtons_ = nullptr;
    QButtonGroup *dayButtons_ = nullptr;
    class QGridLayout *viewStack_ = nullptr;   // the views, one on top of the other
    TIncrementalSearch searchRun_;
    TSearchResultsModel *searchModel_ = nullptr;
    QTimer *searchSteps_ = nullptr;   // the next step of a search, after the events waiting
};
