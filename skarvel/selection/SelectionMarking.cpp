// Marking programmes in the day views and removing them from the selection lists.
#include "skarvel/shell/TSkarvelForm.h"

void TSkarvelForm::WireSelectionMarking()
{
}
