#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

// The week chooser of the update check: the server's week labels in an
// editable list; whatever the list shows when the dialog closes is the choice.
class TForm7 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm7(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QPushButton *Button1 = nullptr;

    void Button1Click();

    // Fills the list, selects the first entry, shows the dialog modally and
    // returns the list's text however the dialog was closed.
    static QString ChooseWeek(QWidget *parent, const QStringList &labels);
};
