/*
 * Lays out the week list with its delete button and the channel list with its buttons, and runs
 * the housekeeping behind them. Week deletion asks first, lets Administration::DeleteWeek edit the
 * list of labels, refills ListBox2 from it and emits WeekDeleted. Channel deletion asks, lets
 * Administration::DeleteChannel change the week's files and only then removes the channel from the
 * shown week. A TChannelDrop filter on the channel list's viewport takes over drag and drop and
 * calls MoveChannel, which reorders the items itself. Time-shift mode, set from outside, stops
 * both channel deletion and drag sorting.
 */
#include "skarvel/settings/TAdministrationBox.h"

#include "common/Messages.h"
#include "common/TSettingsStore.h"
#include "skarvel/store/Administration.h"
#include "skarvel/store/TShownWeek.h"
#include "skarvel/widgets/Controls.h"
#include "skarvel/widgets/TDialogs.h"
#include "common/TTextTable.h"

#include <QDropEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Flat push buttons that stretch across the box's width and keep a fixed height.
QToolButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = MakeFlatButton(parent, QLatin1String(name), caption, TFlatKind::Push);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

// Sorting the settings channel list by drag and drop: only the list's own
// items are taken, and the drop puts the dragged item at the index of the item
// under the drop point.
class TChannelDrop : public QObject
{
public:
    TChannelDrop(TAdministrationBox *box, QListWidget *channels) : QObject(box), box_(box), channels_(channels) {}

    // Handles every drag and drop event on the channel list's viewport and returns true, so the
    // list's own InternalMove handling never sees them; other events pass on.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so both cases share this cast.
            auto *e = static_cast<QDragMoveEvent *>(event);
            if (accepts(e)) {
                e->setDropAction(Qt::MoveAction);
                e->accept();
            } else {
                e->ignore();
            }
            // Returning true even when ignoring keeps the list from accepting the drag itself.
            return true;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(event);
            if (!accepts(e)) {
                e->ignore();
                return true;
            }
            // The dragged item is taken to be the list's current row; MoveChannel checks that row
            // against the count.
            box_->MoveChannel(channels_->currentRow(), e->position().toPoint());
            // The move is done here; a move action would make the list remove
            // the dragged item once more.
            e->setDropAction(Qt::IgnoreAction);
            e->accept();
            return true;
        }
        default:
            return false;
        }
    }

private:
    // Checked on every enter, move and drop, so a change of time-shift mode during a drag takes
    // effect at once; drags coming from any other widget are refused.
    bool accepts(const QDropEvent *e) const { return !box_->InTimeShiftMode() && e->source() == channels_; }

    TAdministrationBox *box_;
    QListWidget *channels_;
};

} // namespace

