#pragma once

#include "skarvel/news/TNewsPageView.h"
#include "skarvel/news/TNewsWorkflow.h"
#include "skarvel/widgets/Controls.h"

#include <QHash>
#include <QSize>
#include <QWidget>
#include <memory>

class QButtonGroup;
class QComboBox;
class QLabel;
class QToolButton;
class QUrl;
class TListingFont;
class TNewsCache;
class TNewsTextArea;
class TNewsTransfer;
class TSettingsStore;
class TTransferSession;

// The news panel (Panel10): the mode switch, the source buttons, the text
// area and the page area. A source button runs RunNewsSource with its row of
// the source table, on the window's one transfer session.
class TNewsPanel : public QWidget, private TNewsOutputs
{
    Q_OBJECT

public:
    TNewsPanel(TTransferSession &transfer, TListingFont &font, TSettingsStore &store,
               QWidget *parent = nullptr);
    ~TNewsPanel() override;

    QToolButton *FlatSpeedButton49 = nullptr;
    QToolButton *FlatSpeedButton37 = nullptr;
    QToolButton *FlatSpeedButton38 = nullptr;
    QLabel *Label24 = nullptr;
    QToolButton *FlatSpeedButton39 = nullptr;
    QToolButton *FlatSpeedButton40 = nullptr;
    QToolButton *FlatSpeedButton48 = nullptr;
    QLabel *Label21 = nullptr;
    // The news-feed sources; every source button is made from its row of the source table.
    QToolButton *FlatSpeedButton43 = nullptr;
    QToolButton *FlatSpeedButton47 = nullptr;
    QToolButton *FlatSpeedButton51 = nullptr;
    QToolButton *FlatSpeedButton26 = nullptr;
    QToolButton *FlatSpeedButton25 = nullptr;
    QToolButton *FlatSpeedButton52 = nullptr;
    QToolButton *FlatSpeedButton53 = nullptr;
    QComboBox *FlatComboBox2 = nullptr;
    QToolButton *FlatSpeedButton54 = nullptr;
    QToolButton *FlatSpeedButton41 = nullptr;
    QLabel *Label26 = nullptr;
    QToolButton *FlatSpeedButton46 = nullptr;
    QToolButton *FlatSpeedButton42 = nullptr;
    QToolButton *FlatSpeedButton50 = nullptr;
    QToolButton *FlatSpeedButton45 = nullptr;
    TStatusPanel *Panel11 = nullptr;
    // Stops the running fetch, as the receiving panel's FlatSpeedButton27 does
    // its transfers; shown only while a fetch of this panel runs.
    QToolButton *FetchStopButton = nullptr;
    TNewsTextArea *RxRichEdit2 = nullptr;
    // The page area; its browser is made when a page source first shows a page.
    TNewsPageView *Panel13 = nullptr;

    // View and download mode: exactly one of FlatSpeedButton37 and 38 is down.
    QButtonGroup *ModeGroup = nullptr;
    // The source buttons: at most one is down, and FlatSpeedButton41 releases them.
    QButtonGroup *SourceGroup = nullptr;

    bool DownloadMode() const;

    // The panel's part of entering it: both areas take the panel's size less
    // the margins, the page area is hidden; the text stays as it was.
    void Enter();

    void RunNewsSource(const TNewsSource &source);
    void FlatSpeedButton39Click();
    void FlatSpeedButton40Click();
    void FlatSpeedButton48Click();
    void FlatSpeedButton41Click();
    void FetchStopButtonClick();
    void RxRichEdit2URLClick(const QUrl &url);

    void SetListingFont(const QFont &font, const QColor &color);
    void RetranslateUi();

signals:
    // A page source wants the page area to show this address.
    void PageRequested(const QString &address);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // A button for each row of the source table, at its place, in the table's order.
    void AddSourceButtons();
    void PlaceAreas();
    void RunSourceOf(QToolButton *button);

    void ShowTextArea() override;
    void ShowPageArea() override;
    void SetLines(const QStringList &lines) override;
    void ShowPage(const QString &address) override;
    void ShowSavedPage(const QString &page, const QString &address) override;
    void ShowMessage(const QString &text) override;
    void ShowStatus(const QString &text) override;
    void ReleaseSourceGroup() override;

    TSettingsStore &store_;
    std::unique_ptr<TNewsTransfer> session_;
    std::unique_ptr<TNewsCache> cache_;
    bool runInProgress_ = false;
    // Width and height the areas leave of the panel: 250 x 40 until the panel
    // is first entered, then 213 x 13.
    QSize areaMargin_{250, 40};
    QToolButton *running_ = nullptr;
    QHash<QToolButton *, const TNewsSource *> sourceOf_;
    QHash<QString, QToolButton *> buttonOf_;
};
