// The receiving panel: its controls, the listings server field of the settings
// panel, and the one HTTP session of the window with its status display.
#include "common/TSettingsStore.h"
#include "skarvel/download/THttpSession.h"
#include "skarvel/download/TListingsUpdater.h"
#include "skarvel/shell/FlatButton.h"
#include "skarvel/shell/TDialogs.h"
#include "skarvel/shell/TSkarvelForm.h"
#include "skarvel/shell/TTextTable.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>

namespace {

// All three action buttons share this minimum width of 260, so changing which of them is visible
// in their shared cell keeps the row's width.
QToolButton *makeActionButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = MakeFlatButton(parent, QLatin1String(name), caption, TFlatKind::Push);
    b->setMinimumWidth(260);
    return b;
}

// Builds a sunken, framed label of fixed height 19 for transfer state text. Both status panels
// come from here, and ShowTransferState can write the same text to each.
QLabel *makeStatusPanel(QWidget *parent, const char *name)
{
    auto *p = new QLabel(parent);
    p->setObjectName(QLatin1String(name));
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setFixedHeight(19);
    p->setAccessibleName(QStringLiteral("Состояние связи"));
    return p;
}

} // namespace

// Lays out Panel6 as four grid rows: the action buttons, the read-only message box, the server's
// channel list beside Panel12, and the status panel. Only row 2 stretches, so extra height goes to
// the channel list. The news panel's status label is also made here, because ShowTransferState
// writes to it as well.
void TSkarvelForm::BuildReceivingPanel()
{
    auto *grid = new QGridLayout(Panel6);
    grid->setContentsMargins(8, 8, 8, 4);

    // The three buttons fill one cell, so they cover each other exactly.
    auto *buttons = new QGridLayout;
    // Column 1 of the button grid stays empty and takes the stretch, so the buttons keep to the
    // left at their own width.
    buttons->setColumnStretch(1, 1);
    FlatSpeedButton19 = makeActionButton(Panel6, "FlatSpeedButton19", QStringLiteral("Проверить наличие новой программки"));
    FlatSpeedButton20 = makeActionButton(Panel6, "FlatSpeedButton20", QStringLiteral("Получить отмеченные телепрограммы"));
    FlatSpeedButton27 = makeActionButton(Panel6, "FlatSpeedButton27", QStringLiteral("Прервать сеанс связи"));
    for (QToolButton *b : {FlatSpeedButton19, FlatSpeedButton20, FlatSpeedButton27})
        buttons->addWidget(b, 0, 0);
    // Only the check button shows at first. NMHTTP1Connect shows the abort button and hides the
    // other two, and NMHTTP1Disconnect hides the abort button again.
    FlatSpeedButton20->setVisible(false);
    FlatSpeedButton27->setVisible(false);
    connect(FlatSpeedButton19, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton19Click);
    connect(FlatSpeedButton20, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton20Click);
    connect(FlatSpeedButton27, &QToolButton::clicked, this, &TSkarvelForm::FlatSpeedButton27Click);
    grid->addLayout(buttons, 0, 0, 1, 2);

    FlatMemo1 = new QPlainTextEdit(Panel6);
    FlatMemo1->setObjectName(QStringLiteral("FlatMemo1"));
    FlatMemo1->setReadOnly(true);
    // The fixed height keeps the message box out of the stretch meant for the channel list.
    FlatMemo1->setFixedHeight(48);
    FlatMemo1->setAccessibleName(QStringLiteral("Сообщения"));
    grid->addWidget(FlatMemo1, 1, 0, 1, 2);

    CheckListBox2 = new QListWidget(Panel6);
    CheckListBox2->setObjectName(QStringLiteral("CheckListBox2"));
    CheckListBox2->setAccessibleName(QStringLiteral("Каналы на сервере"));
    grid->addWidget(CheckListBox2, 2, 0);

    Panel12 = new QFrame(Panel6);
    Panel12->setObjectName(QStringLiteral("Panel12"));
    Panel12->setFrameShape(QFrame::StyledPanel);
    Panel12->setMinimumWidth(120);
    grid->addWidget(Panel12, 2, 1);
    // Column 0 gets two thirds of the spare width and column 1 one third, so 300 spare pixels
    // split into 200 and 100.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    Panel7 = makeStatusPanel(Panel6, "Panel7");
    grid->addWidget(Panel7, 3, 0, 1, 2);

    // The news panel lays its controls out at fixed spots; its status panel
    // lives at its foot, beside the source buttons.
    Panel11 = makeStatusPanel(Panel10, "Panel11");
    // The height of 19 equals the fixed height set in makeStatusPanel, so the geometry and the
    // size constraint agree.
    Panel11->setGeometry(8, 320, 185, 19);
}

