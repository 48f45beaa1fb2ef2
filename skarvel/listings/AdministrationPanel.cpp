// Week and channel housekeeping on the settings panel.
#include "skarvel/shell/TSkarvelForm.h"

QWidget *TSkarvelForm::BuildAdministration(QWidget *panel)
{
    return nullptr;
}
