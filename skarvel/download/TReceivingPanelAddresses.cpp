// The receiving panel's guide addresses: the rows of the list kept in the
// settings file, their editing, and the refresh the window runs on its own.
#include "skarvel/download/TReceivingPanel.h"

#include "common/Messages.h"
#include "common/TSettingsStore.h"
#include "skarvel/download/TGuideAddressDialog.h"
#include "skarvel/guides/GuideAddresses.h"
#include "skarvel/guides/TGuideRefresh.h"
#include "skarvel/net/TTransferSession.h"
#include "skarvel/widgets/Controls.h"
#include "skarvel/widgets/TCoalescedText.h"
#include "skarvel/widgets/TDialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

void TReceivingPanel::BuildGuideAddressControls(QWidget *area)
{
    // Four buttons sit above a two-column list that spans all five grid columns. Column 3
    // stretches, so the refresh button sits apart at the right.
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    AddGuideButton = MakeFlatButton(area, QStringLiteral("AddGuideButton"), QString());
    EditGuideButton = MakeFlatButton(area, QStringLiteral("EditGuideButton"), QString());
    RemoveGuideButton = MakeFlatButton(area, QStringLiteral("RemoveGuideButton"), QString());
    RefreshGuidesButton = MakeFlatButton(area, QStringLiteral("RefreshGuidesButton"), QString());
    grid->addWidget(AddGuideButton, 0, 0);
    grid->addWidget(EditGuideButton, 0, 1);
    grid->addWidget(RemoveGuideButton, 0, 2);
    grid->setColumnStretch(3, 1);
    grid->addWidget(RefreshGuidesButton, 0, 4);

    // Its header names it on screen: "Guide address", "Last refresh".
    GuideList = new QTreeWidget(area);
    GuideList->setObjectName(QStringLiteral("GuideList"));
    GuideList->setColumnCount(2);
    GuideList->setRootIsDecorated(false);
    GuideList->setUniformRowHeights(true);
    GuideList->setAllColumnsShowFocus(true);
    GuideList->header()->setStretchLastSection(true);
    GuideList->setColumnWidth(0, 200);
    GuideList->setMinimumHeight(40);
    grid->addWidget(GuideList, 1, 0, 1, 5);

    connect(AddGuideButton, &QToolButton::clicked, this, &TReceivingPanel::AddGuideButtonClick);
    connect(EditGuideButton, &QToolButton::clicked, this, &TReceivingPanel::EditGuideButtonClick);
    connect(RemoveGuideButton, &QToolButton::clicked, this, &TReceivingPanel::RemoveGuideButtonClick);
    connect(RefreshGuidesButton, &QToolButton::clicked, this, &TReceivingPanel::RefreshGuidesButtonClick);
    // Selecting a row updates the buttons; activating a row, by double-click or Enter, opens it
    // for editing.
    connect(GuideList, &QTreeWidget::currentItemChanged, this, &TReceivingPanel::UpdateGuideButtons);
    connect(GuideList, &QTreeWidget::itemActivated, this, &TReceivingPanel::EditGuideButtonClick);

    RetranslateGuideAddressControls();
    ShowGuideAddresses();
}

void TReceivingPanel::RetranslateGuideAddressControls()
{
    // The rows are reloaded at the end, so the state column is rebuilt along with the headers.
    GuideList->setHeaderLabels({Messages::Say("Guide address (XMLTV)", "Адрес телепрограммы (XMLTV)"),
                                Messages::Say("Last refresh", "Последнее обновление")});
    GuideList->setAccessibleName(Messages::Say("Guide addresses, refreshed on their own",
                                               "Адреса телепрограмм, обновляются сами"));
    AddGuideButton->setText(Messages::Say("Add…", "Добавить…"));
    EditGuideButton->setText(Messages::Say("Edit…", "Изменить…"));
    RemoveGuideButton->setText(Messages::Say("Remove", "Удалить"));
    RefreshGuidesButton->setText(Messages::Say("Refresh guides", "Обновить телепрограммы"));
    ShowGuideAddresses();
}

