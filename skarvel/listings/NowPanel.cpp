// The "Now" view of the viewing panel: programmes on the air and coming up.
#include "skarvel/shell/TSkarvelForm.h"

#include <QToolButton>
#include <QVBoxLayout>

void TSkarvelForm::BuildNowControls(QVBoxLayout *leftColumn)
{
    connect(FlatSpeedButton31, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton31Click);
}

void TSkarvelForm::FlatSpeedButton31Click()
{
    UpdateDayViews();
}
