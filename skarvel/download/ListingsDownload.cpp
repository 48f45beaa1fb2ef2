// The two steps of the receiving panel: the update check, which lists the
// channels of a week on the listings server, and the download of the marked ones.
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/shell/TTextTable.h"
#include "skarvel/download/TForm7.h"
#include "skarvel/download/THttpSession.h"
#include "skarvel/download/TListingsUpdater.h"
#include "skarvel/shell/TDialogs.h"
#include "skarvel/shell/TSkarvelForm.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {
// The settings section that holds the keys "lastdate", "new" and "newdate". The check writes them,
// and the download reads and updates them.
const QString mainSection = QStringLiteral("Main");

// The window may be closed while a transfer waits; its settings are gone then.
QString windowClosed()
{
    // Raised as an ordinary error, so it ends the handler the same way a failed request does.
    return QStringLiteral("The window was closed during the transfer");
}
} // namespace

// Replaces the memo's whole text, so each step's message hides the previous one.
void TSkarvelForm::ShowReceivingMessage(const QString &text)
{
    FlatMemo1->setPlainText(text);
}

void TSkarvelForm::EnableDownloadControls(bool enabled)
{
    // Null pointers are skipped, so the call is harmless before any of these controls exist.
    for (QWidget *w : {static_cast<QWidget *>(FlatSpeedButton11), static_cast<QWidget *>(FlatSpeedButton12),
                       static_cast<QWidget *>(FlatSpeedButton13), static_cast<QWidget *>(FlatSpeedButton14),
                       static_cast<QWidget *>(FlatSpeedButton36), static_cast<QWidget *>(CheckListBox2)})
        if (w)
            w->setEnabled(enabled);
}

// Message id 60 and an "error.dat" entry. A refused name adds its reason to
// both, so the user and the log say what was wrong.
void TSkarvelForm::ReportTransferFailure(const QByteArray &header, const QByteArray &body, const QString &reason)
{
    // Without a reason the user sees message 60 alone; with one, the reason follows it after a
    // blank line.
    TDialogs::Message(this, reason.isEmpty() ? TextOf(60) : TextOf(60) + QStringLiteral("\n\n") + reason);
    // The reason is encoded and put in front of the response header with a CRLF, so the log entry
    // starts with why the response was refused.
    const QByteArray logged = reason.isEmpty() ? header : TextFile::Encode(reason) + "\r\n" + header;
    QString error;
    // If even the log cannot be written, that failure goes to the general handler.
    if (!TListingsUpdater::LogTransferError(logged, body, &error))
        ReportError(error);
}

