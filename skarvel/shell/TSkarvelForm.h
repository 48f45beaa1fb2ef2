#pragma once

#include "skarvel/listings/WeekStore.h"

#include <QColor>
#include <QFont>
#include <QMainWindow>
#include <array>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTextEdit;
class QTimer;
class QToolButton;
class QVBoxLayout;
class TSettingsStore;
class TSelectionStore;

// The main window. Every control is a member named as in the design, with the
// same objectName, so code, tests and people address it the same way. Each
// subsystem builds and wires its own controls in its own folder.
class TSkarvelForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TSkarvelForm(QWidget *parent = nullptr);
    ~TSkarvelForm() override;

    // ---- shell: top strip, panels, menu (skarvel/shell) ----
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
    QWidget *Panel2 = nullptr;
    QWidget *Panel6 = nullptr;
    QWidget *Panel4 = nullptr;
    QWidget *Panel5 = nullptr;
    QWidget *Panel10 = nullptr;
    QMenu *N1 = nullptr;
    QMenu *N14 = nullptr;
    QMenu *N6 = nullptr;
    QAction *N5 = nullptr;

    void FormCreate();
    void FormShow();
    void FormClose();
    void N5Click();
    void ShowPanel(QWidget *panel);
    void FlatSpeedButton11Click();
    void FlatSpeedButton12Click();
    void FlatSpeedButton13Click();
    void FlatSpeedButton14Click();
    void FlatSpeedButton36Click();
    // The form storage restores the placement before the window first appears.
    void setVisible(bool visible) override;

    TSettingsStore *Settings() const { return settings_.get(); }
    // 0 for English, 200 for Russian; the same process-wide value TextOf uses.
    int LanguageOffset() const;
    // Reports an input/output or settings failure; the handler stops after it.
    void ReportError(const QString &text);
    // Adds a control's property to the values kept in section "fm" of the
    // settings (restored when the window is shown, saved when it closes).
    void StoreProperty(QWidget *control, const char *property);

    // ---- viewing panel: day view (skarvel/listings) ----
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

    void UpdateDayViews();
    void ButtonsDaysClick();
    void TextListBox1Click();
    void LoadChannelWeek();
    void FlatComboBox1Change();
    void LoadWeekView();
    void FlatSpeedButton8Click();
    void FlatSpeedButton9Click();
    void FlatSpeedButton10Click();
    void FlatSpeedButton31Click();
    // The directory of the week the viewer has loaded.
    QString CurrentWeekDirectory() const;
    // Fills the channel lists of every panel from the week's "aplp.dat".
    bool ReadChannelIndex(const QString &weekDir);

    // Now view (skarvel/listings/NowPanel.cpp): hours ahead and its labels.
    QLabel *Label20 = nullptr;
    class QSpinBox *RxSpinEdit10 = nullptr;
    QLabel *Label22 = nullptr;

    // ---- selected programmes (skarvel/selection) ----
    TSelectionStore *Selections() const { return selections_.get(); }
    void LoadSelectionLists(const QString &weekDir);
    // "время оконч. в Отобранных": entries get the programme's end time.
    QCheckBox *CheckBox5 = nullptr;
    // Left press in a day view: highlight the programme entry of the caret's line.
    void HighlightProgramme(int day);
    // Another press in a day view: add the view's current highlight.
    void AddHighlightedProgramme(int day);
    void AddSelectedProgramme(int day, const QString &highlight, int firstLine, const QString &channelName);
    void RemoveSelectedLine(int day, int line);
    // Shows the day's list again after a change, keeping the scroll position.
    void ShowSelectionList(int day);

    // ---- settings panel (skarvel/shell, listings administration) ----
    QListWidget *ListBox1 = nullptr;
    QListWidget *ListBox2 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    QLineEdit *Edit4 = nullptr;
    QToolButton *FlatSpeedButton24 = nullptr;
    QToolButton *FlatSpeedButton28 = nullptr;
    // The font chooser's font and colour: the font of the sixteen listing views.
    QFont FontDialog1Font;
    QColor FontDialog1Color;

    void RadioButton1Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void RestoreProxyFields();
    // Language and proxy values to the store; false (after a message) when a write failed.
    bool SaveSettings();
    bool SaveListingFont();
    void FlatSpeedButton24Click();
    void FlatSpeedButton28Click();
    // time shift and administration (listings/TimeShiftPanel.cpp, AdministrationPanel.cpp);
    // elaborated names keep this block free of extra forward declarations
    QToolButton *FlatSpeedButton22 = nullptr;
    QFrame *Panel9 = nullptr;
    QLabel *Label15 = nullptr;
    QLabel *Label16 = nullptr;
    QLabel *Label17 = nullptr;
    class QSpinBox *RxSpinEdit7 = nullptr;
    class QSpinBox *RxSpinEdit8 = nullptr;
    QToolButton *FlatSpeedButton34 = nullptr;
    QToolButton *FlatSpeedButton33 = nullptr;
    class QGroupBox *GroupBox3 = nullptr;
    QToolButton *FlatSpeedButton29 = nullptr;
    QToolButton *FlatSpeedButton30 = nullptr;
    QToolButton *FlatSpeedButton23 = nullptr;
    void FlatSpeedButton22Click();
    void FlatSpeedButton33Click();
    void FlatSpeedButton34Click();
    void ListBox1Click();
    void FlatSpeedButton29Click();
    void FlatSpeedButton30Click();
    void DeleteWeek(const QString &label);
    void DeleteChannel(const QString &name);
    // Moves the current item of ListBox1 to the item under the drop point
    // (below the last item: to the end).
    void MoveChannel(int from, const QPoint &dropPoint);
    // ListBox1 chooses channels for the time-shift editor instead of sorting them.
    bool InTimeShiftMode() const { return timeShiftMode_; }
