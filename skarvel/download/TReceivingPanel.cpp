/*
 * The receiving panel runs two blocking steps, the update check and the download, through
 * listings_, and it serves as that transfer's outputs. The transfer calls back ChooseWeek, Ask,
 * Tell, ReportError, ShowProgress, ClearOffers, ListOffers and NewWeekReceived, which all land
 * here. Three action buttons share one grid cell, and ShowOnly picks the visible one. Each click
 * handler brackets its step with BeginStep and EndStep, which own the buttons while stepRunning_
 * is set. Progress text goes through a TCoalescedText, and every dialog flushes it first.
 */
#include "skarvel/download/TReceivingPanel.h"

#include "skarvel/download/TForm7.h"
#include "skarvel/net/TTransferSession.h"
#include "skarvel/widgets/Controls.h"
#include "skarvel/widgets/TCoalescedText.h"
#include "skarvel/widgets/TDialogs.h"
#include "common/TTextTable.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

QToolButton *makeActionButton(QWidget *parent, const char *name, const QString &caption)
{
    // The minimum width keeps the stacked buttons the same size, so switching between them does
    // not move the layout.
    auto *b = MakeFlatButton(parent, QLatin1String(name), caption, TFlatKind::Push);
    b->setMinimumWidth(260);
    return b;
}

} // namespace