TAdministrationBox::TAdministrationBox(TShownWeek &week, TSettingsStore &store,
                                       QListWidget *weeks, QListWidget *channels, QWidget *parent)
    : QWidget(parent), week_(week), store_(store), ListBox2(weeks), ListBox1(channels)
{
    setObjectName(QStringLiteral("Administration"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    GroupBox3 = new QGroupBox(QStringLiteral("Недели"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    // The week list and its delete button form one group; the channel list
    // follows with its own buttons under it.
    auto *weekBox = new QVBoxLayout(GroupBox3);
    weekBox->setContentsMargins(4, 2, 4, 2);
    weekBox->addWidget(ListBox2);
    FlatSpeedButton29 = makeButton(GroupBox3, "FlatSpeedButton29", QStringLiteral("Удалить"));
    weekBox->addWidget(FlatSpeedButton29);
    column->addWidget(GroupBox3);
    // The channel list gets the stretch, so extra height goes to it.
    column->addWidget(ListBox1, 1);

    FlatSpeedButton30 = makeButton(this, "FlatSpeedButton30", QStringLiteral("Удалить канал"));
    column->addWidget(FlatSpeedButton30);
    FlatSpeedButton23 = makeButton(this, "FlatSpeedButton23", QStringLiteral("Сортировка каналов"));
    // Stays disabled; the channel list is sorted by dragging in ListBox1.
    FlatSpeedButton23->setEnabled(false);
    column->addWidget(FlatSpeedButton23);

    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setDragEnabled(true);
    ListBox1->setDragDropMode(QAbstractItemView::InternalMove);
    ListBox1->setDefaultDropAction(Qt::MoveAction);
    // The filter sits on the viewport because the list's drag events arrive there; it is parented
    // to this box and lives as long as the box.
    ListBox1->viewport()->installEventFilter(new TChannelDrop(this, ListBox1));

    connect(FlatSpeedButton29, &QToolButton::clicked, this, &TAdministrationBox::FlatSpeedButton29Click);
    connect(FlatSpeedButton30, &QToolButton::clicked, this, &TAdministrationBox::FlatSpeedButton30Click);
}

void TAdministrationBox::RetranslateUi()
{
    // The captions come from the text table by number and replace the Russian design captions.
    FlatSpeedButton23->setText(TextOf(34));
    FlatSpeedButton29->setText(TextOf(83));
    FlatSpeedButton30->setText(TextOf(86));
}

void TAdministrationBox::SetTimeShiftMode(bool on)
{
    timeShiftMode_ = on;
    // The drop filter reads the same flag, so drag sorting stops along with deletion.
    FlatSpeedButton30->setEnabled(!on);
}

void TAdministrationBox::FlatSpeedButton29Click()
{
    // Only the first chosen week is deleted; with nothing selected nothing happens.
    const QList<QListWidgetItem *> chosen = ListBox2->selectedItems();
    if (!chosen.isEmpty())
        DeleteWeek(chosen.first()->text());
}

void TAdministrationBox::DeleteWeek(const QString &label)
{
    const QString lastDate = store_.ReadText(SettingsKeys::LastDate);
    // The week stored as LastDate is refused before the question is asked;
    // Administration::DeleteWeek repeats this check and may still answer LastDownloaded.
    if (label == lastDate) {
        TDialogs::Message(this, TextOf(109));
        return;
    }
    // A week goes with the user's picks in it: asked first.
    const bool russian = TTextTable::LanguageOffset() == TTextTable::Russian;
    if (!TDialogs::Question(this, (russian ? QStringLiteral("Удалить неделю %1 с ее телепрограммами? Отобранные в ней "
                                                            "передачи будут удалены вместе с ней.")
                                           : QStringLiteral("Delete the week %1 with its listings? The programmes "
                                                            "selected in it are deleted with it."))
                                          .arg(label)))
        return;
    // ListBox2's labels are handed to the call, which edits them; the list is refilled from what
    // it leaves.
    QStringList weeks;
    for (int i = 0; i < ListBox2->count(); ++i)
        weeks.append(ListBox2->item(i)->text());
    QString error;
    const Administration::TWeekDeletion result = Administration::DeleteWeek(label, lastDate, &weeks, &error);
    if (result == Administration::TWeekDeletion::LastDownloaded) {
        TDialogs::Message(this, TextOf(109));
        return;
    }
    if (result == Administration::TWeekDeletion::ListNotWritten) {
        TDialogs::Error(this, error);
        return;
    }
    // Refilled and signalled for Deleted and for the other successful outcome alike; they differ
    // only in the message shown.
    ListBox2->clear();
    ListBox2->addItems(weeks);
    emit WeekDeleted(label);
    TDialogs::Message(this, TextOf(result == Administration::TWeekDeletion::Deleted ? 110 : 111));
}

void TAdministrationBox::FlatSpeedButton30Click()
{
    const QList<QListWidgetItem *> chosen = ListBox1->selectedItems();
    if (!chosen.isEmpty())
        DeleteChannel(chosen.first()->text());
}

void TAdministrationBox::DeleteChannel(const QString &name)
{
    // The channel lists show the week the viewer loaded, which is the week of
    // the selection lists; the week list may already point elsewhere after a
    // week deletion.
    // The channel's listings of the week go with it: asked first, as for a week.
    const QString dir = week_.Directory();
    // A nine-character directory name is shown with dots, so "123456789" becomes "12.34.5678" with
    // the last character dropped; any other length is shown unchanged.
    const QString week = dir.size() == 9 ? dir.left(2) + QLatin1Char('.') + dir.mid(2, 2) + QLatin1Char('.') + dir.mid(4, 4)
                                         : dir;
    if (!TDialogs::Question(this, Messages::Say("Delete the channel \"%1\" from the week %2? Its listings of that "
                                                "week are deleted with it; the programmes selected from it and its "
                                                "time correction stay.",
                                                "Удалить канал «%1» из недели %2? Его телепрограмма на эту неделю "
                                                "будет удалена вместе с ним; отобранные передачи и поправка времени "
                                                "канала останутся.")
                                      .arg(name, week)))
        return;
    QStringList notes;
    QString error;
    if (!Administration::DeleteChannel(dir, name, &notes, &error)) {
        // The lists stay as the index is, so list rows and index lines still match.
        TDialogs::Error(this, error);
        return;
    }
    // The shown week forgets the channel only after its files were changed.
    week_.RemoveChannel(name);
    ListBox1->clearSelection();
    // Clearing the current row as well leaves no row chosen for the next delete or drop.
    ListBox1->setCurrentRow(-1);
    // Notes from a deletion that still succeeded are shown as an error ahead of the success
    // message.
    if (!notes.isEmpty())
        TDialogs::Error(this, notes.join(QLatin1Char('\n')));
    TDialogs::Message(this, TextOf(114));
}

void TAdministrationBox::MoveChannel(int from, const QPoint &dropPoint)
{
    // A current row of -1, as after DeleteChannel, or any row out of range ends the move.
    if (from < 0 || from >= ListBox1->count())
        return;
    const QModelIndex under = ListBox1->indexAt(dropPoint);
    // A drop below the last item hits no index and passes -1, which MoveTarget takes as the end.
    const int to = Administration::MoveTarget(ListBox1->count(), from, under.isValid() ? under.row() : -1);
    if (to == from)
        return;
    // The same item object is taken out and reinserted, and making it current again keeps it
    // selected for the next drag.
    QListWidgetItem *item = ListBox1->takeItem(from);
    ListBox1->insertItem(to, item);
    ListBox1->setCurrentItem(item);
}
