#pragma once

#include <QWidget>
#include <memory>

class QGroupBox;
class QListWidget;
class QToolButton;
class TSettingsStore;
class TShownWeek;

// Week and channel housekeeping on the settings panel: deleting a week,
// deleting a channel of the shown week, sorting the channel list by drag and drop.
class TAdministrationBox : public QWidget
{
    Q_OBJECT

public:
    // weeks, channels: the settings panel's ListBox2 and ListBox1, placed in
    // this box beside its buttons. store: null once the window has closed.
    TAdministrationBox(TShownWeek &week, TSettingsStore &store, QListWidget *weeks,
                       QListWidget *channels, QWidget *parent = nullptr);

    QGroupBox *GroupBox3 = nullptr;
    QToolButton *FlatSpeedButton29 = nullptr;
    QToolButton *FlatSpeedButton30 = nullptr;
    QToolButton *FlatSpeedButton23 = nullptr;

    void FlatSpeedButton29Click();
    void FlatSpeedButton30Click();
    void DeleteWeek(const QString &label);
    void DeleteChannel(const QString &name);
    // Moves the current item of ListBox1 to the item under the drop point
    // (below the last item: to the end).
    void MoveChannel(int from, const QPoint &dropPoint);
    // While the time-shift editor is open the channel list is not sorted and
    // channels are not deleted.
    void SetTimeShiftMode(bool on);
    bool InTimeShiftMode() const { return timeShiftMode_; }
    void RetranslateUi();

signals:
    // A week was deleted: the week list drops it.
    void WeekDeleted(const QString &label);

private:
    TShownWeek &week_;
    TSettingsStore &store_;
    QListWidget *ListBox2;
    QListWidget *ListBox1;
    bool timeShiftMode_ = false;
};
