// The receiving panel: update check and channel download.
#include "skarvel/shell/TSkarvelForm.h"

void TSkarvelForm::BuildReceivingPanel()
{
}