// The update check. On success it fills CheckListBox2 with the week's offered channels and swaps
// this button for FlatSpeedButton20, which downloads the marked ones.
void TSkarvelForm::FlatSpeedButton19Click()
{
    AbortRequested = false;
    FlatSpeedButton19->setEnabled(false);
    EnableDownloadControls(false);

    // There are two kinds of failure. A raised error is kept and reported once by ReportError
    // after cleanup. A refused or unsuccessful server response shows its own message through
    // ReportTransferFailure and ends the check quietly.
    QString error;     // an error that ends the check and goes to the general handler
    bool raised = false;
    auto raise = [&](const QString &text) {
        error = text;
        raised = true;
    };
    // Returns true only for a successful response. A failed request raises, because Get has set
    // the error. A window closed meanwhile raises windowClosed(). A non-success status is reported
    // to the user without raising.
    auto fetch = [&](const QString &url) {
        if (!HttpSession->Get(url, &error)) {
            raised = true;
            return false;
        }
        // Settings() is tested after the request because the window may have closed while it
        // waited.
        if (!Settings()) {
            raise(windowClosed());
            return false;
        }
        if (!HttpSession->IsSuccess()) {
            ReportTransferFailure(HttpSession->HeaderText(), HttpSession->Body());
            return false;
        }
        return true;
    };
    auto refuse = [&](const QString &reason) {
        ReportTransferFailure(HttpSession->HeaderText(), HttpSession->Body(), reason);
    };

    // The do/while(false) lets every failure break out to the one cleanup block below, which
    // re-enables the controls and closes the session.
    do {
        // An empty base address means opening the session failed and the error is already set.
        const QString base = OpenListingsSession(&error);
        if (base.isEmpty()) {
            raised = true;
            break;
        }
        CheckListBox2->clear();
        ShowReceivingMessage(TextOf(59));
        // A stop request is honoured only between steps, never inside a request.
        if (AbortRequested)
            break;
        if (!fetch(base + QLatin1String("datas.dat")))
            break;
        QStringList labels;
        if (!TListingsUpdater::PassWeekList(HttpSession->Body(), &labels, &error)) {
            raised = true;
            break;
        }
        // The week the user picks is checked before it becomes part of a server path; a bad label
        // is a refused response, not a local error.
        const QString chosen = TForm7::ChooseWeek(this, labels);
        QString why;
        if (!TListingsUpdater::CheckWeekLabel(chosen, &why)) {
            refuse(why);
            break;
        }
        // Kept in a member because FlatSpeedButton20Click builds its file addresses from the same
        // week path.
        ServerWeekPath = WeekNaming::WeekDirectoryOf(chosen);
        if (!fetch(base + ServerWeekPath + QLatin1String("data.dat")))
            break;
        const QString serverDate = TextFile::Decode(HttpSession->Body());
        const QString lastDate = Settings()->ReadText(mainSection, QStringLiteral("lastdate"));
        // A bad stored "lastdate" is a local settings problem, so it is raised rather than shown
        // as a server refusal.
        if (!TListingsUpdater::CheckWeekLabel(lastDate, &why)) {
            raise(why);
            break;
        }
        const QString lastWeekDir = WeekNaming::WeekDirectoryOf(lastDate);
        // Any difference between the two strings counts as a new week; no date ordering is
        // involved.
        const bool newWeek = serverDate != lastDate;
        const QString question = TextOf(newWeek ? 61 : 63) + QStringLiteral("На сервере дата понедельника - ") + serverDate;
        // If the user declines, the list stays empty and only message 64 is shown.
        if (TDialogs::Question(this, question)) {
            if (newWeek) {
                // The server's date is validated only on this branch, where it is about to be
                // stored as "newdate".
                if (!TListingsUpdater::CheckWeekLabel(serverDate, &why)) {
                    refuse(why);
                    break;
                }
                // Setting "new" makes the download read "newdate" and store into a new week's
                // directory.
                if (!Settings()->WriteFlag(mainSection, QStringLiteral("new"), true) ||
                    !Settings()->WriteText(mainSection, QStringLiteral("newdate"), serverDate)) {
                    raise(Settings()->LastError());
                    break;
                }
                ShowReceivingMessage(TextOf(62));
            } else if (!Settings()->WriteFlag(mainSection, QStringLiteral("new"), false)) {
                raise(Settings()->LastError());
                break;
            }
            if (AbortRequested)
                break;
            if (!fetch(base + ServerWeekPath + QLatin1String(TListingsUpdater::OffersFile)))
                break;
            QList<TListingsUpdater::TOffer> offers;
            const auto mode = newWeek ? TListingsUpdater::ListingMode::NewWeek : TListingsUpdater::ListingMode::SameWeek;
            // The offers are compared against the last downloaded week. Refused means the server's
            // data was rejected; FileError means a local file failed.
            const auto result = TListingsUpdater::ListChannels(HttpSession->Body(), mode, lastWeekDir, &offers, &why);
            if (result == TListingsUpdater::Result::Refused) {
                refuse(why);
                break;
            }
            if (result == TListingsUpdater::Result::FileError) {
                raise(why);
                break;
            }
            // Rows keep the offers' order, because the download passes each row's index to
            // ReadOffer.
            for (const auto &offer : offers) {
                auto *item = new QListWidgetItem(offer.name, CheckListBox2);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(offer.marked ? Qt::Checked : Qt::Unchecked);
            }
        }
        // Reached after the dialog whether or not it was accepted, but not after any break.
        ShowReceivingMessage(TextOf(64));
    } while (false);

    // The buttons swap even after a failure, so the user can still start a download.
    FlatSpeedButton19->setVisible(false);
    FlatSpeedButton20->setVisible(true);
    FlatSpeedButton20->setEnabled(true);
    EnableDownloadControls(true);
    CloseSession();
    // A window closed during the transfer has nobody left to tell.
    if (raised && !closed_)
        ReportError(error);
}