void TReceivingPanel::ShowGuideAddresses()
{
    // Returns when the list is not built yet, so there is nothing to fill.
    if (!GuideList)
        return;
    // The selection is kept by row index, not by address. For example, with rows 0–2 and row 2
    // current, removing row 1 leaves 2 rows: index 2 is out of range and nothing stays selected.
    const int current = GuideList->currentItem() ? GuideList->indexOfTopLevelItem(GuideList->currentItem()) : -1;
    GuideList->clear();
    for (const TGuideAddress &a : GuideAddresses::Load(store_)) {
        auto *item = new QTreeWidgetItem(GuideList, {a.url, GuideAddresses::StateText(a)});
        item->setToolTip(0, a.url);
        item->setToolTip(1, GuideAddresses::StateText(a));
    }
    if (current >= 0 && current < GuideList->topLevelItemCount())
        GuideList->setCurrentItem(GuideList->topLevelItem(current));
    UpdateGuideButtons();
}

void TReceivingPanel::UpdateGuideButtons()
{
    // Returns while the address buttons are not built yet.
    if (!RefreshGuidesButton)
        return;
    const bool refreshing = guides_ && guides_->Running();
    const bool chosen = GuideList->currentItem() != nullptr;
    EditGuideButton->setEnabled(chosen && !refreshing);
    RemoveGuideButton->setEnabled(chosen && !refreshing);
    // Refresh needs an attached refresh object, no refresh under way, at least one row, and no
    // transfer or guide import writing the store.
    RefreshGuidesButton->setEnabled(guides_ && !refreshing && GuideList->topLevelItemCount() > 0 && !StoreBusy());
}

void TReceivingPanel::SetGuideRefresh(TGuideRefresh *refresh)
{
    guides_ = refresh;
    if (!guides_)
        return;
    connect(guides_, &TGuideRefresh::AddressChanged, this, &TReceivingPanel::ShowGuideAddresses);
    connect(guides_, &TGuideRefresh::Started, this, &TReceivingPanel::GuideRefreshStarted);
    connect(guides_, &TGuideRefresh::Finished, this, &TReceivingPanel::GuideRefreshFinished);
    // A refresh already running when this one is attached is handled as if Started had just
    // arrived.
    if (guides_->Running())
        GuideRefreshStarted();
    UpdateGuideButtons();
}

bool TReceivingPanel::SaveGuideAddresses(const QList<TGuideAddress> &addresses)
{
    // On a failed save the store's error is shown and the rows stay as they were.
    if (!GuideAddresses::Save(store_, addresses)) {
        TDialogs::Error(this, store_.LastError());
        return false;
    }
    ShowGuideAddresses();
    return true;
}

bool TReceivingPanel::AddGuideAddress(const TGuideAddress &address)
{
    QString problem = GuideAddresses::CheckOptions(address);
    QList<TGuideAddress> list = GuideAddresses::Load(store_);
    for (const TGuideAddress &a : list)
        if (problem.isEmpty() && a.url == address.url)
            problem = Messages::Say("The address is in the list already: %1", "Адрес уже есть в списке: %1").arg(a.url);
    if (!problem.isEmpty()) {
        TDialogs::Error(this, problem);
        return false;
    }
    list.append(address);
    if (!SaveGuideAddresses(list))
        return false;
    // The appended address is selected as the last row.
    GuideList->setCurrentItem(GuideList->topLevelItem(GuideList->topLevelItemCount() - 1));
    // A new address brings its guide at once, as it would at the next start.
    if (guides_ && !guides_->Running() && !StoreBusy()) {
        // Only the new address is fetched. userRefresh_ records whether the fetch started, so
        // GuideRefreshFinished reports its outcome in a box.
        userRefresh_ = guides_->Start({address.url});
    }
    return true;
}

void TReceivingPanel::AddGuideButtonClick()
{
    // The address is asked; its time zone and day start are those beside "Open XMLTV Guide".
    QString url;
    // A cancelled box or blank text ends without any change.
    if (!TDialogs::InputText(this, Messages::Say("Add a guide address", "Добавить адрес телепрограммы"),
                             Messages::Say("XMLTV address (http:// or https://, plain or .gz):",
                                           "Адрес XMLTV (http:// или https://, обычный или .gz):"),
                             &url) ||
        url.trimmed().isEmpty())
        return;
    TGuideAddress a;
    a.url = url.trimmed();
    // When the combo text matches an offered zone, that item's data is stored; a zone typed by
    // hand and not in the list is stored as typed, trimmed.
    const int offered = GuideZoneBox->findText(GuideZoneBox->currentText());
    a.zone = offered >= 0 ? GuideZoneBox->itemData(offered).toString() : GuideZoneBox->currentText().trimmed();
    a.dayStartHour = GuideDayStartBox->value();
    AddGuideAddress(a);
}

