/*
 * Prepares the main window for tests on the receiving panel and reads back what that panel shows.
 * The constructor writes the given "Main" values to the settings before it opens the form, so the
 * window starts with them. The readers look at Panel6's three stacked tool buttons and at its
 * check list, and Mark writes that list's check states. TChooserAnswer works on its own: a 10 ms
 * timer answers the week chooser whenever it is the active modal dialog.
 */
#include "tests/download/ReceivingRig.h"

#include "common/TSettingsStore.h"
#include "skarvel/download/TForm7.h"
#include "skarvel/widgets/TDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

TReceivingRig::TReceivingRig(const QList<QPair<QString, QString>> &mainValues)
{
    // Every setting is written before OpenForm, so the window reads these values when it starts.
    Store().Markers();
    for (const auto &v : mainValues)
        WriteSetting(QStringLiteral("Main"), v.first, v.second);
    OpenForm();
}

void TReceivingRig::EnterReceivingPanel(const QString &baseUrl)
{
    Form()->Panel4->ListingsUrlGroup->ListingsUrlEdit->setText(baseUrl);
    Form()->FlatSpeedButton12->click();
}

QString TReceivingRig::Value(const QString &name, const QString &def) const
{
    // Each call opens a new TSettingsStore and reads the "Main" section, returning def when the
    // name is absent.
    return TSettingsStore().ReadText(QStringLiteral("Main"), name, def);
}

QStringList TReceivingRig::VisibleButtons() const
{
    QStringList out;
    // Only these three buttons are looked at. Each one that is not hidden is listed by object
    // name, with " disabled" added when it is disabled, for example "FlatSpeedButton20 disabled";
    // if all three are hidden the list is empty.
    for (QToolButton *b : {Form()->Panel6->FlatSpeedButton19, Form()->Panel6->FlatSpeedButton20, Form()->Panel6->FlatSpeedButton27})
        if (!b->isHidden())
            out << b->objectName() + (b->isEnabled() ? QString() : QStringLiteral(" disabled"));
    return out;
}

QStringList TReceivingRig::Items() const
{
    QStringList out;
    for (int i = 0; i < Form()->Panel6->CheckListBox2->count(); ++i)
        out << Form()->Panel6->CheckListBox2->item(i)->text();
    return out;
}

QList<bool> TReceivingRig::Marks() const
{
    QList<bool> out;
    // Row for row with Items; only Qt::Checked counts as true, so a partly checked row is false.
    for (int i = 0; i < Form()->Panel6->CheckListBox2->count(); ++i)
        out << (Form()->Panel6->CheckListBox2->item(i)->checkState() == Qt::Checked);
    return out;
}

void TReceivingRig::Mark(const QList<int> &rows)
{
    // Every row is set: listed rows are checked and all others unchecked. Indices outside
    // 0..count-1 have no effect.
    for (int i = 0; i < Form()->Panel6->CheckListBox2->count(); ++i)
        Form()->Panel6->CheckListBox2->item(i)->setCheckState(rows.contains(i) ? Qt::Checked : Qt::Unchecked);
}

TChooserAnswer::TChooserAnswer(const QString &typed) : typed_(typed)
{
    // A modal dialog's exec blocks the code that opened it, but timer events still run in its
    // nested loop, so polling every 10 ms reaches the chooser.
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        auto *dialog = qobject_cast<TForm7 *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The offered list and selection are taken before any typing, so they show what the dialog
        // offered.
        offered.clear();
        for (int i = 0; i < dialog->ComboBox1->count(); ++i)
            offered << dialog->ComboBox1->itemText(i);
        selected = dialog->ComboBox1->currentText();
        // A null typed_ (the default) leaves the combo's text alone; an empty non-null string sets
        // it to empty.
        if (!typed_.isNull())
            dialog->ComboBox1->setEditText(typed_);
        ++shown;
        dialog->Button1->click();
    });
    // The timer is never stopped here, so every tick that finds a TForm7 answers it and adds one
    // to shown.
    timer_.start();
}
