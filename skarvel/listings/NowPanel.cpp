// The "Now" view of the viewing panel: programmes on the air and coming up.
#include "common/TClock.h"
#include "skarvel/listings/NowView.h"
#include "skarvel/shell/TSkarvelForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

void TSkarvelForm::BuildNowControls(QVBoxLayout *leftColumn)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    // These two labels stay Russian in both interface languages.
    Label20 = new QLabel(QStringLiteral("\"Сейчас\" - на"), Panel2);
    Label20->setObjectName(QStringLiteral("Label20"));
    RxSpinEdit10 = new QSpinBox(Panel2);
    RxSpinEdit10->setObjectName(QStringLiteral("RxSpinEdit10"));
    RxSpinEdit10->setRange(0, 5);
    RxSpinEdit10->setValue(0);
    RxSpinEdit10->setFocusPolicy(Qt::StrongFocus);
    Label22 = new QLabel(QStringLiteral("часов"), Panel2);
    Label22->setObjectName(QStringLiteral("Label22"));
    // The spin box has no caption of its own; its label names it for screen readers.
    Label20->setBuddy(RxSpinEdit10);
    row->addWidget(Label20);
    row->addWidget(RxSpinEdit10);
    row->addWidget(Label22);
    row->addStretch(1);
    leftColumn->addLayout(row);
    StoreProperty(RxSpinEdit10, "value");

    connect(FlatSpeedButton31, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton31Click);
}

void TSkarvelForm::FlatSpeedButton31Click()
{
    QStringList lines;
    QString error;
    const NowView::TNowStatus status =
        NowView::BuildNowList(TClock::Instance().Now(), RxSpinEdit10->value(), &lines, &error);
    RichEdit17->setPlainText(lines.join(QLatin1Char('\n')));
    // Without listings for this week the view shown before stays on screen.
    if (status == NowView::TNowStatus::NoIndex)
        return;
    if (status == NowView::TNowStatus::Failed) {
        ReportError(error);
        return;
    }
    for (int d = 0; d < 7; ++d)
        DayButtons[d]->setEnabled(false);
    UpdateDayViews();
}
