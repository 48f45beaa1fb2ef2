// The settings panel: the week and channel lists on the left, the option
// groups of the subsystems on the right.
#include "skarvel/shell/TSkarvelForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

void TSkarvelForm::BuildSettingsPanel()
{
    auto *row = new QHBoxLayout(Panel4);
    row->setContentsMargins(4, 4, 4, 4);

    auto *lists = new QVBoxLayout;
    ListBox2 = new QListWidget(Panel4);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->setMaximumHeight(120);
    ListBox1 = new QListWidget(Panel4);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // Administration places both lists in its own column, beside its buttons.
    if (QWidget *admin = BuildAdministration(Panel4)) {
        lists->addWidget(admin, 1);
    } else {
        lists->addWidget(ListBox2);
        lists->addWidget(ListBox1, 1);
    }
    auto *listsBox = new QWidget(Panel4);
    listsBox->setLayout(lists);
    lists->setContentsMargins(0, 0, 0, 0);
    listsBox->setFixedWidth(220);
    row->addWidget(listsBox);

    // The option groups can outgrow a small window: they scroll rather than squeeze.
    auto *scroll = new QScrollArea(Panel4);
    scroll->setObjectName(QStringLiteral("SettingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *groups = new QWidget(scroll);
    auto *column = new QVBoxLayout(groups);
    column->setContentsMargins(0, 0, 0, 0);

    if (QWidget *editor = BuildTimeShiftEditor(groups))
        column->addWidget(editor);

    GroupBox2 = new QGroupBox(QStringLiteral("Язык"), groups);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *lang = new QHBoxLayout(GroupBox2);
    RadioButton1 = new QRadioButton(QStringLiteral("Русский"), GroupBox2);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("Английский"), GroupBox2);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    lang->addWidget(RadioButton1);
    lang->addWidget(RadioButton2);
    // Toggled on: a click, the arrow keys and a tick set by the program all switch the language.
    for (QRadioButton *b : {RadioButton1, RadioButton2})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RadioButton1Click();
        });
    lang->addStretch(1);
    column->addWidget(GroupBox2);

    for (QWidget *group : {BuildProxyGroup(groups), BuildListingsUrlGroup(groups), BuildAlarmSettings(groups)})
        if (group)
            column->addWidget(group);
    column->addStretch(1);
    scroll->setWidget(groups);
    row->addWidget(scroll, 1);
}
