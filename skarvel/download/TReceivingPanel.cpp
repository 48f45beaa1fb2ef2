#include "skarvel/download/TReceivingPanel.h"

#include "skarvel/download/TForm7.h"
#include "skarvel/download/TTransferSession.h"
#include "skarvel/shell/Controls.h"
#include "skarvel/shell/TDialogs.h"
#include "skarvel/shell/TTextTable.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

QToolButton *makeActionButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = MakeFlatButton(parent, QLatin1String(name), caption, TFlatKind::Push);
    b->setMinimumWidth(260);
    return b;
}

} // namespace

TReceivingPanel::TReceivingPanel(TTransferSession &transfer, const std::unique_ptr<TSettingsStore> &store,
                                 QWidget *parent)
    : QWidget(parent), transfer_(transfer), store_(store), listings_(transfer, store, *this)
{
    setObjectName(QStringLiteral("Panel6"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 4);

    // The three buttons fill one cell, so they cover each other exactly.
    auto *buttons = new QGridLayout;
    buttons->setColumnStretch(1, 1);
    FlatSpeedButton19 = makeActionButton(this, "FlatSpeedButton19", QStringLiteral("Проверить наличие новой программки"));
    FlatSpeedButton20 = makeActionButton(this, "FlatSpeedButton20", QStringLiteral("Получить отмеченные телепрограммы"));
    FlatSpeedButton27 = makeActionButton(this, "FlatSpeedButton27", QStringLiteral("Прервать сеанс связи"));
    for (QToolButton *b : {FlatSpeedButton19, FlatSpeedButton20, FlatSpeedButton27})
        buttons->addWidget(b, 0, 0);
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
    grid->addWidget(FlatMemo1, 1, 0, 1, 2);

    CheckListBox2 = new QListWidget(this);
    CheckListBox2->setObjectName(QStringLiteral("CheckListBox2"));
    CheckListBox2->setAccessibleName(QStringLiteral("Каналы на сервере"));
    grid->addWidget(CheckListBox2, 2, 0);

    Panel12 = new QFrame(this);
    Panel12->setObjectName(QStringLiteral("Panel12"));
    Panel12->setFrameShape(QFrame::StyledPanel);
    Panel12->setMinimumWidth(120);
    grid->addWidget(Panel12, 2, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    BuildGuideControls();

    Panel7 = MakeStatusPanel(this, QStringLiteral("Panel7"));
    grid->addWidget(Panel7, 3, 0, 1, 2);

    // While connected the abort button takes the place of the other two.
    connect(&transfer_, &TTransferSession::Connected, this, [this] {
        FlatSpeedButton27->setVisible(true);
        FlatSpeedButton19->setVisible(false);
        FlatSpeedButton20->setVisible(false);
    });
    connect(&transfer_, &TTransferSession::Disconnected, this, [this] { FlatSpeedButton27->setVisible(false); });
}

TReceivingPanel::~TReceivingPanel() = default;

void TReceivingPanel::RetranslateUi()
{
    FlatSpeedButton19->setText(TextOf(6));
    FlatSpeedButton20->setText(TextOf(7));
    FlatSpeedButton27->setText(TextOf(10));
    RetranslateGuideControls();
}

void TReceivingPanel::Enter()
{
    FlatSpeedButton19->setVisible(true);
    FlatSpeedButton19->setEnabled(true);
}

void TReceivingPanel::EnableDownloadControls(bool enabled)
{
    transferring_ = !enabled;
    emit TransferRunning(!enabled);
    CheckListBox2->setEnabled(enabled);
    // A guide writes into the same store: never both at once.
    OpenGuideButton->setEnabled(enabled);
}

void TReceivingPanel::FlatSpeedButton19Click()
{
    transfer_.ClearAbort();
    FlatSpeedButton19->setEnabled(false);
    EnableDownloadControls(false);
    QString error;
    const bool ok = listings_.CheckForUpdate(listingsAddress_ ? listingsAddress_() : QString(), &error);
    FlatSpeedButton19->setVisible(false);
    FlatSpeedButton20->setVisible(true);
    FlatSpeedButton20->setEnabled(true);
    EnableDownloadControls(true);
    transfer_.CloseSession();
    // A window closed during the transfer has nobody left to tell.
    if (!ok && store_)
        TDialogs::Error(this, error);
}

void TReceivingPanel::FlatSpeedButton20Click()
{
    transfer_.ClearAbort();
    FlatSpeedButton20->setEnabled(false);
    EnableDownloadControls(false);
    QList<bool> marked;
    for (int i = 0; i < CheckListBox2->count(); ++i)
        marked.append(CheckListBox2->item(i)->checkState() == Qt::Checked);
    QString error;
    const bool ok = listings_.Download(listingsAddress_ ? listingsAddress_() : QString(), marked, &error);
    FlatSpeedButton19->setVisible(true);
    FlatSpeedButton20->setVisible(false);
    EnableDownloadControls(true);
    transfer_.CloseSession();
    if (!ok) {
        if (store_)
            TDialogs::Error(this, error);
        return;
    }
    emit ChannelsReceived();
}

void TReceivingPanel::FlatSpeedButton27Click()
{
    transfer_.Abort();
}

QString TReceivingPanel::ChooseWeek(const QStringList &labels)
{
    return TForm7::ChooseWeek(window(), labels);
}

bool TReceivingPanel::Ask(const QString &question)
{
    return TDialogs::Question(this, question);
}

void TReceivingPanel::Tell(const QString &text)
{
    TDialogs::Message(this, text);
}

void TReceivingPanel::ReportError(const QString &text)
{
    TDialogs::Error(this, text);
}

void TReceivingPanel::ShowProgress(const QString &text)
{
    FlatMemo1->setPlainText(text);
}

void TReceivingPanel::ClearOffers()
{
    CheckListBox2->clear();
}

void TReceivingPanel::ListOffers(const QList<TListingsUpdater::TOffer> &offers)
{
    for (const auto &offer : offers) {
        auto *item = new QListWidgetItem(offer.name, CheckListBox2);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(offer.marked ? Qt::Checked : Qt::Unchecked);
    }
}

void TReceivingPanel::NewWeekReceived(const QString &label)
{
    emit WeekReceived(label);
}
