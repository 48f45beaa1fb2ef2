#pragma once

#include "common/TClock.h"
#include "tests/support/TStoreBuilder.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowPanels.h"

#include <QDateTime>
#include <memory>

// The one fixture of the window tests: a fresh program directory (the working
// directory) and settings file, a fixed clock if asked, every dialog recorded instead
// of shown, and the real main window on top once opened. A queued dialog
// answer no dialog took fails the test when the rig ends.
class TWindowRig
{
public:
    // now: the moment the clock stands at; without one the system clock runs.
    explicit TWindowRig(const QDateTime &now = QDateTime());
    virtual ~TWindowRig();

    TTempProgramDir &Dir() { return dir_; }
    TFixedClock &Clock() { return clock_; }
    // Writes into the program directory; one builder per rig, so weeks add up.
    TStoreBuilder &Store() { return store_; }

    // The window, started on what the directory and settings hold now; shown
    // (the form storage restores itself then) unless asked otherwise.
    TSkarvelForm *OpenForm(bool show = true);
    TSkarvelForm *Form() const { return form_.get(); }
    // Closes the window as the user would, saving what it keeps.
    void CloseForm();

private:
    TTempProgramDir dir_;
    TFixedClock clock_;
    TStoreBuilder store_;
    std::unique_ptr<TSkarvelForm> form_;
};

// Fails the running test when a queued dialog answer was left unused, and
// drops the leftovers so the next test starts clean.
void ExpectDialogAnswersUsed();
