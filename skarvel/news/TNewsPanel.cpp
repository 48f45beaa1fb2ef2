#include "skarvel/news/TNewsPanel.h"

#include "skarvel/shell/Controls.h"

#include <QLabel>
#include <QVBoxLayout>

TNewsPanel::TNewsPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel10"));
    auto *box = new QVBoxLayout(this);
    auto *note = new QLabel(QStringLiteral("Курсы валют и новости / Exchange rates and news"), this);
    note->setObjectName(QStringLiteral("NewsPlaceholder"));
    note->setAlignment(Qt::AlignCenter);
    note->setEnabled(false);
    box->addWidget(note);

    // The panel lays its controls out at fixed spots; the status panel lives
    // at its foot, beside the source buttons.
    Panel11 = MakeStatusPanel(this, QStringLiteral("Panel11"));
    Panel11->setGeometry(8, 320, 185, 19);
}

void TNewsPanel::RetranslateUi()
{
}
