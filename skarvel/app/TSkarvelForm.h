#pragma once

#include "skarvel/app/LazyPanel.h"

#include <QMainWindow>
#include <memory>

class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class TFavourites;
class TFavouritesOutputs;
class TFormStorage;
class TGuideRefresh;
class TLinksMenu;
class TListingFont;
class TNewsPanel;
class TPrintingPanel;
class TReceivingPanel;
class TSettingsPanel;
class TSettingsStore;
class TShownWeek;
class TTransferSession;
class TViewingPanel;

// The main window: the top strip with the clock, the week list and the panel
// buttons, the menu, and the five panels in one stack. Each panel is its own
// class with its controls as members named as in the design; the window owns
// what the panels share and holds every effect of one panel on another in
// WirePanels() and, for the panels built when first reached, their Build
// functions.
class TSkarvelForm : public QMainWindow
{
    Q_OBJECT

public:
    // The application's settings store, which outlives the window.
    explicit TSkarvelForm(TSettingsStore &settings, QWidget *parent = nullptr);
    // A window with a store of its own, as the tests and tools open it.
    explicit TSkarvelForm(QWidget *parent = nullptr);
    ~TSkarvelForm() override;

    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *RxClock1 = nullptr;
    QToolButton *FlatSpeedButton11 = nullptr;
    QToolButton *FlatSpeedButton12 = nullptr;
    QToolButton *FlatSpeedButton13 = nullptr;
    QToolButton *FlatSpeedButton14 = nullptr;
    QToolButton *FlatSpeedButton36 = nullptr;
    QComboBox *FlatComboBox1 = nullptr;
    QFrame *Panel3 = nullptr;
    QStackedWidget *PanelStack = nullptr;
    // The links and help menus; N1, N14 and N6 are its menus.
    TLinksMenu *LinksMenu = nullptr;
    QMenu *N1 = nullptr;
    QMenu *N14 = nullptr;
    QMenu *N6 = nullptr;
    QAction *N5 = nullptr;

    // The viewer is the first screen; the other four are built when first
    // reached, so the start pays only for what it shows.
    TViewingPanel *Panel2 = nullptr;
    TLazyPanel<TReceivingPanel> Panel6{[this] { return BuildReceivingPanel(); }};
    TLazyPanel<TSettingsPanel> Panel4{[this] { return BuildSettingsPanel(); }};
    TLazyPanel<TPrintingPanel> Panel5{[this] { return BuildPrintingPanel(); }};
    TLazyPanel<TNewsPanel> Panel10{[this] { return BuildNewsPanel(); }};
    // The export buttons of the settings panel, made with it: FlatButton2 is
    // shown where the converter's settings are installed; FlatButton3 stays hidden.
    QPushButton *FlatButton2 = nullptr;
    QPushButton *FlatButton3 = nullptr;

    void FormCreate();
    void FormShow();
    void FormClose();
    void N5Click();
    void FlatButton2Click();
    void ShowPanel(QWidget *panel);
    void FlatSpeedButton11Click();
    void FlatSpeedButton12Click();
    void FlatSpeedButton13Click();
    void FlatSpeedButton14Click();
    void FlatSpeedButton36Click();
    void FlatComboBox1Change();
    void LoadWeekView();
    // Fills the channel lists of every panel from the week's "aplp.dat".
    bool ReadChannelIndex(const QString &weekDir);
    // The form storage restores the placement before the window first appears.
    void setVisible(bool visible) override;

    // The application's settings store.
    TSettingsStore &Settings() const { return settings_; }
    // 0 for English, 200 for Russian; the same process-wide value TextOf uses.
    int LanguageOffset() const;
    // Reports an input/output or settings failure; the handler stops after it.
    void ReportError(const QString &text);
    TShownWeek &ShownWeek() const { return *week_; }
    TTransferSession &Transfer() const { return *transfer_; }
    TListingFont &ListingFont() const { return *font_; }
    TFormStorage &FormStorage1() const { return *storage_; }
    TFavourites &Favourites() const { return *favourites_; }
    // The find field's words become a favourite, which marks what it finds.
    void AddFavourite(const QString &phrase);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // A guide file dropped anywhere on the window goes to the receiving panel.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void OpenSettingsStore();
    void FirstRunOrRestore();
    // Once at start, when the program folder cannot be written: what still works.
    void TellReadOnlyFolder();
    void ApplyStartupLanguage();
    bool FillWeekList();
    // The labels of the week list, in its order.
    QStringList WeekLabels() const;
    void LoadSelectionLists(const QString &weekDir);
    // Date and weekday labels of the clock box, in the current language.
    void ShowDateLabels();
    bool SaveListingFont();
    void SaveAtClose();
    void KeepAndClose();
    // Window placement and stored properties in section "fm".
    void RestoreFormStorage();
    void SaveFormStorage();
    void BuildMenu();
    void BuildTopStrip();
    void BuildPanels();
    TSettingsPanel *BuildSettingsPanel();
    TReceivingPanel *BuildReceivingPanel();
    TPrintingPanel *BuildPrintingPanel();
    TNewsPanel *BuildNewsPanel();
    // A panel built after the start joins the stack in the language in force,
    // with its kept values restored.
    void AddLatePanel(QWidget *panel);
    void BuildExportButtons(TSettingsPanel *panel);
    void WirePanels();
    void WireReceivingPanel(TReceivingPanel *panel);
    void WireFavourites();
    void RetranslateUi();
    void UpdateClock();
    void StartGuideRefresh();
    // Refreshes the guide addresses whose turn it is, when nothing else writes the store.
    void RefreshDueGuides();

    TSkarvelForm(std::unique_ptr<TSettingsStore> owned, QWidget *parent);

    std::unique_ptr<TSettingsStore> ownedSettings_;
    TSettingsStore &settings_;
    bool folderReadOnly_ = false;
    // The first start writes the defaults: the proxy fields are not restored.
    bool firstRun_ = false;
    std::unique_ptr<TShownWeek> week_;
    std::unique_ptr<TTransferSession> transfer_;
    std::unique_ptr<TListingFont> font_;
    std::unique_ptr<TFormStorage> storage_;
    std::unique_ptr<TFavouritesOutputs> favouritesOutputs_;
    std::unique_ptr<TFavourites> favourites_;
    // The guide addresses' refresh; gone before the session it uses.
    std::unique_ptr<TGuideRefresh> guides_;
    QTimer *guideTimer_ = nullptr;
    QButtonGroup *panelButtons_ = nullptr;
    QTimer *clockTimer_ = nullptr;
    bool closed_ = false;
    bool formStorageRestored_ = false;
    bool formStorageSaved_ = false;
};
