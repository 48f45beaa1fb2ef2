/*
 * Routes every message box, question, input and chooser through one shared Pending record. Each
 * call takes the next queued answer of its kind if there is one. Otherwise it shows the real modal
 * dialog, unless record-only mode is on, when it returns the cancel result. Messages, questions
 * and input labels are appended to the shown list before anything else, so tests can read them
 * afterwards. The record lives in a function-local static shared by the whole program, so queued
 * answers stay until a call uses them or ClearAnswers runs.
 */
#include "skarvel/widgets/TDialogs.h"

#include <QFileDialog>
#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QQueue>
#include <QStringList>

namespace {
// One FIFO per answer kind; open and save choosers share the files queue, so a queued file answers
// whichever chooser is called next.
struct Pending
{
    QQueue<bool> answers;
    QQueue<QPair<bool, QString>> inputs;
    QQueue<QPair<bool, QFont>> fonts;
    QQueue<QPair<bool, QColor>> colors;
    QQueue<QPair<bool, QString>> files;
    QStringList shown;
    bool recordOnly = false;
};
Pending &pending()
{
    static Pending p;
    return p;
}

// Texts shown here come from files, servers and the user as often as from
// us: never read as rich text, so markup shows as typed and no link in it
// can be followed.
// A box says whose it is: the caption of the window it belongs to.
QString titleFor(const QWidget *parent)
{
    // Falls back to the application name when there is no parent or the parent's window has an
    // empty title.
    const QString title = parent ? parent->window()->windowTitle() : QString();
    return title.isEmpty() ? QApplication::applicationName() : title;
}

int showBox(QWidget *parent, QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, titleFor(parent), text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // exec returns the pressed standard button, which Question compares with Yes.
    return box.exec();
}
} // namespace

void TDialogs::Message(QWidget *parent, const QString &text)
{
    // Recorded before the record-only check, so Shown lists the text in both modes; Message and
    // Error take no queued answer.
    pending().shown.append(text);
    if (pending().recordOnly)
        return;
    showBox(parent, QMessageBox::NoIcon, text, QMessageBox::Ok);
}

void TDialogs::Error(QWidget *parent, const QString &text)
{
    pending().shown.append(text);
    if (pending().recordOnly)
        return;
    showBox(parent, QMessageBox::Critical, text, QMessageBox::Ok);
}

bool TDialogs::Question(QWidget *parent, const QString &text)
{
    pending().shown.append(text);
    // A queued answer comes before record-only mode; in record-only mode with nothing queued the
    // answer is No.
    if (!pending().answers.isEmpty())
        return pending().answers.dequeue();
    if (pending().recordOnly)
        return false;
    return showBox(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool TDialogs::InputText(QWidget *parent, const QString &title, const QString &label, QString *text)
{
    // The label is recorded, not the title.
    pending().shown.append(label);
    if (!pending().inputs.isEmpty()) {
        const auto a = pending().inputs.dequeue();
        // A queued rejection leaves *text as the caller passed it.
        if (a.first)
            *text = a.second;
        return a.first;
    }
    if (pending().recordOnly)
        return false;
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(*text);
    // Sets every label the dialog holds to plain text, for the reason given above titleFor.
    for (QLabel *l : dialog.findChildren<QLabel *>())
        l->setTextFormat(Qt::PlainText);
    // On cancel *text keeps the caller's value; the dialog starts with that value filled in.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *text = dialog.textValue();
    return true;
}

bool TDialogs::ChooseFont(QWidget *parent, QFont *font)
{
    // The font, colour and file choosers record nothing in Shown.
    if (!pending().fonts.isEmpty()) {
        const auto a = pending().fonts.dequeue();
        if (a.first)
            *font = a.second;
        return a.first;
    }
    if (pending().recordOnly)
        return false;
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, *font, parent);
    if (ok)
        *font = f;
    return ok;
}

bool TDialogs::ChooseColor(QWidget *parent, QColor *color)
{
    if (!pending().colors.isEmpty()) {
        const auto a = pending().colors.dequeue();
        if (a.first)
            *color = a.second;
        return a.first;
    }
    if (pending().recordOnly)
        return false;
    const QColor c = QColorDialog::getColor(*color, parent);
    // getColor returns an invalid colour on cancel, so validity doubles as the accept test.
    if (c.isValid())
        *color = c;
    return c.isValid();
}

// Shared by both file choosers: save picks getSaveFileName over getOpenFileName, *path is the
// starting path, and an empty result is taken as cancel.
static bool chooseFile(QWidget *parent, const QString &title, const QString &filter, QString *path, bool save)
{
    if (!pending().files.isEmpty()) {
        const auto a = pending().files.dequeue();
        if (a.first)
            *path = a.second;
        return a.first;
    }
    if (pending().recordOnly)
        return false;
    const QString chosen = save ? QFileDialog::getSaveFileName(parent, title, *path, filter)
                                : QFileDialog::getOpenFileName(parent, title, *path, filter);
    if (chosen.isEmpty())
        return false;
    *path = chosen;
    return true;
}

bool TDialogs::ChooseSaveFile(QWidget *parent, const QString &title, const QString &filter, QString *path)
{
    return chooseFile(parent, title, filter, path, true);
}

bool TDialogs::ChooseOpenFile(QWidget *parent, const QString &title, const QString &filter, QString *path)
{
    return chooseFile(parent, title, filter, path, false);
}

void TDialogs::QueueFile(bool accepted, const QString &path) { pending().files.enqueue({accepted, path}); }
void TDialogs::QueueAnswer(bool yes) { pending().answers.enqueue(yes); }
void TDialogs::QueueInput(bool accepted, const QString &text) { pending().inputs.enqueue({accepted, text}); }
void TDialogs::QueueFont(bool accepted, const QFont &font) { pending().fonts.enqueue({accepted, font}); }
void TDialogs::QueueColor(bool accepted, const QColor &color) { pending().colors.enqueue({accepted, color}); }
// Counts all five queues together; recorded texts are not counted.
int TDialogs::UnusedAnswers()
{
    const Pending &p = pending();
    return int(p.answers.size() + p.inputs.size() + p.fonts.size() + p.colors.size() + p.files.size());
}
void TDialogs::ClearAnswers()
{
    // Only the answer queues are cleared; the shown list and record-only mode stay as they are.
    Pending &p = pending();
    p.answers.clear();
    p.inputs.clear();
    p.fonts.clear();
    p.colors.clear();
    p.files.clear();
}
void TDialogs::SetRecordOnly(bool on) { pending().recordOnly = on; }
QStringList TDialogs::Shown() { return pending().shown; }
void TDialogs::ClearShown() { pending().shown.clear(); }
