// The printing panel: what to print and how the columns are laid out.
#include "skarvel/shell/TSkarvelForm.h"

#include <QListWidget>
#include <QVBoxLayout>

void TSkarvelForm::BuildPrintingPanel()
{
    auto *box = new QVBoxLayout(Panel5);
    CheckListBox1 = new QListWidget(Panel5);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    box->addWidget(CheckListBox1);
}
