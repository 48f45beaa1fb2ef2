#pragma once

#include "skarvel/download/TListingsTransfer.h"
#include "skarvel/widgets/Controls.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QSpinBox;
class QListWidget;
class QMimeData;
class QPlainTextEdit;
class QToolButton;
class QTreeWidget;
class TCoalescedText;
class TGuideRefresh;
struct TGuideAddress;
class TSettingsStore;
class TTransferSession;
class TXmltvImportTask;

// The receiving panel (Panel6): the update check and the download of the
// marked channels, with their messages and the session's status panel.
class TReceivingPanel : public QWidget, private TTransferOutputs
{
    Q_OBJECT

public:
    // store: the window's settings, null once the window has closed.
    TReceivingPanel(TTransferSession &transfer, TSettingsStore &store,
                    QWidget *parent = nullptr);
    ~TReceivingPanel() override;

    QToolButton *FlatSpeedButton19 = nullptr;
    QToolButton *FlatSpeedButton20 = nullptr;
    QToolButton *FlatSpeedButton27 = nullptr;
    QPlainTextEdit *FlatMemo1 = nullptr;
    QListWidget *CheckListBox2 = nullptr;
    // Marks or clears every channel of the list at once.
    QCheckBox *CheckBoxMarkAll = nullptr;
    TStatusPanel *Panel7 = nullptr;
    QFrame *Panel12 = nullptr;
    // Opening an XMLTV guide, in the framed area beside the channel list.
    QToolButton *OpenGuideButton = nullptr;
    QLabel *GuideZoneLabel = nullptr;
    QComboBox *GuideZoneBox = nullptr;
    QLabel *GuideDayStartLabel = nullptr;
    QSpinBox *GuideDayStartBox = nullptr;
    QProgressBar *GuideProgress = nullptr;
    QToolButton *GuideCancelButton = nullptr;

    // Guide addresses refreshed on their own, under the channel list.
    QTreeWidget *GuideList = nullptr;
    QToolButton *AddGuideButton = nullptr;
    QToolButton *EditGuideButton = nullptr;
    QToolButton *RemoveGuideButton = nullptr;
    QToolButton *RefreshGuidesButton = nullptr;

    void FlatSpeedButton19Click();
    void FlatSpeedButton20Click();
    void FlatSpeedButton27Click();
    void OpenGuideButtonClick();
    void GuideCancelButtonClick();
    // Opens the guide file into the week store without holding up the window;
    // false when a transfer or another guide is under way.
    bool OpenGuide(const QString &path);
    bool GuideRunning() const;
    // The window's refresh of the guide addresses; the rows follow it.
    void SetGuideRefresh(TGuideRefresh *refresh);
    void AddGuideButtonClick();
    void EditGuideButtonClick();
    void RemoveGuideButtonClick();
    void RefreshGuidesButtonClick();
    // Adds the address to the list; false, said in a box, when it is refused.
    bool AddGuideAddress(const TGuideAddress &address);
    // Reads the rows again from the settings file.
    void ShowGuideAddresses();
    // A download or a guide being opened writes the store now.
    bool StoreBusy() const { return transferring_ || GuideRunning(); }
    // A guide file dropped anywhere on the window opens as well: the one
    // local .xml, .xml.gz or .xmltv file a drag carries (empty if none),
    // whether the panel takes it now, and opening it.
    static QString GuideFileOf(const QMimeData *mime);
    bool TakesGuideDrop(const QMimeData *mime) const;
    bool DropGuide(const QMimeData *mime);
    // The panel is entered: the button in force is shown, the download after a
    // check that listed channels, the update check otherwise.
    void Enter();
    // Where the listings server address is typed (the settings panel).
    void SetListingsAddressSource(std::function<QString()> source) { listingsAddress_ = std::move(source); }
    const TListingsTransfer &Listings() const { return listings_; }
    void RetranslateUi();

signals:
    // A transfer starts (true) or has ended (false): the panel buttons follow.
    void TransferRunning(bool running);
    // A new week was received; it is registered next.
    void WeekReceived(const QString &label);
    // The download has ended without an error: the newest week is shown.
    void ChannelsReceived();

private:
    int ChosenGuideRow(QList<TGuideAddress> *list);
    QString ChooseWeek(const QStringList &labels) override;
    bool Ask(const QString &question) override;
    void Tell(const QString &text) override;
    void ReportError(const QString &text) override;
    void ShowProgress(const QString &text) override;
    void ClearOffers() override;
    void ListOffers(const QList<TListingsUpdater::TOffer> &offers) override;
    void NewWeekReceived(const QString &label) override;
    void EnableDownloadControls(bool enabled);
    void BuildGuideAddressControls(QWidget *area);
    void RetranslateGuideAddressControls();
    void GuideRefreshStarted();
    void GuideRefreshFinished();
    void UpdateGuideButtons();
    bool SaveGuideAddresses(const QList<TGuideAddress> &addresses);
    void BuildGuideControls();
    void RetranslateGuideControls();
    void LoadGuideOptions();
    void GuideFinished();
    // Of the three stacked buttons only this one is visible (none for null).
    void ShowOnly(QToolButton *button);
    void BeginStep(QToolButton *own);
    void EndStep(QToolButton *inForce);
    void UpdateMarkAll();

    TTransferSession &transfer_;
    TSettingsStore &store_;
    TListingsTransfer listings_;
    std::function<QString()> listingsAddress_;
    TXmltvImportTask *guide_ = nullptr;
    TGuideRefresh *guides_ = nullptr;
    // The refresh under way was started by the refresh button: it ends with a message.
    bool userRefresh_ = false;
    bool refreshCheckWasEnabled_ = true;   // FlatSpeedButton19 and 20 before the refresh
    bool refreshDownloadWasEnabled_ = true;
    // The message area, updated a few times a second while a step runs.
    TCoalescedText *messages_ = nullptr;
    bool checkWasEnabled_ = false;      // FlatSpeedButton19 and 20 before the guide
    bool downloadWasEnabled_ = false;
    bool transferring_ = false;
    bool stepRunning_ = false;
    // A check has listed channels that wait for the download.
    bool downloadReady_ = false;
};
