/*
 * Builds a small modal dialog of fixed size that offers the server's week labels in an editable
 * combo box and returns whatever text the box holds once the dialog closes. ChooseWeek fills and
 * preselects the list, runs exec, then reads the box. Button1 only accepts, so nothing here
 * validates the choice.
 */
#include "skarvel/download/TForm7.h"

#include "common/Messages.h"
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// With CustomizeWindowHint and only WindowTitleHint, the title bar has no close, minimize or
// maximize buttons. Esc still rejects the dialog, and ChooseWeek returns the box's text in that
// case too.
TForm7::TForm7(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Выбор недели"));
    setFixedSize(177, 137);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(6, 6, 6, 6);

    Label1 = new QLabel(QStringLiteral("Выберите в выпадающем списке телепрограммы какой недели вас интересуют "
                                       "(по дате понедельника):"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    box->addWidget(Label1);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Because of NoInsert, text typed into the box is never added to the list, but currentText
    // still returns it.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setAccessibleName(Messages::Say("Week", "Неделя"));
    Label1->setBuddy(ComboBox1);
    box->addWidget(ComboBox1);

    Button1 = new QPushButton(QStringLiteral("Выбрать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    box->addWidget(Button1, 0, Qt::AlignHCenter);
    connect(Button1, &QPushButton::clicked, this, &TForm7::Button1Click);
}

void TForm7::Button1Click()
{
    accept();
}

QString TForm7::ChooseWeek(QWidget *parent, const QStringList &labels)
{
    TForm7 dialog(parent);
    dialog.ComboBox1->addItems(labels);
    // Index -1 gives an empty list with no selection and a blank text. With labels present, the
    // first label is preselected.
    dialog.ComboBox1->setCurrentIndex(labels.isEmpty() ? -1 : 0);
    dialog.exec();
    // This is read after exec whatever the outcome, so a rejected dialog still yields the
    // preselected or typed text.
    return dialog.ComboBox1->currentText();
}
