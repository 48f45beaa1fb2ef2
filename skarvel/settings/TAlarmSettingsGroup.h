#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class TFormStorage;
class TSettingsStore;

// The alarm settings of the settings panel (section "dromlet", read by the
// alarm program), the autostart entry and the desktop launcher.
class TAlarmSettingsGroup : public QWidget
{
    Q_OBJECT

public:
    // store: the window's settings, null once the window has closed.
    TAlarmSettingsGroup(TSettingsStore &store, TFormStorage &storage,
                        QWidget *parent = nullptr);

    QToolButton *FlatSpeedButton32 = nullptr;
    QToolButton *FlatSpeedButton44 = nullptr;
    QGroupBox *GroupBox4 = nullptr;
    QLabel *Label18 = nullptr;
    QSpinBox *RxSpinEdit9 = nullptr;
    QLabel *Label19 = nullptr;
    QCheckBox *FlatCheckBox9 = nullptr;
    QLineEdit *FilenameEdit2 = nullptr;
    QToolButton *FilenameEdit2Browse = nullptr;
    QLabel *Label23 = nullptr;
    QLineEdit *Edit5 = nullptr;
    QCheckBox *FlatCheckBox10 = nullptr;
    QLineEdit *FilenameEdit1 = nullptr;
    QToolButton *FilenameEdit1Browse = nullptr;
    QCheckBox *FlatCheckBox11 = nullptr;
    QCheckBox *FlatCheckBox12 = nullptr;
    // Shown when the autostart entry would go where no desktop reads it (the demo's own settings).
    QLabel *AutostartNote = nullptr;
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
    // The same from the kept box states, for a start that has not built the group.
    static void RefreshAutostart(const TSettingsStore &store);
    void RetranslateUi();

signals:
    // A step done that shows nothing by itself, for the panel's status line.
    void Done(const QString &text);

private:
    // The constructor's steps, row by row of the group.
    void BuildLeadRow(QGridLayout *grid);
    void BuildLaunchAndSound(QGridLayout *grid);
    void BuildStartupBoxes(QGridLayout *grid, TFormStorage &storage);
    TSettingsStore &store_;
};
