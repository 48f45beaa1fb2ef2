// The receiving panel: update check and channel download.
#include "skarvel/shell/TSkarvelForm.h"

void TSkarvelForm::BuildReceivingPanel()
{
}

QWidget *TSkarvelForm::BuildListingsUrlGroup(QWidget *panel)
{
    return nullptr;
}
