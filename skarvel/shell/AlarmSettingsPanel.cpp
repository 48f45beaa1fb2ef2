// The alarm settings group of the settings panel, autostart and the desktop launcher.
#include "skarvel/shell/TSkarvelForm.h"

QWidget *TSkarvelForm::BuildAlarmSettings(QWidget *panel)
{
    return nullptr;
}
