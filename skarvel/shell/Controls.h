#pragma once

#include "skarvel/shell/FlatButton.h"

#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QWidget;

// The small controls every panel builds, each with its design name as objectName.
QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption);
QCheckBox *MakeCheckBox(QWidget *parent, const QString &name, const QString &caption, bool checked = false);
// A spin box reachable by Tab. With a label, the label names it for screen readers.
QSpinBox *MakeSpinBox(QWidget *parent, const QString &name, int minimum, int maximum, int value,
                      QLabel *label = nullptr);
QLineEdit *MakeLineEdit(QWidget *parent, const QString &name, const QString &accessibleName = QString());
// A sunken one-line status panel of the transfer session.
QLabel *MakeStatusPanel(QWidget *parent, const QString &name);
// Shows a status text on such a panel; screen readers hear it with the
// panel's name, in the interface language.
void ShowStatusText(QLabel *panel, const QString &text);
// A file-name edit: the line edit with a browse button behind it that opens
// the file chooser of the dialog seam. Returns the row holding both.
QWidget *WithBrowseButton(QWidget *parent, QLineEdit *edit, const QString &filter, const QString &what);

// Spin boxes, combo boxes and lists below root take the mouse wheel only while
// they have the focus; otherwise the wheel scrolls the page they sit on and
// never changes a setting in passing.
void TakeWheelOnlyWithFocus(QWidget *root);
