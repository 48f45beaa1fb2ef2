#pragma once

#include "skarvel/download/TListingsUpdater.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TSettingsStore;
class TTransferSession;

// What the update check and the channel download show and ask on the way.
class TTransferOutputs
{
public:
    virtual ~TTransferOutputs() = default;
    // The week chooser; returns the label the user left in it.
    virtual QString ChooseWeek(const QStringList &labels) = 0;
    // A Yes/No question; true for Yes.
    virtual bool Ask(const QString &question) = 0;
    // A message box with one OK button.
    virtual void Tell(const QString &text) = 0;
    // An error box.
    virtual void ReportError(const QString &text) = 0;
    // The message area of the receiving panel.
    virtual void ShowProgress(const QString &text) = 0;
    virtual void ClearOffers() = 0;
    virtual void ListOffers(const QList<TListingsUpdater::TOffer> &offers) = 0;
    // A week has just been added to "dats.dat": a new week is complete, or a
    // week a crash left out of the list was put back.
    virtual void NewWeekReceived(const QString &label) = 0;
};

// The update check and the channel download against the listings server,
// without widgets: the transfer session, the settings and the outputs come in
// through the constructor. Every failure is told once, in one box that names
// the address concerned, and the message area says what failed; a cancel the
// user asked for is no failure and gets no box.
class TListingsTransfer
{
public:
    enum class TStepEnd {
        Completed,  // ran to its end
        Reported,   // a failed request or a refused name: told, logged in "error.dat"
        Error,      // a session or file error: told (unless the window has closed)
        Cancelled,  // the abort button
    };

    // store: the window's settings; null once the window has closed, which a
    // step notices after every request.
    TListingsTransfer(TTransferSession &transfer, TSettingsStore &store,
                      TTransferOutputs &outputs);

    // Fetches the server's week list, lets the user choose a week, compares its
    // date with the last week received and lists that week's channels.
    TStepEnd CheckForUpdate(const QString &listingsAddress);
    // Fetches every marked channel of the last check into the week directory
    // and, after a complete pass, registers a new week. Nothing marked:
    // nothing is fetched, stored or registered.
    TStepEnd Download(const QString &listingsAddress, const QList<bool> &marked);

    // The server week path of the last update check ("05012004/").
    QString ServerWeekPath() const { return serverWeekPath_; }
    // Channels stored by the last download.
    int ReceivedCount() const { return received_; }

private:
    // The store holds the week already: listed in "dats.dat", with its channel index.
    static bool HoldsWeek(const QString &label);
    // The checked listings address with the session opened, or empty after telling why.
    QString OpenListingsSession(const QString &listingsAddress);
    // One request: true with a reply of status 200; otherwise the failure is told
    // and end says how the step ends.
    bool Fetch(const QString &url, TStepEnd *end);
    // Message id 60 and an "error.dat" entry for the reply to url. A refused
    // name adds its reason to both, so the user and the log say what was wrong.
    TStepEnd ReportTransferFailure(const QString &url, const QString &reason = QString());
    // An error that ends the step: one error box, and the message area.
    TStepEnd Raise(const QString &text, const QString &url = QString());
    TStepEnd Cancel();
    // Fetches and stores every marked channel of "files.dat", counting them in
    // received_; stored gets their index lines, for the commit after the pass.
    TStepEnd FetchMarked(const QString &weekUrl, const QString &weekDir, const QList<bool> &marked,
                         QList<QByteArray> *stored);
    // Logs an entry of the server's channel list that was left out.
    void LogRefusal(const QByteArray &entry, const QString &reason);
    QString RefusalNote() const;

    TTransferSession &transfer_;
    TSettingsStore &store_;
    TTransferOutputs &outputs_;
    QString serverWeekPath_;
    // What the message area says in front of a failure: which step failed.
    QString failedStep_;
    bool connectionFailed_ = false;
    int received_ = 0;
    int refused_ = 0;
    // The week of the last check when the store held it already (not "lastdate"): the download goes there.
    QString heldWeek_;
};
