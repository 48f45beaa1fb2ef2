// The news panel: exchange rates and headlines.
#include "skarvel/shell/TSkarvelForm.h"

void TSkarvelForm::BuildNewsPanel()
{
}
