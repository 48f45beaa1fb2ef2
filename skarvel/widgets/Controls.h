#pragma once

#include "skarvel/widgets/FlatButton.h"
#include "skarvel/widgets/TCoalescedText.h"

#include <QLabel>
#include <QString>

class QCheckBox;
class QLineEdit;
class QToolButton;
class QSpinBox;
class QWidget;

// The small controls every panel builds, each with its design name as objectName.
QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption);
QCheckBox *MakeCheckBox(QWidget *parent, const QString &name, const QString &caption, bool checked = false);
// A spin box reachable by Tab. With a label, the label names it for screen readers.
QSpinBox *MakeSpinBox(QWidget *parent, const QString &name, int minimum, int maximum, int value,
                      QLabel *label = nullptr);
QLineEdit *MakeLineEdit(QWidget *parent, const QString &name, const QString &accessibleName = QString());
// A sunken one-line status panel of the transfer session. Screen readers hear
// its text with the panel's name, in the interface language.
class TStatusPanel : public QLabel
{
public:
    TStatusPanel(QWidget *parent, const QString &name);
    // Shows the text now; one a burst left waiting is dropped.
    void ShowText(const QString &text);
    // The session's notifications, put on screen a few times a second.
    void ShowProgressText(const QString &text);
    // Shows a waiting notification now: the last state is on screen.
    void Flush();
    // The panel's name again, in the language now in force.
    void RetranslateUi();

private:
    void Put(const QString &text);

    TCoalescedText progress_;
};
// A file-name edit: the line edit with a browse button behind it that opens
// the file chooser of the dialog seam. Returns the row holding both.
QWidget *WithBrowseButton(QWidget *parent, QLineEdit *edit, const QString &filter, QToolButton **browse);

// Spin boxes, combo boxes and lists below root take the mouse wheel only while
// they have the focus; otherwise the wheel scrolls the page they sit on and
// never changes a setting in passing.
void TakeWheelOnlyWithFocus(QWidget *root);
