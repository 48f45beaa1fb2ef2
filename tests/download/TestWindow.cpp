/*
 * Builds a full main-window test from nothing: a fresh settings file, a temporary program
 * directory with empty dats.dat and ag_news.dat, the given "Main" values, and a shown TSkarvelForm
 * with every dialog only recorded. The helpers then act on the receiving panel or read from it:
 * they enter the listings address, read the settings, and read or set Panel6's three buttons and
 * check list. The destructor ends the window first and only then clears the recorded dialogs.
 * TChooserAnswer answers the week chooser on a 10 ms timer while it is the active modal dialog.
 */
#include "tests/download/TestWindow.h"

#include "common/TSettingsStore.h"
#include "skarvel/download/TForm7.h"
#include "skarvel/shell/TDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

TWindowFixture::TWindowFixture(const QList<QPair<QString, QString>> &mainValues)
{
    // The settings file is reset before anything is written, so values from an earlier test cannot
    // leak in.
    ResetSettingsFile();
    dir_.Write(QStringLiteral("dats.dat"), QByteArray());
    dir_.Write(QStringLiteral("ag_news.dat"), QByteArray());
    {
        TSettingsStore store;
        for (const auto &v : mainValues)
            store.WriteText(QStringLiteral("Main"), v.first, v.second);
    }
    // From here on, dialogs are recorded and not shown, and the list starts empty for this test.
    TDialogs::SetRecordOnly(true);
    TDialogs::ClearShown();
    form_ = std::make_unique<TSkarvelForm>();
    form_->show();
}

TWindowFixture::~TWindowFixture()
{
    // The form is destroyed first, and the list is cleared after it, so dialogs raised while the
    // window closes do not carry into the next test.
    form_.reset();
    TDialogs::ClearShown();
}

void TWindowFixture::EnterReceivingPanel(const QString &baseUrl)
{
    form_->Panel4->ListingsUrlGroup->ListingsUrlEdit->setText(baseUrl);
    form_->FlatSpeedButton12->click();
}

QString TWindowFixture::Value(const QString &name, const QString &def) const
{
    return TSettingsStore().ReadText(QStringLiteral("Main"), name, def);
}

QStringList TWindowFixture::VisibleButtons() const
{
    QStringList out;
    // Each button that is not hidden is listed by object name, with " disabled" added when it is
    // disabled; if all three are hidden the list is empty.
    for (QToolButton *b : {form_->Panel6->FlatSpeedButton19, form_->Panel6->FlatSpeedButton20, form_->Panel6->FlatSpeedButton27})
        if (!b->isHidden())
            out << b->objectName() + (b->isEnabled() ? QString() : QStringLiteral(" disabled"));
    return out;
}

QStringList TWindowFixture::Items() const
{
    QStringList out;
    for (int i = 0; i < form_->Panel6->CheckListBox2->count(); ++i)
        out << form_->Panel6->CheckListBox2->item(i)->text();
    return out;
}

QList<bool> TWindowFixture::Marks() const
{
    QList<bool> out;
    // Row for row with Items; a partly checked row counts as false.
    for (int i = 0; i < form_->Panel6->CheckListBox2->count(); ++i)
        out << (form_->Panel6->CheckListBox2->item(i)->checkState() == Qt::Checked);
    return out;
}

void TWindowFixture::Mark(const QList<int> &rows)
{
    // Every row is set: the listed rows are checked and all others unchecked.
    for (int i = 0; i < form_->Panel6->CheckListBox2->count(); ++i)
        form_->Panel6->CheckListBox2->item(i)->setCheckState(rows.contains(i) ? Qt::Checked : Qt::Unchecked);
}

TChooserAnswer::TChooserAnswer(const QString &typed) : typed_(typed)
{
    // Timer events still run inside a modal dialog's nested loop, so the 10 ms poll reaches the
    // chooser while exec blocks the code that opened it.
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        auto *dialog = qobject_cast<TForm7 *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        offered.clear();
        for (int i = 0; i < dialog->ComboBox1->count(); ++i)
            offered << dialog->ComboBox1->itemText(i);
        selected = dialog->ComboBox1->currentText();
        // A null typed_ keeps the combo's text; an empty non-null string clears it.
        if (!typed_.isNull())
            dialog->ComboBox1->setEditText(typed_);
        ++shown;
        dialog->Button1->click();
    });
    // The timer keeps running, so each time a TForm7 is modal it is answered and shown grows by
    // one.
    timer_.start();
}