// Downloads each checked channel of the week chosen by the check, then makes that week the current
// one.
void TSkarvelForm::FlatSpeedButton20Click()
{
    AbortRequested = false;
    FlatSpeedButton20->setEnabled(false);
    EnableDownloadControls(false);

    QString error;
    bool raised = false;
    auto raise = [&](const QString &text) {
        error = text;
        raised = true;
    };

    do {
        const QString base = OpenListingsSession(&error);
        if (base.isEmpty()) {
            raised = true;
            break;
        }
        // With no stored flag the download treats the week as new.
        const bool newWeek = Settings()->ReadFlag(mainSection, QStringLiteral("new"), true);
        const QString label = Settings()->ReadText(mainSection, newWeek ? QStringLiteral("newdate")
                                                                        : QStringLiteral("lastdate"));
        QString weekDir;
        // Any result other than Ok, including Refused, is raised as an error.
        if (TListingsUpdater::PrepareWeekDirectory(newWeek, label, &weekDir, &error) != TListingsUpdater::Result::Ok) {
            raised = true;
            break;
        }

        bool stopped = false;
        for (int i = 0; i < CheckListBox2->count() && !stopped; ++i) {
            if (AbortRequested) {
                stopped = true;
                break;
            }
            if (CheckListBox2->item(i)->checkState() != Qt::Checked)
                continue;
            QByteArray line;
            QString fileName;
            // Fills line with the offer's text and fileName with its server file. A refused offer
            // reports its own line as the response body.
            const auto offer = TListingsUpdater::ReadOffer(i, &line, &fileName, &error);
            if (offer == TListingsUpdater::Result::FileError) {
                raised = true;
                break;
            }
            if (offer == TListingsUpdater::Result::Refused) {
                ReportTransferFailure(QByteArray(), line, error);
                stopped = true;
                break;
            }
            // The part of the offer's line before the first ':' is shown as the channel's name.
            ShowReceivingMessage(TextOf(67) + TextFile::Decode(line.left(line.indexOf(':'))));
            if (AbortRequested) {
                stopped = true;
                break;
            }
            if (!HttpSession->Get(base + ServerWeekPath + fileName, &error)) {
                raised = true;
                break;
            }
            if (!Settings()) {
                raise(windowClosed());
                break;
            }
            if (!HttpSession->IsSuccess()) {
                ReportTransferFailure(HttpSession->HeaderText(), HttpSession->Body());
                stopped = true;
                break;
            }
            if (!TListingsUpdater::StoreChannel(weekDir, fileName, HttpSession->Body(), line, &error)) {
                raised = true;
                break;
            }
        }
        // A stopped or failed run leaves "lastdate" and "new" untouched, so the same week is
        // offered again.
        if (raised || stopped)
            break;

        // Only after every checked channel is stored does "newdate" become "lastdate" and the week
        // join the week list.
        if (newWeek) {
            const QString week = Settings()->ReadText(mainSection, QStringLiteral("newdate"));
            if (!Settings()->WriteText(mainSection, QStringLiteral("lastdate"), week) ||
                !Settings()->WriteFlag(mainSection, QStringLiteral("new"), false)) {
                raise(Settings()->LastError());
                break;
            }
            FlatComboBox1->addItem(week);
            if (!TListingsUpdater::RegisterWeek(week, &error)) {
                raised = true;
                break;
            }
        }
        // The offers are removed only after a complete run.
        ShowReceivingMessage(TextOf(68));
        CheckListBox2->clear();
        if (!TListingsUpdater::RemoveOffers(&error))
            raised = true;
    } while (false);

    FlatSpeedButton19->setVisible(true);
    FlatSpeedButton20->setVisible(false);
    EnableDownloadControls(true);
    CloseSession();
    // After a failure the week list keeps its current selection.
    if (raised) {
        if (!closed_)
            ReportError(error);
        return;
    }
    // The last entry is the week just added when the week was new, so the viewer switches to it.
    if (FlatComboBox1->count() > 0) {
        FlatComboBox1->setCurrentIndex(FlatComboBox1->count() - 1);
        FlatComboBox1Change();
    }
}
