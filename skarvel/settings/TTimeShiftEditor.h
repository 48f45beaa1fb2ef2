#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QListWidget;
class QSpinBox;
class QToolButton;

// The time-shift editor of the settings panel. While it is open the channel
// list chooses the channel whose correction the two boxes show and save,
// instead of being sorted.
class TTimeShiftEditor : public QWidget
{
    Q_OBJECT

public:
    // channels: the settings panel's channel list (ListBox1).
    TTimeShiftEditor(QListWidget *channels, QWidget *parent = nullptr);

    QToolButton *FlatSpeedButton22 = nullptr;
    QFrame *Panel9 = nullptr;
    QLabel *Label15 = nullptr;
    QLabel *Label16 = nullptr;
    QLabel *Label17 = nullptr;
    QSpinBox *RxSpinEdit7 = nullptr;
    QSpinBox *RxSpinEdit8 = nullptr;
    QToolButton *FlatSpeedButton34 = nullptr;
    QToolButton *FlatSpeedButton33 = nullptr;

    void FlatSpeedButton22Click();
    void FlatSpeedButton33Click();
    void FlatSpeedButton34Click();
    void ListBox1Click();
    bool InTimeShiftMode() const { return timeShiftMode_; }
    void RetranslateUi();

signals:
    // The editor opened (true) or closed: channels cannot be deleted meanwhile.
    void TimeShiftModeChanged(bool on);

private:
    QListWidget *ListBox1;
    bool timeShiftMode_ = false;
};