// The stored row of the address chosen in the list, with the stored list;
// -1 when none is chosen or a refresh is writing the list.
int TReceivingPanel::ChosenGuideRow(QList<TGuideAddress> *list)
{
    if (!GuideList->currentItem() || (guides_ && guides_->Running()))
        return -1;
    // The list row is mapped onto the stored list read again here. If the stored list has fewer
    // entries, the result is -1.
    const int row = GuideList->indexOfTopLevelItem(GuideList->currentItem());
    *list = GuideAddresses::Load(store_);
    return row >= 0 && row < list->size() ? row : -1;
}

void TReceivingPanel::EditGuideButtonClick()
{
    QList<TGuideAddress> list;
    const int row = ChosenGuideRow(&list);
    if (row < 0)
        return;
    TGuideAddress a = list.at(row);
    // The dialog edits a copy, and a cancel leaves the stored list untouched.
    if (!TGuideAddressDialog::Edit(this, &a))
        return;
    // Another address is another guide: nothing of the old one's state applies.
    if (a.url != list.at(row).url) {
        // Only the options carry over; every other field starts from its default.
        const TGuideAddress options = a;
        a = TGuideAddress();
        a.url = options.url;
        a.zone = options.zone;
        a.dayStartHour = options.dayStartHour;
        a.everyHours = options.everyHours;
        a.limitMegabytes = options.limitMegabytes;
    }
    // The list was read from the store in ChosenGuideRow, so only this row differs from what is
    // stored.
    list[row] = a;
    SaveGuideAddresses(list);
}

void TReceivingPanel::RemoveGuideButtonClick()
{
    QList<TGuideAddress> list;
    const int row = ChosenGuideRow(&list);
    if (row < 0)
        return;
    if (!TDialogs::Question(this, Messages::Say("Remove the guide address %1? The weeks it brought stay.",
                                                "Удалить адрес телепрограммы %1? Принесенные им недели останутся.")
                                      .arg(list.at(row).url)))
        return;
    list.removeAt(row);
    SaveGuideAddresses(list);
}

void TReceivingPanel::RefreshGuidesButtonClick()
{
    if (!guides_)
        return;
    QString why;
    // StoreBusy is tested before Start, so a running transfer or import gets the general message.
    // Start fills why when it refuses for a reason of its own.
    userRefresh_ = !StoreBusy() && guides_->Start(guides_->All(), &why);
    if (!userRefresh_) {
        TDialogs::Error(this, why.isEmpty() ? Messages::Say("Another transfer or import is under way; try again after it",
                                                            "Идет другая передача или загрузка; повторите после нее")
                                            : why);
        return;
    }
}

void TReceivingPanel::GuideRefreshStarted()
{
    // Nothing else writes the store while the guides arrive.
    OpenGuideButton->setEnabled(false);
    // During a step BeginStep and EndStep own the check and download buttons. Their enabled state
    // is saved and restored only outside a step.
    if (!stepRunning_) {
        refreshCheckWasEnabled_ = FlatSpeedButton19->isEnabled();
        refreshDownloadWasEnabled_ = FlatSpeedButton20->isEnabled();
        FlatSpeedButton19->setEnabled(false);
        FlatSpeedButton20->setEnabled(false);
    }
    UpdateGuideButtons();
}

void TReceivingPanel::GuideRefreshFinished()
{
    // Opening a guide becomes possible again only if no transfer runs.
    OpenGuideButton->setEnabled(!transferring_);
    if (!stepRunning_) {
        FlatSpeedButton19->setEnabled(refreshCheckWasEnabled_);
        FlatSpeedButton20->setEnabled(refreshDownloadWasEnabled_);
    }
    ShowGuideAddresses();
    messages_->Flush();
    // An automatic refresh, or one that ends while the window closes, shows no box. userRefresh_
    // is cleared after this, so the next automatic refresh stays silent.
    if (!userRefresh_ || transfer_.WindowClosing())
        return;
    userRefresh_ = false;
    // One message for the whole refresh, each address on its line.
    QStringList lines;
    bool failed = false;
    for (const TGuideRefresh::TOutcome &o : guides_->Outcomes()) {
        lines.append(TGuideRefresh::OutcomeText(o));
        // One failed address turns the whole box into an error box. For example, with two
        // addresses done and one failed, an error box shows three lines.
        failed = failed || o.kind == TGuideRefresh::TOutcome::Kind::Failed;
    }
    // A refresh with no outcomes shows no box.
    if (lines.isEmpty())
        return;
    if (failed)
        TDialogs::Error(this, lines.join(QLatin1Char('\n')));
    else
        TDialogs::Message(this, lines.join(QLatin1Char('\n')));
}
