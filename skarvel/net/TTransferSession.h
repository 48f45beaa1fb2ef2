#pragma once

#include "skarvel/net/THttpSession.h"

#include <QObject>
#include <QString>
#include <functional>

// The one HTTP session of the window: at most one transfer at a time, whoever
// starts it (the listings download now, the news sources next). It turns the
// session's notifications into the status text both status panels show.
class TTransferSession : public QObject
{
    Q_OBJECT

public:
    explicit TTransferSession(QObject *parent = nullptr);
    ~TTransferSession() override;

    // Where a new session takes its time-out (whole seconds) and proxy fields from.
    void SetTimeoutSource(std::function<int()> source) { timeout_ = std::move(source); }
    void SetProxySource(std::function<TProxyParameters()> source) { proxy_ = std::move(source); }
    // How a new session names the program to the servers (its "From" header).
    void SetIdentificationSource(std::function<QByteArray()> source) { identification_ = std::move(source); }
    // Asked when a host name does not resolve: false to give up, true with another host.
    void SetInvalidHostHandler(THttpSession::InvalidHostHandler handler) { invalidHost_ = std::move(handler); }
    // Replaces the sessions' default overall limit of one transfer (THttpSession::SetOverallLimitMs).
    void SetOverallLimitMs(qint64 ms) { overallLimitMs_ = ms; }

    // Opens the session; false with an error while another operation holds it
    // or when the proxy port is not a whole number.
    bool OpenSession(QString *error);
    // Ends the session; a Get still waiting further up the stack returns its error first.
    void CloseSession();
    // The window is closing: the session ends and no other opens. An operation
    // that waited (a box, a reply) finds out here that nobody is left to tell.
    void CloseWindow();
    bool WindowClosing() const { return windowClosing_; }
    // An operation that runs on its own (a guide refresh) reports its failures
    // itself: the window opens no box for it. Holds until the session ends.
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    bool Quiet() const { return quiet_; }
    // The session of the operation in progress; null between operations.
    THttpSession *HttpSession() const { return session_; }

    // The abort button: cancels the transfer in progress and tells the
    // operation to stop before its next request.
    void Abort();
    bool AbortRequested() const { return abortRequested_; }
    void ClearAbort() { abortRequested_ = false; }

signals:
    // receivingOnly: the text belongs to the receiving panel's status panel alone.
    void StatusChanged(const QString &text, bool receivingOnly);
    void Connected();
    void Disconnected();
    void ConnectionFailed();
    // The operation has ended its session.
    void Closed();

private:
    // Ends the session, if any; true when there was one.
    bool EndSession();
    void NMHTTP1HostResolved();
    void NMHTTP1Connect();
    void NMHTTP1PacketSent();
    void NMHTTP1PacketRecvd();
    void NMHTTP1Success();
    void NMHTTP1Failure();
    void NMHTTP1Disconnect();

    std::function<int()> timeout_;
    std::function<TProxyParameters()> proxy_;
    std::function<QByteArray()> identification_;
    THttpSession::InvalidHostHandler invalidHost_;
    THttpSession *session_ = nullptr;
    qint64 overallLimitMs_ = -1;
    bool abortRequested_ = false;
    bool windowClosing_ = false;
    bool quiet_ = false;
};