// Builds the settings group for the listings server address and the transfer time-out, and returns
// it for the caller to place. The address starts from the stored Main/ListingsUrl value, with
// DefaultListingsUrl as the default passed to the read.
QWidget *TSkarvelForm::BuildListingsUrlGroup(QWidget *panel)
{
    auto *group = new QGroupBox(QStringLiteral("Сервер телепрограмм"), panel);
    group->setObjectName(QStringLiteral("GroupBoxListings"));
    auto *form = new QFormLayout(group);

    ListingsUrlEdit = new QLineEdit(group);
    ListingsUrlEdit->setObjectName(QStringLiteral("ListingsUrlEdit"));
    ListingsUrlEdit->setAccessibleName(QStringLiteral("Адрес сервера телепрограмм"));
    // The window's store opens after the panels are built; read the one value directly.
    ListingsUrlEdit->setText(TSettingsStore().ReadText(QStringLiteral("Main"), QStringLiteral("ListingsUrl"),
                                                       TListingsUpdater::DefaultListingsUrl()));
    auto *urlLabel = new QLabel(QStringLiteral("Адрес"), group);
    urlLabel->setBuddy(ListingsUrlEdit);
    form->addRow(urlLabel, ListingsUrlEdit);

    Label25 = new QLabel(QStringLiteral("TimeOut, sec"), group);
    Label25->setObjectName(QStringLiteral("Label25"));
    RxSpinEdit11 = new QSpinBox(group);
    RxSpinEdit11->setObjectName(QStringLiteral("RxSpinEdit11"));
    // The time-out runs from 0 to 900 seconds in steps of 10, starting at 300.
    // THttpSession::OpenSession multiplies it by 1000, and at 0 no timer is started, so 0 turns
    // the time-out off.
    RxSpinEdit11->setRange(0, 900);
    RxSpinEdit11->setSingleStep(10);
    RxSpinEdit11->setValue(300);
    RxSpinEdit11->setAccessibleName(QStringLiteral("TimeOut, sec"));
    Label25->setBuddy(RxSpinEdit11);
    form->addRow(Label25, RxSpinEdit11);
    return group;
}

// Normalizes the typed address and saves it under Main/ListingsUrl. An empty result from
// NormalizeBaseUrl means the address was refused: its error is reported and nothing is written. A
// failed write reports the store's last error.
void TSkarvelForm::SaveListingsUrl()
{
    // The window may have closed while an earlier step of the save waited.
    if (!Settings())
        return;
    QString error;
    const QString url = TListingsUpdater::NormalizeBaseUrl(ListingsUrlEdit->text(), &error);
    if (url.isEmpty()) {
        ReportError(error);
        return;
    }
    // The field shows the normalized form even when the write below fails.
    ListingsUrlEdit->setText(url);
    if (!Settings()->WriteText(QStringLiteral("Main"), QStringLiteral("ListingsUrl"), url))
        ReportError(Settings()->LastError());
}

// Returns the normalized base address from the field, or an empty string with error set when
// NormalizeBaseUrl refuses it.
QString TSkarvelForm::ListingsBaseUrl(QString *error) const
{
    return TListingsUpdater::NormalizeBaseUrl(ListingsUrlEdit->text(), error);
}

QString TSkarvelForm::OpenListingsSession(QString *error)
{
    const QString base = ListingsBaseUrl(error);
    // && stops at an empty base, so a refused address never opens a session. Either failure gives
    // an empty string, with error set by the step that failed.
    return !base.isEmpty() && OpenSession(error) ? base : QString();
}

// Reads the proxy settings from controls found by object name. A missing checkbox reads as
// unchecked and a missing edit as empty, so without the proxy group use is false and requests go
// direct.
TProxyParameters TSkarvelForm::ProxyParameters() const
{
    // The proxy group is built by the settings panel; read whatever of it exists.
    auto checked = [this](const char *name) {
        const auto *box = findChild<QCheckBox *>(QLatin1String(name));
        return box && box->isChecked();
    };
    auto text = [this](const char *name) {
        const auto *edit = findChild<QLineEdit *>(QLatin1String(name));
        return edit ? edit->text() : QString();
    };
    TProxyParameters p;
    p.use = checked("CheckBox1");
    p.host = text("Edit1");
    p.port = text("Edit2");
    p.passwordRequired = checked("CheckBox2");
    p.login = text("Edit3");
    p.password = text("Edit4");
    return p;
}

// ---------------------------------------------------------------------------
// The session

