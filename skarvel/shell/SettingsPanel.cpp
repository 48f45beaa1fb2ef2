// The settings panel: language, proxy, font, time corrections, weeks and channels.
#include "skarvel/shell/TSkarvelForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

void TSkarvelForm::BuildSettingsPanel()
{
    auto *row = new QHBoxLayout(Panel4);

    auto *weeks = new QVBoxLayout;
    ListBox2 = new QListWidget(Panel4);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    weeks->addWidget(ListBox2);
    row->addLayout(weeks);

    auto *channels = new QVBoxLayout;
    ListBox1 = new QListWidget(Panel4);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    channels->addWidget(ListBox1);
    row->addLayout(channels);

    auto *options = new QVBoxLayout;
    auto *GroupBox2 = new QGroupBox(QStringLiteral("Язык"), Panel4);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *lang = new QVBoxLayout(GroupBox2);
    RadioButton1 = new QRadioButton(QStringLiteral("Русский"), GroupBox2);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("Английский"), GroupBox2);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    lang->addWidget(RadioButton1);
    lang->addWidget(RadioButton2);
    options->addWidget(GroupBox2);
    options->addStretch(1);
    row->addLayout(options, 1);
}