TReceivingPanel::TReceivingPanel(TTransferSession &transfer, TSettingsStore &store,
                                 QWidget *parent)
    : QWidget(parent), transfer_(transfer), store_(store), listings_(transfer, store, *this)
{
    setObjectName(QStringLiteral("Panel6"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 4);

    // The three buttons fill one cell, so they cover each other exactly.
    auto *buttons = new QGridLayout;
    // The empty column 1 takes the spare width, which keeps the buttons at the left.
    buttons->setColumnStretch(1, 1);
    FlatSpeedButton19 = makeActionButton(this, "FlatSpeedButton19", QStringLiteral("Проверить наличие новой программки"));
    FlatSpeedButton20 = makeActionButton(this, "FlatSpeedButton20", QStringLiteral("Получить отмеченные телепрограммы"));
    FlatSpeedButton27 = makeActionButton(this, "FlatSpeedButton27", QStringLiteral("Прервать сеанс связи"));
    for (QToolButton *b : {FlatSpeedButton19, FlatSpeedButton20, FlatSpeedButton27})
        buttons->addWidget(b, 0, 0);
    // Only the check button starts visible; Enter, BeginStep and EndStep switch between the three
    // from here on.
    FlatSpeedButton20->setVisible(false);
    FlatSpeedButton27->setVisible(false);
    connect(FlatSpeedButton19, &QToolButton::clicked, this, &TReceivingPanel::FlatSpeedButton19Click);
    connect(FlatSpeedButton20, &QToolButton::clicked, this, &TReceivingPanel::FlatSpeedButton20Click);
    connect(FlatSpeedButton27, &QToolButton::clicked, this, &TReceivingPanel::FlatSpeedButton27Click);
    grid->addLayout(buttons, 0, 0, 1, 2);

    FlatMemo1 = new QPlainTextEdit(this);
    FlatMemo1->setObjectName(QStringLiteral("FlatMemo1"));
    FlatMemo1->setReadOnly(true);
    FlatMemo1->setFixedHeight(48);
    FlatMemo1->setAccessibleName(QStringLiteral("Сообщения"));
    // Progress passes through the coalescer, which writes the text into the memo through this
    // callback; Flush puts pending text on screen at once.
    messages_ = new TCoalescedText([this](const QString &text) { FlatMemo1->setPlainText(text); },
                                   TCoalescedText::DefaultIntervalMs, this);
    grid->addWidget(FlatMemo1, 1, 0, 1, 2);

    CheckBoxMarkAll = MakeCheckBox(this, QStringLiteral("CheckBoxMarkAll"), QStringLiteral("&Отметить все"));
    CheckBoxMarkAll->setEnabled(false);
    grid->addWidget(CheckBoxMarkAll, 2, 0);

    CheckListBox2 = new QListWidget(this);
    CheckListBox2->setObjectName(QStringLiteral("CheckListBox2"));
    CheckListBox2->setAccessibleName(QStringLiteral("Каналы на сервере"));
    grid->addWidget(CheckListBox2, 3, 0);
    // clicked is used rather than toggled: it fires only on a user click, so the setChecked in
    // UpdateMarkAll does not loop back and recheck every item.
    connect(CheckBoxMarkAll, &QCheckBox::clicked, this, [this](bool all) {
        for (int i = 0; i < CheckListBox2->count(); ++i)
            CheckListBox2->item(i)->setCheckState(all ? Qt::Checked : Qt::Unchecked);
    });
    // Every change of a check mark re-evaluates the mark-all box, including the ones made by the
    // mark-all lambda itself.
    connect(CheckListBox2, &QListWidget::itemChanged, this, &TReceivingPanel::UpdateMarkAll);

    Panel12 = new QFrame(this);
    Panel12->setObjectName(QStringLiteral("Panel12"));
    Panel12->setFrameShape(QFrame::StyledPanel);
    Panel12->setMinimumWidth(120);
    grid->addWidget(Panel12, 2, 1, 3, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);

    BuildGuideControls();

    // The guide addresses share the column of the channel list, so the panel
    // still fits the smallest window.
    auto *addresses = new QWidget(this);
    addresses->setObjectName(QStringLiteral("GuideAddressArea"));
    grid->addWidget(addresses, 4, 0);
    grid->setRowStretch(4, 1);
    BuildGuideAddressControls(addresses);

    Panel7 = new TStatusPanel(this, QStringLiteral("Panel7"));
    grid->addWidget(Panel7, 5, 0, 1, 2);

    // While connected the abort button takes the place of the other two; during
    // a step of this panel it is there from the start to the end.
    connect(&transfer_, &TTransferSession::Connected, this, [this] { ShowOnly(FlatSpeedButton27); });
    connect(&transfer_, &TTransferSession::Disconnected, this, [this] {
        // Disconnected can arrive in the middle of a step. The abort button then stays visible
        // until EndStep replaces it.
        if (!stepRunning_)
            FlatSpeedButton27->setVisible(false);
    });
}

TReceivingPanel::~TReceivingPanel() = default;

void TReceivingPanel::RetranslateUi()
{
    const bool russian = TTextTable::LanguageOffset() == TTextTable::Russian;
    FlatSpeedButton19->setText(TextOf(6));
    FlatSpeedButton20->setText(TextOf(7));
    FlatSpeedButton27->setText(TextOf(10));
    RetranslateGuideControls();
    RetranslateGuideAddressControls();
    CheckBoxMarkAll->setText(russian ? QStringLiteral("&Отметить все") : QStringLiteral("&Mark all"));
    FlatMemo1->setAccessibleName(russian ? QStringLiteral("Сообщения") : QStringLiteral("Messages"));
    CheckListBox2->setAccessibleName(russian ? QStringLiteral("Каналы на сервере")
                                             : QStringLiteral("Channels on the server"));
    Panel7->RetranslateUi();
}


void TReceivingPanel::Enter()
{
    // During a step BeginStep and EndStep own the buttons, so entering the panel changes nothing.
    if (stepRunning_)
        return;
    // downloadReady_ is set by EndStep, so the panel reopens on the download button only after a
    // check that listed channels.
    QToolButton *inForce = downloadReady_ ? FlatSpeedButton20 : FlatSpeedButton19;
    ShowOnly(inForce);
    inForce->setEnabled(true);
}

void TReceivingPanel::ShowOnly(QToolButton *button)
{
    // Hidden first, so two captions are never drawn over each other.
    for (QToolButton *b : {FlatSpeedButton19, FlatSpeedButton20, FlatSpeedButton27})
        if (b != button)
            b->setVisible(false);
    // A null button leaves all three hidden.
    if (button)
        button->setVisible(true);
}

void TReceivingPanel::EnableDownloadControls(bool enabled)
{
    // transferring_ feeds StoreBusy, which UpdateGuideButtons reads, so it has to be set before
    // that call.
    transferring_ = !enabled;
    emit TransferRunning(!enabled);
    CheckListBox2->setEnabled(enabled);
    // A guide writes into the same store: never both at once.
    OpenGuideButton->setEnabled(enabled);
    UpdateGuideButtons();
    // The list's enabled state has just changed, and the mark-all box follows it.
    UpdateMarkAll();
}

void TReceivingPanel::UpdateMarkAll()
{
    int marked = 0;
    for (int i = 0; i < CheckListBox2->count(); ++i)
        marked += CheckListBox2->item(i)->checkState() == Qt::Checked;
    CheckBoxMarkAll->setEnabled(CheckListBox2->isEnabled() && CheckListBox2->count() > 0);
    // Checked only when every item is checked, and an empty list leaves it unchecked. For example,
    // with 3 items and 2 checked the box is clear; checking the third raises itemChanged and the
    // box becomes checked.
    CheckBoxMarkAll->setChecked(CheckListBox2->count() > 0 && marked == CheckListBox2->count());
}

void TReceivingPanel::BeginStep(QToolButton *own)
{
    // Clearing the abort first keeps an abort left over from an earlier step from ending this one
    // at once.
    transfer_.ClearAbort();
    stepRunning_ = true;
    own->setEnabled(false);
    EnableDownloadControls(false);
    // The abort button works from the start, while the connection is being made too.
    ShowOnly(FlatSpeedButton27);
}

void TReceivingPanel::EndStep(QToolButton *inForce)
{
    // The last progress text reaches the memo before the buttons change back.
    messages_->Flush();
    stepRunning_ = false;
    // The next button is remembered, so Enter can restore it when the panel is entered again.
    downloadReady_ = inForce == FlatSpeedButton20;
    ShowOnly(inForce);
    inForce->setEnabled(true);
    EnableDownloadControls(true);
}

void TReceivingPanel::FlatSpeedButton19Click()
{
    BeginStep(FlatSpeedButton19);
    // With no address source set, an empty address is passed on.
    listings_.CheckForUpdate(listingsAddress_ ? listingsAddress_() : QString());
    // The session is closed after every check, whatever the outcome.
    transfer_.CloseSession();
    // The download is offered only for a list to download from.
    EndStep(CheckListBox2->count() > 0 ? FlatSpeedButton20 : FlatSpeedButton19);
}

void TReceivingPanel::FlatSpeedButton20Click()
{
    BeginStep(FlatSpeedButton20);
    // The marks are taken by row, so they line up with the order ListOffers added the offers in.
    QList<bool> marked;
    for (int i = 0; i < CheckListBox2->count(); ++i)
        marked.append(CheckListBox2->item(i)->checkState() == Qt::Checked);
    const auto end = listings_.Download(listingsAddress_ ? listingsAddress_() : QString(), marked);
    transfer_.CloseSession();
    // After any download the check button is next; the channel list stays filled.
    EndStep(FlatSpeedButton19);
    // The newest week is shown when this download stored something.
    if (end != TListingsTransfer::TStepEnd::Error && listings_.ReceivedCount() > 0)
        emit ChannelsReceived();
}

void TReceivingPanel::FlatSpeedButton27Click()
{
    // This only asks the session to abort. The running step returns through its own path, and its
    // handler's EndStep restores the buttons.
    transfer_.Abort();
}

QString TReceivingPanel::ChooseWeek(const QStringList &labels)
{
    messages_->Flush();
    // window() is the parent, so the week choice opens over the main window and not only over the
    // panel.
    return TForm7::ChooseWeek(window(), labels);
}

bool TReceivingPanel::Ask(const QString &question)
{
    // A box shows over the latest state, not one a burst left waiting.
    messages_->Flush();
    return TDialogs::Question(this, question);
}

void TReceivingPanel::Tell(const QString &text)
{
    messages_->Flush();
    TDialogs::Message(this, text);
}

void TReceivingPanel::ReportError(const QString &text)
{
    messages_->Flush();
    TDialogs::Error(this, text);
}

void TReceivingPanel::ShowProgress(const QString &text)
{
    // Progress is not flushed, so quick bursts are merged into fewer redraws.
    messages_->Show(text);
}

void TReceivingPanel::ClearOffers()
{
    CheckListBox2->clear();
    // With the list empty, UpdateMarkAll disables and clears the mark-all box.
    UpdateMarkAll();
}

void TReceivingPanel::ListOffers(const QList<TListingsUpdater::TOffer> &offers)
{
    for (const auto &offer : offers) {
        auto *item = new QListWidgetItem(offer.name, CheckListBox2);
        // Each setCheckState on an item already in the list raises itemChanged, and so runs
        // UpdateMarkAll; the call after the loop covers an empty offer list.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(offer.marked ? Qt::Checked : Qt::Unchecked);
    }
    UpdateMarkAll();
}

void TReceivingPanel::NewWeekReceived(const QString &label)
{
    emit WeekReceived(label);
}
