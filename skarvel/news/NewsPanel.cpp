// The news panel: exchange rates and headlines. Until its sources arrive it
// says so, and its button switches panels like the other four.
#include "skarvel/shell/TSkarvelForm.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

void TSkarvelForm::BuildNewsPanel()
{
    auto *box = new QVBoxLayout(Panel10);
    auto *note = new QLabel(QStringLiteral("Курсы валют и новости / Exchange rates and news"), Panel10);
    note->setObjectName(QStringLiteral("NewsPlaceholder"));
    note->setAlignment(Qt::AlignCenter);
    note->setEnabled(false);
    box->addWidget(note);
    connect(FlatSpeedButton36, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton36Click);
}

void TSkarvelForm::FlatSpeedButton36Click()
{
    ShowPanel(Panel10);
}