private:
    bool timeShiftMode_ = false;
public:

    // alarm settings (skarvel/shell/AlarmSettingsPanel.cpp)
    QToolButton *FlatSpeedButton32 = nullptr;
    QToolButton *FlatSpeedButton44 = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QLabel *Label18 = nullptr;
    QSpinBox *RxSpinEdit9 = nullptr;
    QLabel *Label19 = nullptr;
    QCheckBox *FlatCheckBox9 = nullptr;
    QLineEdit *FilenameEdit2 = nullptr;
    QLabel *Label23 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QCheckBox *FlatCheckBox10 = nullptr;
    QLineEdit *FilenameEdit1 = nullptr;
    QCheckBox *FlatCheckBox11 = nullptr;
    QCheckBox *FlatCheckBox12 = nullptr;
    QCheckBox *FlatCheckBox13 = nullptr;
    QToolButton *FlatSpeedButton35 = nullptr;

    void FlatSpeedButton44Click();
    void FlatSpeedButton35Click();
    void FlatCheckBox12Click();
    void FlatCheckBox13Click();
    void FlatSpeedButton32Click();
    // Rewrites the autostart entry while FlatCheckBox12 is checked, so it
    // follows the program directory; called once the stored states are restored.
    void RefreshAutostart();
    // end of alarm settings

    // ---- receiving panel (skarvel/download) ----
    QToolButton *FlatSpeedButton19 = nullptr;
    QToolButton *FlatSpeedButton20 = nullptr;
    QToolButton *FlatSpeedButton27 = nullptr;
    QPlainTextEdit *FlatMemo1 = nullptr;
    QListWidget *CheckListBox2 = nullptr;
    QLabel *Panel7 = nullptr;
    QLabel *Panel11 = nullptr;   // on the news panel, at its foot
    QFrame *Panel12 = nullptr;
    QLabel *Label25 = nullptr;
    class QSpinBox *RxSpinEdit11 = nullptr;
    class QLineEdit *ListingsUrlEdit = nullptr;
    // The session of the operation in progress; null between operations.
    class THttpSession *HttpSession = nullptr;
    // Set by the abort button; the update check and the download test it between requests.
    bool AbortRequested = false;
    // The server week path of the last update check ("05012004/").
    QString ServerWeekPath;

    void FlatSpeedButton19Click();
    void FlatSpeedButton20Click();
    void FlatSpeedButton27Click();
    // Opens the one session of the window; false with an error while another
    // operation holds it or when the proxy port is not a whole number.
    bool OpenSession(QString *error);
    void CloseSession();
    struct TProxyParameters ProxyParameters() const;
    // The listings directory address (ends in "/"), from the settings field.
    QString ListingsBaseUrl(QString *error) const;
    // The checked listings address with the session opened, or empty with an error.
    QString OpenListingsSession(QString *error);
    // Part of the settings-save button: stores the listings server address.
    void SaveListingsUrl();
    // Captions of the receiving panel's buttons in the current language.
    void NMHTTP1HostResolved();
    void NMHTTP1Connect();
    void NMHTTP1PacketSent();
    void NMHTTP1PacketRecvd();
    void NMHTTP1Success();
    void NMHTTP1Failure();
    void NMHTTP1Disconnect();
    void NMHTTP1ConnectionFailed();
    bool NMHTTP1InvalidHost(QString *host);
    void ShowTransferState(const QString &text, bool bothPanels = true);
    void ShowReceivingMessage(const QString &text);
    void ReportTransferFailure(const QByteArray &header, const QByteArray &body, const QString &reason = QString());
    void EnableDownloadControls(bool enabled);

    // ---- printing panel (skarvel/print) ----
    QToolButton *FlatSpeedButton15 = nullptr;
    QToolButton *FlatSpeedButton16 = nullptr;
    QListWidget *CheckListBox1 = nullptr;
    QToolButton *FlatSpeedButton17 = nullptr;
    QToolButton *FlatSpeedButton18 = nullptr;
    QCheckBox *FlatCheckBox8 = nullptr;
    QWidget *Panel8 = nullptr;
    QCheckBox *FlatCheckBox1 = nullptr;
    QCheckBox *FlatCheckBox2 = nullptr;
    QCheckBox *FlatCheckBox3 = nullptr;
    QCheckBox *FlatCheckBox4 = nullptr;
    QCheckBox *FlatCheckBox5 = nullptr;
    QCheckBox *FlatCheckBox6 = nullptr;
    QCheckBox *FlatCheckBox7 = nullptr;
    QLabel *Label8 = nullptr;
    class QSpinBox *RxSpinEdit1 = nullptr;
    QLabel *Label14 = nullptr;
    class QSpinBox *RxSpinEdit6 = nullptr;
    QLabel *Label13 = nullptr;
    QLabel *Label9 = nullptr;
    class QSpinBox *RxSpinEdit2 = nullptr;
    QLabel *Label10 = nullptr;
    class QSpinBox *RxSpinEdit3 = nullptr;
    QLabel *Label11 = nullptr;
    class QSpinBox *RxSpinEdit4 = nullptr;
    QLabel *Label12 = nullptr;
    class QSpinBox *RxSpinEdit5 = nullptr;
    QPushButton *FlatButton1 = nullptr;
    // FlatCheckBox1..FlatCheckBox7, Monday..Sunday.
    std::array<QCheckBox *, 7> WeekdayBoxes{};

    void FlatSpeedButton15Click();
    void FlatSpeedButton16Click();
    void FlatCheckBox8Click();
    void FlatButton1Click();
    // The report text of the chosen printout; false after an error was reported.
    bool BuildPrintout(QStringList *text);
    QStringList BuildSelectedPrintout() const;
    bool BuildWeekPrintout(QStringList *text);

    // ---- news panel (skarvel/news) ----
    QWidget *RxRichEdit2 = nullptr;
    QWidget *Panel13 = nullptr;

    // ---- export (skarvel/export) ----
    QPushButton *FlatButton2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Start-up steps provided by their own subsystems; each is one named place.
    void OpenSettingsStore();
    void FirstRunOrRestore();
    void BuildLinksMenu();
    void ApplyListingFont();
    void ApplyStartupLanguage();
    void ApplyLanguage();
    void FillWeekList();
    void PressStartupViews();
    // Date and weekday labels of the clock box, in the current language.
    void ShowDateLabels();
    bool SaveLanguage();
    bool SaveProxyValues();
    // Window placement and stored properties in section "fm".
    void RestoreFormStorage();
    void SaveFormStorage();

    void BuildTopStrip();
    void BuildMenu();
    void BuildViewingPanel();
    void BuildReceivingPanel();
    void BuildSettingsPanel();
    void BuildPrintingPanel();
    void BuildNewsPanel();
    // Pieces of the panels that other subsystems own, each in its own file.
    void BuildNowControls(QVBoxLayout *leftColumn);   // listings/NowPanel.cpp
    void WireSelectionMarking();                      // selection/SelectionMarking.cpp
    QWidget *BuildTimeShiftEditor(QWidget *panel);    // listings/TimeShiftPanel.cpp
    QWidget *BuildAdministration(QWidget *panel);     // listings/AdministrationPanel.cpp
    QWidget *BuildProxyGroup(QWidget *panel);         // shell/SettingsSteps.cpp
    QWidget *BuildListingsUrlGroup(QWidget *panel);   // download/ReceivingPanel.cpp
    QWidget *BuildAlarmSettings(QWidget *panel);      // shell/AlarmSettingsPanel.cpp
    void SaveAtClose();                               // shell/SettingsSteps.cpp
    void UpdateClock();

    std::unique_ptr<TSettingsStore> settings_;
    std::unique_ptr<TSelectionStore> selections_;
    QButtonGroup *panelButtons_ = nullptr;
    QButtonGroup *modeButtons_ = nullptr;
    QButtonGroup *dayButtons_ = nullptr;
    QTimer *clockTimer_ = nullptr;
    QList<WeekStore::TChannelIndexEntry> channels_;
    QList<QPair<QWidget *, QByteArray>> storedProperties_;
    int languageOffset_ = 0;
    bool closed_ = false;
    bool formStorageRestored_ = false;
    bool formStorageSaved_ = false;
    // What the secret store holds as the proxy password (empty: nothing), when
    // known, so an unchanged password is not written again.
    QString storedProxyPassword_;
    bool proxyPasswordKnown_ = false;
    // The user is told once per run that no secret store answers.
    bool proxyNoStoreReported_ = false;
    QString ReadProxyPassword();
    void KeepProxyPassword(const QString &password);
    void ForgetProxyPassword();
    void ReportNoSecretStore(const QString &why);
};
