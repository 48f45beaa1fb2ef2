// The time-shift editor of the settings panel.
#include "skarvel/shell/TSkarvelForm.h"

QWidget *TSkarvelForm::BuildTimeShiftEditor(QWidget *panel)
{
    return nullptr;
}
