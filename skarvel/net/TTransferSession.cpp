/*
 * Keeps at most one THttpSession for the window and relays its notifications as status text.
 * OpenSession builds the session from the time-out, proxy, identification and limit sources, then
 * wires each session signal to a handler here. CloseSession and CloseWindow end it through
 * EndSession, which defers deletion while a Get is still running. Abort reaches the live session
 * and also raises a flag that outlives it until ClearAbort.
 */
#include "skarvel/net/TTransferSession.h"

#include "common/Messages.h"
#include "common/TTextTable.h"

TTransferSession::TTransferSession(QObject *parent) : QObject(parent)
{
}

TTransferSession::~TTransferSession()
{
    // Quietly: whoever listens to Closed may be half gone by now.
    EndSession();
}

bool TTransferSession::OpenSession(QString *error)
{
    if (session_) {
        *error = Messages::Say("Another transfer is still in progress", "Еще идет другая передача");
        return false;
    }
    if (windowClosing_) {
        *error = Messages::Say("The window is closing", "Окно закрывается");
        return false;
    }
    // Parented to this object; the pointer is stored only after the proxy check passes, so a
    // refused session is never seen through HttpSession.
    auto *session = new THttpSession(this);
    if (identification_)
        session->SetIdentification(identification_());
    if (overallLimitMs_ >= 0)
        session->SetOverallLimitMs(overallLimitMs_);
    // Without a source the time-out is 0, which the session treats as no time limit.
    const int timeout = timeout_ ? timeout_() : 0;
    const TProxyParameters proxy = proxy_ ? proxy_() : TProxyParameters();
    if (!session->OpenSession(timeout, proxy, error)) {
        delete session;
        return false;
    }
    connect(session, &THttpSession::HostResolved, this, &TTransferSession::NMHTTP1HostResolved);
    connect(session, &THttpSession::Connected, this, &TTransferSession::NMHTTP1Connect);
    connect(session, &THttpSession::PacketSent, this, &TTransferSession::NMHTTP1PacketSent);
    connect(session, &THttpSession::PacketRecvd, this, &TTransferSession::NMHTTP1PacketRecvd);
    connect(session, &THttpSession::Success, this, &TTransferSession::NMHTTP1Success);
    connect(session, &THttpSession::Failure, this, &TTransferSession::NMHTTP1Failure);
    connect(session, &THttpSession::Disconnected, this, &TTransferSession::NMHTTP1Disconnect);
    connect(session, &THttpSession::ConnectionFailed, this, &TTransferSession::ConnectionFailed);
    // The handler is looked up at each call, so one set after opening still applies; without one
    // the answer is false and the lookup gives up.
    session->SetInvalidHostHandler([this](QString *host) { return invalidHost_ && invalidHost_(host); });
    session_ = session;
    return true;
}

void TTransferSession::CloseSession()
{
    if (EndSession())
        emit Closed();
}

void TTransferSession::CloseWindow()
{
    windowClosing_ = true;
    CloseSession();
}

bool TTransferSession::EndSession()
{
    THttpSession *session = session_;
    session_ = nullptr;
    // Quiet lasts for one session only, and is reset whether or not a session existed.
    quiet_ = false;
    if (!session)
        return false;
    // A Get still waiting further up the stack must return before the session goes.
    if (session->IsBusy()) {
        session->Abort();
        // Deleted once control returns to the event loop, after the aborted Get has unwound.
        session->deleteLater();
    } else {
        delete session;
    }
    return true;
}

void TTransferSession::Abort()
{
    if (session_)
        session_->Abort();
    // Set even with no session, so an operation between requests still stops before its next one.
    abortRequested_ = true;
}

void TTransferSession::NMHTTP1HostResolved()
{
    emit StatusChanged(TextOf(73), false);
}

void TTransferSession::NMHTTP1Connect()
{
    emit StatusChanged(TextOf(71), false);
    emit Connected();
}

void TTransferSession::NMHTTP1PacketSent()
{
    // Skipped once the session has ended and session_ is null.
    if (session_)
        emit StatusChanged(QString::number(session_->BytesSent()) + TextOf(69) +
                               QString::number(session_->BytesTotal()) + TextOf(70),
                           false);
}

void TTransferSession::NMHTTP1PacketRecvd()
{
    if (session_)
        emit StatusChanged(QString::number(session_->BytesRecvd()) + TextOf(69) +
                               QString::number(session_->BytesTotal()) + TextOf(70),
                           false);
}

void TTransferSession::NMHTTP1Success()
{
    // True: the outcome text goes to the receiving panel only.
    emit StatusChanged(QStringLiteral("Get Succeeded"), true);
}

void TTransferSession::NMHTTP1Failure()
{
    emit StatusChanged(QStringLiteral("Get Failed"), true);
}

void TTransferSession::NMHTTP1Disconnect()
{
    emit StatusChanged(TextOf(72), false);
    emit Disconnected();
}
