#pragma once

// The main window with every panel and group class, for window tests that
// reach controls as form->Panel4->ProxyGroup->Edit1.
#include "skarvel/download/TListingsUrlGroup.h"
#include "skarvel/download/TReceivingPanel.h"
#include "skarvel/download/TTransferSession.h"
#include "skarvel/listings/TAdministrationBox.h"
#include "skarvel/listings/TShownWeek.h"
#include "skarvel/listings/TTimeShiftEditor.h"
#include "skarvel/listings/TViewingPanel.h"
#include "skarvel/news/TNewsPanel.h"
#include "skarvel/print/TPrintingPanel.h"
#include "skarvel/selection/TSelectionMarking.h"
#include "skarvel/shell/FormStorage.h"
#include "skarvel/shell/TAlarmSettingsGroup.h"
#include "skarvel/shell/TListingFont.h"
#include "skarvel/shell/TProxyGroup.h"
#include "skarvel/shell/TSettingsPanel.h"
#include "skarvel/shell/TSkarvelForm.h"
