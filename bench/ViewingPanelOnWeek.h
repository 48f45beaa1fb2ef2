#pragma once

#include "skarvel/listings/TViewingPanel.h"
#include "skarvel/store/TShownWeek.h"
#include "skarvel/widgets/FormStorage.h"
#include "skarvel/widgets/TListingFont.h"

#include <QString>

// The viewing panel alone with what the window would share with it, shown at
// a working size, for the benchmarks that time it.
struct TViewingPanelOnWeek
{
    TShownWeek week;
    TFormStorage storage;
    TListingFont font;
    TViewingPanel panel{week, font, storage};

    // Shows the panel and reads the week's index and selections as the
    // window's start does; false with error set when the week cannot be read.
    bool Open(const QString &weekDir, QString *error)
    {
        panel.resize(900, 700);
        panel.show();
        return week.ReadChannelIndex(weekDir, error) && week.LoadSelectionLists(weekDir, error);
    }
};
