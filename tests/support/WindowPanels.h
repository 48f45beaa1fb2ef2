#pragma once

// The main window with every panel and group class, for window tests that
// reach controls as form->Panel4->ProxyGroup->Edit1.
#include "skarvel/settings/TListingsUrlGroup.h"
#include "skarvel/download/TReceivingPanel.h"
#include "skarvel/net/TTransferSession.h"
#include "skarvel/settings/TAdministrationBox.h"
#include "skarvel/store/TShownWeek.h"
#include "skarvel/settings/TTimeShiftEditor.h"
#include "skarvel/listings/TViewingPanel.h"
#include "skarvel/news/TNewsPanel.h"
#include "skarvel/print/TPrintingPanel.h"
#include "skarvel/listings/TSelectionMarking.h"
#include "skarvel/widgets/FormStorage.h"
#include "skarvel/settings/TAlarmSettingsGroup.h"
#include "skarvel/widgets/TListingFont.h"
#include "skarvel/settings/TProxyGroup.h"
#include "skarvel/settings/TSettingsPanel.h"
#include "skarvel/app/TSkarvelForm.h"
