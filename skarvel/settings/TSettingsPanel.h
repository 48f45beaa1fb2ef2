#pragma once

#include <QWidget>
#include <memory>

class QAbstractButton;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QRadioButton;
class QToolButton;
class QVBoxLayout;
class TAdministrationBox;
class TAlarmSettingsGroup;
class TFavouritesGroup;
class TFormStorage;
class TListingFont;
class TListingsUrlGroup;
class TProxyGroup;
class TSettingsStore;
class TShownWeek;
class TTimeShiftEditor;

// The settings panel (Panel4): the week and channel lists with their
// housekeeping on the left, the option groups in one scrolling column on the right.
class TSettingsPanel : public QWidget
{
    Q_OBJECT

public:
    // store: the application's settings, which outlive the panel.
    TSettingsPanel(TShownWeek &week, TListingFont &font, TFormStorage &storage,
                   TSettingsStore &store, QWidget *parent = nullptr);

    QListWidget *ListBox1 = nullptr;
    QListWidget *ListBox2 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QToolButton *FlatSpeedButton24 = nullptr;
    QToolButton *FlatSpeedButton28 = nullptr;
    // The listing font's colour, beside the font chooser.
    QToolButton *ColorButton = nullptr;
    TAdministrationBox *AdministrationBox = nullptr;
    TTimeShiftEditor *TimeShiftEditor = nullptr;
    TProxyGroup *ProxyGroup = nullptr;
    TListingsUrlGroup *ListingsUrlGroup = nullptr;
    TAlarmSettingsGroup *AlarmSettings = nullptr;
    TFavouritesGroup *FavouritesGroup = nullptr;
    // Holds the window's export buttons in the page; shown while one of them is.
    QGroupBox *ExportGroup = nullptr;

    void RadioButton1Click();
    void FlatSpeedButton24Click();
    // The status line under the panel: what a step did that shows nothing by itself.
    QLabel *StatusLabel = nullptr;
    void ShowDone(const QString &text);
    void FlatSpeedButton28Click();
    void ColorButtonClick();
    // The panel is entered: the week list is read afresh.
    void Enter();
    // Start-up: the stored language is ticked without switching yet.
    void ShowLanguage(bool russian);
    bool SaveLanguage();
    // Language and proxy values to the store; false (after a message) when a write failed.
    bool SaveSettings();
    bool InTimeShiftMode() const;
    void RetranslateUi();
    // Puts an export button of the window into ExportGroup, in the page's Tab order.
    void AddExportButton(QAbstractButton *button);

signals:
    // A language was chosen (the process-wide language is set already).
    void LanguageChosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The constructor's steps, in the order the page reads.
    void BuildStatusLine(QVBoxLayout *outer);
    void BuildListsColumn(QHBoxLayout *row);
    void BuildOptionsColumn(QHBoxLayout *row, TFormStorage &storage);
    void BuildLanguageGroup(QWidget *groups, QVBoxLayout *column);
    void BuildFontRow(QWidget *groups, QVBoxLayout *column);
    void BuildServerGroups(QWidget *groups, QVBoxLayout *column);
    void FillChannels();

    TShownWeek &week_;
    TListingFont &font_;
    TSettingsStore &store_;
};