bool TSkarvelForm::OpenSession(QString *error)
{
    // One session at a time: HttpSession is set on success and cleared only by CloseSession.
    if (HttpSession) {
        *error = QStringLiteral("Another transfer is still in progress");
        return false;
    }
    auto *session = new THttpSession(this);
    // A refused proxy port makes OpenSession fail. The session is deleted here because HttpSession
    // was never pointed at it.
    if (!session->OpenSession(RxSpinEdit11->value(), ProxyParameters(), error)) {
        delete session;
        return false;
    }
    connect(session, &THttpSession::HostResolved, this, &TSkarvelForm::NMHTTP1HostResolved);
    connect(session, &THttpSession::Connected, this, &TSkarvelForm::NMHTTP1Connect);
    connect(session, &THttpSession::PacketSent, this, &TSkarvelForm::NMHTTP1PacketSent);
    connect(session, &THttpSession::PacketRecvd, this, &TSkarvelForm::NMHTTP1PacketRecvd);
    connect(session, &THttpSession::Success, this, &TSkarvelForm::NMHTTP1Success);
    connect(session, &THttpSession::Failure, this, &TSkarvelForm::NMHTTP1Failure);
    connect(session, &THttpSession::Disconnected, this, &TSkarvelForm::NMHTTP1Disconnect);
    connect(session, &THttpSession::ConnectionFailed, this, &TSkarvelForm::NMHTTP1ConnectionFailed);
    // The session calls this when a host cannot be found. THttpSession::Resolve allows the name it
    // returns one more attempt.
    session->SetInvalidHostHandler([this](QString *host) { return NMHTTP1InvalidHost(host); });
    HttpSession = session;
    return true;
}

// HttpSession is cleared before anything else, so handlers that test it stop touching the session
// from here on.
void TSkarvelForm::CloseSession()
{
    THttpSession *session = HttpSession;
    HttpSession = nullptr;
    if (!session)
        return;
    // A Get still waiting further up the stack must return before the session goes.
    if (session->IsBusy()) {
        // Abort fails the wait, which quits its loop. deleteLater defers the delete to the event
        // loop instead of destroying the object under the running Get.
        session->Abort();
        session->deleteLater();
    } else {
        delete session;
    }
}

void TSkarvelForm::ShowTransferState(const QString &text, bool bothPanels)
{
    // Panel7 always receives the text. Success and failure pass false, so their text stays off
    // Panel11.
    Panel7->setText(text);
    if (bothPanels)
        Panel11->setText(text);
}

void TSkarvelForm::NMHTTP1HostResolved()
{
    ShowTransferState(TextOf(73));
}

void TSkarvelForm::NMHTTP1Connect()
{
    ShowTransferState(TextOf(71));
    FlatSpeedButton27->setVisible(true);
    FlatSpeedButton19->setVisible(false);
    FlatSpeedButton20->setVisible(false);
}

void TSkarvelForm::NMHTTP1PacketSent()
{
    // Guarded because CloseSession may already have cleared HttpSession. For 1024 sent of 4096,
    // the panel shows 1024, then TextOf(69), then 4096, then TextOf(70).
    if (HttpSession)
        ShowTransferState(QString::number(HttpSession->BytesSent()) + TextOf(69) +
                          QString::number(HttpSession->BytesTotal()) + TextOf(70));
}

void TSkarvelForm::NMHTTP1PacketRecvd()
{
    // BytesRecvd counts only body bytes, the same measure as BytesTotal.
    if (HttpSession)
        ShowTransferState(QString::number(HttpSession->BytesRecvd()) + TextOf(69) +
                          QString::number(HttpSession->BytesTotal()) + TextOf(70));
}

void TSkarvelForm::NMHTTP1Success()
{
    ShowTransferState(QStringLiteral("Get Succeeded"), false);
}

void TSkarvelForm::NMHTTP1Failure()
{
    ShowTransferState(QStringLiteral("Get Failed"), false);
}

void TSkarvelForm::NMHTTP1Disconnect()
{
    ShowTransferState(TextOf(72));
    // Hides only the abort button. Neither of the other two buttons is shown again here.
    FlatSpeedButton27->setVisible(false);
}

void TSkarvelForm::NMHTTP1ConnectionFailed()
{
    TDialogs::Message(this, TextOf(75));
}

// Returns false when the user cancels, leaving host unchanged. Otherwise it returns the typed
// text, which Resolve trims and refuses when blank.
bool TSkarvelForm::NMHTTP1InvalidHost(QString *host)
{
    QString text;
    if (!TDialogs::InputText(this, QStringLiteral("Invalid Host!"), QStringLiteral("Specify a new host:"), &text))
        return false;
    *host = text;
    return true;
}

void TSkarvelForm::FlatSpeedButton27Click()
{
    if (HttpSession)
        HttpSession->Abort();
    // The flag is set even when there is no session, and nothing in this file clears it.
    AbortRequested = true;
}
