#pragma once

#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "skarvel/net/TTransferSession.h"
#include "skarvel/store/TShownWeek.h"
#include "skarvel/widgets/FormStorage.h"
#include "skarvel/widgets/TListingFont.h"
#include "tests/support/TStoreBuilder.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QWidget>
#include <memory>

class TNewsPanel;
class TPrintingPanel;
class TReceivingPanel;
class TSettingsPanel;
class TViewingPanel;

// One panel alone with the objects the window would share with it: a fresh
// program directory (the working directory) and settings file, a fixed clock
// if asked, the shown week, form storage, listing font, transfer session and
// settings store, and every dialog recorded instead of shown. A queued dialog
// answer no dialog took fails the test when the rig ends. The window tests
// (TWindowRig) stay for what the form wires between panels.
class TPanelRig
{
public:
    // now: the moment the clock stands at; without one the system clock runs.
    explicit TPanelRig(const QDateTime &now = QDateTime());
    ~TPanelRig();

    TTempProgramDir &Dir() { return dir_; }
    TFixedClock &Clock() { return clock_; }
    TStoreBuilder &Store() { return store_; }

    TShownWeek &Week() { return week_; }
    TFormStorage &Storage() { return storage_; }
    TListingFont &Font() { return font_; }
    TTransferSession &Transfer() { return transfer_; }
    // Opened at the first call, so a test writes its settings first.
    TSettingsStore &Settings();

    // The panel, built from the rig's objects; one of each kind per rig,
    // destroyed before them.
    TViewingPanel &Viewing();
    TPrintingPanel &Printing();
    TReceivingPanel &Receiving();
    TNewsPanel &News();
    TSettingsPanel &SettingsPanel();

    // -- The settings panel in a language --
    // The settings panel with the interface language in force, as the window
    // sets it from "Main\Lang" at start, and its texts in it; a language
    // chosen on the panel retranslates it again, as the window does.
    TSettingsPanel &SettingsPanelIn(bool russian);

    // Shows the panel alone at the size it has in a window of the design size.
    void Show(QWidget &panel);

    // Form storage: the kept values of the panels built so far, restored from
    // the settings as the window restores them when it first shows or when it
    // builds a panel later.
    void RestoreStorage();

private:
    template <class T, class Make> T &build(Make make);

    TTempProgramDir dir_;
    TFixedClock clock_;
    TStoreBuilder store_;
    std::unique_ptr<TSettingsStore> settings_;
    TShownWeek week_;
    TFormStorage storage_;
    TListingFont font_;
    TTransferSession transfer_;
    // Parent of every panel built: destroying it ends the panels first.
    std::unique_ptr<QWidget> host_;
};
