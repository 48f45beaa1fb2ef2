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
    // An error that does not end the step (the transfer log could not be written).
    virtual void ReportError(const QString &text) = 0;
    // The progress line of the receiving panel.
    virtual void ShowProgress(const QString &text) = 0;
    virtual void ClearOffers() = 0;
    virtual void ListOffers(const QList<TListingsUpdater::TOffer> &offers) = 0;
    // A new week is complete and about to be registered in "dats.dat".
    virtual void NewWeekReceived(const QString &label) = 0;
};

// The update check and the channel download against the listings server,
// without widgets: the transfer session, the settings and the outputs come in
// through the constructor. Each step returns false with the error that ends
// it for the general error display; transfer failures are told and logged on
// the way and end the step quietly.
class TListingsTransfer
{
public:
    // store: the window's settings; null once the window has closed, which a
    // step notices after every request.
    TListingsTransfer(TTransferSession &transfer, const std::unique_ptr<TSettingsStore> &store,
                      TTransferOutputs &outputs);

    // Fetches the server's week list, lets the user choose a week, compares its
    // date with the last week received and lists that week's channels.
    bool CheckForUpdate(const QString &listingsAddress, QString *error);
    // Fetches every marked channel of the last check into the week directory
    // and, after a complete pass, registers a new week.
    bool Download(const QString &listingsAddress, const QList<bool> &marked, QString *error);

    // The server week path of the last update check ("05012004/").
    QString ServerWeekPath() const { return serverWeekPath_; }

private:
    // The checked listings address with the session opened, or empty with an error.
    QString OpenListingsSession(const QString &listingsAddress, QString *error);
    // Message id 60 and an "error.dat" entry. A refused name adds its reason to
    // both, so the user and the log say what was wrong.
    void ReportTransferFailure(const QByteArray &header, const QByteArray &body, const QString &reason = QString());

    TTransferSession &transfer_;
    const std::unique_ptr<TSettingsStore> &store_;
    TTransferOutputs &outputs_;
    QString serverWeekPath_;
};
