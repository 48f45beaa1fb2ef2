// Week and channel housekeeping on the settings panel.
#include "common/TSettingsStore.h"
#include "skarvel/listings/Administration.h"
#include "skarvel/selection/TSelectionStore.h"
#include "skarvel/shell/FlatButton.h"
#include "skarvel/shell/TDialogs.h"
#include "skarvel/shell/TSkarvelForm.h"
#include "skarvel/shell/TTextTable.h"

#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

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
    explicit TChannelDrop(TSkarvelForm *form) : QObject(form), form_(form) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *e = static_cast<QDragMoveEvent *>(event);
            if (accepts(e)) {
                e->setDropAction(Qt::MoveAction);
                e->accept();
            } else {
                e->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(event);
            if (!accepts(e)) {
                e->ignore();
                return true;
            }
            form_->MoveChannel(form_->ListBox1->currentRow(), e->position().toPoint());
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
    bool accepts(const QDropEvent *e) const
    {
        return !form_->InTimeShiftMode() && e->source() == form_->ListBox1;
    }

    TSkarvelForm *form_;
};

void removeAllNamed(QListWidget *list, const QString &name)
{
    if (!list)
        return;
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->item(i)->text() == name)
            delete list->takeItem(i);
}

} // namespace

QWidget *TSkarvelForm::BuildAdministration(QWidget *panel)
{
    auto *box = new QWidget(panel);
    box->setObjectName(QStringLiteral("Administration"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    GroupBox3 = new QGroupBox(QStringLiteral("Недели"), box);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    // The week list and its delete button form one group; the channel list
    // follows with its own buttons under it.
    auto *weeks = new QVBoxLayout(GroupBox3);
    weeks->setContentsMargins(4, 2, 4, 2);
    weeks->addWidget(ListBox2);
    FlatSpeedButton29 = makeButton(GroupBox3, "FlatSpeedButton29", QStringLiteral("Удалить"));
    weeks->addWidget(FlatSpeedButton29);
    column->addWidget(GroupBox3);
    column->addWidget(ListBox1, 1);

    FlatSpeedButton30 = makeButton(box, "FlatSpeedButton30", QStringLiteral("Удалить канал"));
    column->addWidget(FlatSpeedButton30);
    FlatSpeedButton23 = makeButton(box, "FlatSpeedButton23", QStringLiteral("Сортировка каналов"));
    FlatSpeedButton23->setEnabled(false);
    column->addWidget(FlatSpeedButton23);

    if (ListBox2->accessibleName().isEmpty())
        ListBox2->setAccessibleName(QStringLiteral("Недели"));
    if (ListBox1->accessibleName().isEmpty())
        ListBox1->setAccessibleName(QStringLiteral("Каналы"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setDragEnabled(true);
    ListBox1->setDragDropMode(QAbstractItemView::InternalMove);
    ListBox1->setDefaultDropAction(Qt::MoveAction);
    ListBox1->viewport()->installEventFilter(new TChannelDrop(this));

    connect(FlatSpeedButton29, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton29Click);
    connect(FlatSpeedButton30, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton30Click);
    return box;
}

void TSkarvelForm::FlatSpeedButton29Click()
{
    const QList<QListWidgetItem *> chosen = ListBox2->selectedItems();
    if (!chosen.isEmpty())
        DeleteWeek(chosen.first()->text());
}

void TSkarvelForm::DeleteWeek(const QString &label)
{
    const QString lastDate = Settings()->ReadText(QStringLiteral("Main"), QStringLiteral("lastdate"));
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
        ReportError(error);
        return;
    }
    ListBox2->clear();
    ListBox2->addItems(weeks);
    // The viewer keeps the week it shows until another one is picked, so the
    // week list changes without running its change handler.
    const QSignalBlocker quiet(FlatComboBox1);
    const int inCombo = FlatComboBox1->findText(label, Qt::MatchExactly);
    if (inCombo >= 0)
        FlatComboBox1->removeItem(inCombo);
    FlatComboBox1->setCurrentIndex(FlatComboBox1->count() - 1);
    TDialogs::Message(this, TextOf(result == Administration::TWeekDeletion::Deleted ? 110 : 111));
}

void TSkarvelForm::FlatSpeedButton30Click()
{
    const QList<QListWidgetItem *> chosen = ListBox1->selectedItems();
    if (!chosen.isEmpty())
        DeleteChannel(chosen.first()->text());
}

void TSkarvelForm::DeleteChannel(const QString &name)
{
    // The channel lists show the week the viewer loaded, which is the week of
    // the selection lists; the week list may already point elsewhere after a
    // week deletion.
    QStringList notes;
    QString error;
    if (!Administration::DeleteChannel(CurrentWeekDirectory(), name, &notes, &error)) {
        // The lists stay as the index is, so list rows and index lines still match.
        ReportError(error);
        return;
    }
    removeAllNamed(TextListBox1, name);
    removeAllNamed(CheckListBox1, name);
    removeAllNamed(ListBox1, name);
    ListBox1->clearSelection();
    ListBox1->setCurrentRow(-1);
    if (!notes.isEmpty())
        ReportError(notes.join(QLatin1Char('\n')));
    TDialogs::Message(this, TextOf(114));
}

void TSkarvelForm::MoveChannel(int from, const QPoint &dropPoint)
{
    if (from < 0 || from >= ListBox1->count())
        return;
    const QModelIndex under = ListBox1->indexAt(dropPoint);
    const int to = Administration::MoveTarget(ListBox1->count(), from, under.isValid() ? under.row() : -1);
    if (to == from)
        return;
    QListWidgetItem *item = ListBox1->takeItem(from);
    ListBox1->insertItem(to, item);
    ListBox1->setCurrentItem(item);
}
