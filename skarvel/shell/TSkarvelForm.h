#pragma once

#include "skarvel/listings/WeekStore.h"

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

    TSettingsStore *Settings() const { return settings_.get(); }
    // 0 for English, 200 for Russian.
    int LanguageOffset() const { return languageOffset_; }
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
    // The week directory of the week list's current text.
    QString CurrentWeekDirectory() const;
    // Fills the channel lists of every panel from the week's "aplp.dat".
    bool ReadChannelIndex(const QString &weekDir);

    // ---- selected programmes (skarvel/selection) ----
    TSelectionStore *Selections() const { return selections_.get(); }
    void LoadSelectionLists(const QString &weekDir);

    // ---- settings panel (skarvel/shell, listings administration) ----
    QListWidget *ListBox1 = nullptr;
    QListWidget *ListBox2 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;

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

    // ---- printing panel (skarvel/print) ----
    QListWidget *CheckListBox1 = nullptr;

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
};
