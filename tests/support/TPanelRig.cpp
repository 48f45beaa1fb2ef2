/*
 * Builds each panel alone around the rig's shared objects, and sets up and later undoes the global
 * state those panels use: the settings file, the clock instance and dialog recording. Each panel
 * getter looks for an existing direct child of the host widget of that type and builds one only
 * when there is none, so a rig holds at most one panel of each kind. The settings store is created
 * on first use, so a test can write settings before any panel reads them.
 */
#include "tests/support/TPanelRig.h"

#include "common/TTextTable.h"
#include "skarvel/download/TReceivingPanel.h"
#include "skarvel/listings/TViewingPanel.h"
#include "skarvel/news/TNewsPanel.h"
#include "skarvel/print/TPrintingPanel.h"
#include "skarvel/settings/TSettingsPanel.h"
#include "skarvel/widgets/TDialogs.h"
#include "tests/support/TWindowRig.h"

#include <QtTest>

TPanelRig::TPanelRig(const QDateTime &now) : clock_(now), store_(dir_), host_(std::make_unique<QWidget>())
{
    ResetSettingsFile();
    // A default, invalid QDateTime leaves the global clock untouched, so the system clock runs.
    if (now.isValid())
        TClock::SetInstance(&clock_);
    TDialogs::SetRecordOnly(true);
    TDialogs::ClearShown();
    TDialogs::ClearAnswers();
}

TPanelRig::~TPanelRig()
{
    // Dropping the host first destroys the panels while the clock, the storage and the dialog
    // recording they refer to are still in place.
    host_.reset();
    TClock::SetInstance(nullptr);
    // Fails the test if a queued dialog answer was never used, then clears the answers.
    ExpectDialogAnswersUsed();
    TDialogs::ClearShown();
}

TSettingsStore &TPanelRig::Settings()
{
    if (!settings_)
        settings_ = std::make_unique<TSettingsStore>();
    return *settings_;
}

template <class T, class Make> T &TPanelRig::build(Make make)
{
    // Only direct children are searched, so widgets nested inside a panel never match. make()
    // parents the new panel on host_, which is how the next call finds it.
    if (T *built = host_->findChild<T *>(QString(), Qt::FindDirectChildrenOnly))
        return *built;
    return *make();
}

TViewingPanel &TPanelRig::Viewing()
{
    return build<TViewingPanel>([this] { return new TViewingPanel(week_, font_, storage_, host_.get()); });
}

TPrintingPanel &TPanelRig::Printing()
{
    return build<TPrintingPanel>([this] { return new TPrintingPanel(week_, font_, storage_, host_.get()); });
}

TReceivingPanel &TPanelRig::Receiving()
{
    return build<TReceivingPanel>([this] { return new TReceivingPanel(transfer_, Settings(), host_.get()); });
}

TNewsPanel &TPanelRig::News()
{
    return build<TNewsPanel>([this] { return new TNewsPanel(transfer_, font_, Settings(), host_.get()); });
}

TSettingsPanel &TPanelRig::SettingsPanel()
{
    return build<TSettingsPanel>([this] { return new TSettingsPanel(week_, font_, storage_, Settings(), host_.get()); });
}

// -- The settings panel in a language --

TSettingsPanel &TPanelRig::SettingsPanelIn(bool russian)
{
    TSettingsPanel &panel = SettingsPanel();
    // Qt::UniqueConnection keeps repeated calls from connecting the retranslation more than once.
    QObject::connect(&panel, &TSettingsPanel::LanguageChosen, &panel, &TSettingsPanel::RetranslateUi,
                     Qt::UniqueConnection);
    // The language offset is global in TTextTable. It is set before RetranslateUi so the panel's
    // texts come out in that language.
    TTextTable::SetLanguageOffset(russian ? TTextTable::Russian : TTextTable::English);
    panel.RetranslateUi();
    return panel;
}

void TPanelRig::Show(QWidget &panel)
{
    // The panel stack's place in a 660 x 487 window, below the top strip.
    host_->resize(660, 487);
    panel.setGeometry(0, 0, 660, 430);
    host_->show();
    panel.show();
    // QVERIFY returns early from Show if the host is not exposed in time.
    QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
}

void TPanelRig::RestoreStorage()
{
    storage_.RestoreAdded(Settings());
}
