/*
 * Runs the two user steps of fetching TV listings from the listings server. CheckForUpdate fetches
 * the server's week list and lets the user choose a week. It then fetches that week's date, asks
 * whether to receive it, records in the settings whether it is a new week, and lists the channels
 * on offer. Download fetches each marked channel of that week, commits the stored listings and
 * registers a new week. Download uses serverWeekPath_ and heldWeek_, which only CheckForUpdate
 * sets, so it relies on an earlier check on the same object. Both steps end in a TStepEnd and
 * report through outputs_, with Fetch, Raise, ReportTransferFailure and Cancel as the shared
 * exits.
 */
#include "skarvel/net/ListingsAddress.h"
#include "skarvel/download/TListingsTransfer.h"

#include "common/Messages.h"
#include "common/SettingsKeys.h"
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/store/WeekStore.h"
#include "skarvel/net/TTransferSession.h"
#include "common/TTextTable.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The window may be closed while a transfer waits; its settings are gone then.
QString windowClosed()
{
    return Messages::Say("The window was closed during the transfer", "Окно закрыто во время передачи");
}

// Appended to messages about the address to point the user at the panel where it is set. The panel
// name is TextOf(4), trimmed.
QString whereSet()
{
    return Messages::Say("The address of the listings server is set on the \"%1\" panel.",
                         "Адрес сервера телепрограмм задаётся на панели «%1».")
        .arg(TextOf(4).trimmed());
}

QString addressLine(const QString &url)
{
    return Messages::Say("Address: %1", "Адрес: %1").arg(url);
}

// Gives the first line of the header, trimmed, or the whole header when it has no line end.
QByteArray statusLineOf(const QByteArray &header)
{
    const qsizetype end = header.indexOf('\n');
    return (end < 0 ? header : header.left(end)).trimmed();
}

} // namespace

TListingsTransfer::TListingsTransfer(TTransferSession &transfer, TSettingsStore &store,
                                     TTransferOutputs &outputs)
    : transfer_(transfer), store_(store), outputs_(outputs)
{
}

// Returns the normalized base address with the session open, or an empty string once the reason
// has been reported. A refused address also tells the user where it is set.
QString TListingsTransfer::OpenListingsSession(const QString &listingsAddress)
{
    QString error;
    const QString base = ListingsAddress::NormalizeBaseUrl(listingsAddress, &error);
    if (base.isEmpty()) {
        Raise(error + QStringLiteral("\n\n") + whereSet());
        return QString();
    }
    if (!transfer_.OpenSession(&error)) {
        Raise(error);
        return QString();
    }
    // A failed connection is told once, by this step, with the address that
    // failed; the window's own "Connection Failed" box would be a second one.
    THttpSession *session = transfer_.HttpSession();
    QObject::disconnect(session, &THttpSession::ConnectionFailed, &transfer_, &TTransferSession::ConnectionFailed);
    // This replacement only records the failure, and Fetch reads connectionFailed_ to prefix its
    // message. The lambda's context is the session itself, so the connection goes away with the
    // session.
    QObject::connect(session, &THttpSession::ConnectionFailed, session, [this] { connectionFailed_ = true; });
    return base;
}

// Returns true only when a successful reply is in the session's body. Otherwise it sets end to
// Cancelled, Error or Reported. A Get that fails during a user abort counts as a cancel, unless
// the window is closing.
bool TListingsTransfer::Fetch(const QString &url, TStepEnd *end)
{
    connectionFailed_ = false;
    QString error;
    if (!transfer_.HttpSession()->Get(url, &error)) {
        if (!transfer_.WindowClosing() && transfer_.AbortRequested()) {
            *end = Cancel();
            return false;
        }
        *end = Raise(connectionFailed_ ? TextOf(75) + QStringLiteral(": ") + error : error, url);
        return false;
    }
    // Even a completed transfer is dropped if the window began closing while it waited.
    if (transfer_.WindowClosing()) {
        *end = Raise(windowClosed());
        return false;
    }
    if (!transfer_.HttpSession()->IsSuccess()) {
        *end = ReportTransferFailure(url);
        return false;
    }
    return true;
}

// Without a reason, the server's status line names the problem in the message. With a reason, the
// reason appears above the address and is also logged ahead of the header, as "reason\r\nheader".
// The full header and body go to the log. A failed log write is reported, but the step still ends
// as Reported.
TListingsTransfer::TStepEnd TListingsTransfer::ReportTransferFailure(const QString &url, const QString &reason)
{
    const THttpSession *session = transfer_.HttpSession();
    const QByteArray header = session ? session->HeaderText() : QByteArray();
    const QByteArray body = session ? session->Body() : QByteArray();
    const QString what = reason.isEmpty() ? TextFile::Decode(statusLineOf(header)) : reason;
    QString text = TextOf(60) + QStringLiteral("\n\n");
    if (!reason.isEmpty())
        text += reason + QLatin1Char('\n');
    text += addressLine(url);
    if (reason.isEmpty())
        text += QStringLiteral(" (") + what + QLatin1Char(')');
    outputs_.Tell(text + QStringLiteral("\n\n") + whereSet());
    outputs_.ShowProgress(failedStep_ + what + QStringLiteral(" (") + url + QLatin1Char(')'));
    const QByteArray logged = reason.isEmpty() ? header : TextFile::Encode(reason) + "\r\n" + header;
    QString error;
    if (!TListingsUpdater::LogTransferError(logged, body, &error))
        outputs_.ReportError(error);
    return TStepEnd::Reported;
}

// Without url, the full text goes to the error report and only its first line to the progress
// line. With url, the report adds the address and where it is set, and the progress line adds the
// address in parentheses.
TListingsTransfer::TStepEnd TListingsTransfer::Raise(const QString &text, const QString &url)
{
    // A window closed during the transfer has nobody left to tell.
    if (transfer_.WindowClosing())
        return TStepEnd::Error;
    if (url.isEmpty()) {
        outputs_.ReportError(text);
        outputs_.ShowProgress(failedStep_ + text.section(QLatin1Char('\n'), 0, 0));
    } else {
        outputs_.ReportError(text + QLatin1Char('\n') + addressLine(url) + QStringLiteral("\n\n") + whereSet());
        outputs_.ShowProgress(failedStep_ + text + QStringLiteral(" (") + url + QLatin1Char(')'));
    }
    return TStepEnd::Error;
}

TListingsTransfer::TStepEnd TListingsTransfer::Cancel()
{
    QString text = Messages::Say("Cancelled by the user.", "Прервано пользователем.");
    // The count is added only when a Download had already received some channels. A check resets
    // received_ to 0, so a cancelled check never shows it.
    if (received_ > 0)
        text += Messages::Say(" Channels received before the cancel: %1.", " Получено каналов до прерывания: %1.")
                    .arg(received_);
    outputs_.ShowProgress(text);
    return TStepEnd::Cancelled;
}

void TListingsTransfer::LogRefusal(const QByteArray &entry, const QString &reason)
{
    // Counts each refusal for RefusalNote and logs the reason with the refused entry.
    ++refused_;
    QString error;
    if (!TListingsUpdater::LogTransferError(TextFile::Encode(reason), entry, &error))
        outputs_.ReportError(error);
}

QString TListingsTransfer::RefusalNote() const
{
    return Messages::Say("Entries of the server's channel list refused: %1 (see error.dat).",
                         "Отклонено записей списка каналов сервера: %1 (подробности в error.dat).")
        .arg(refused_);
}

TListingsTransfer::TStepEnd TListingsTransfer::CheckForUpdate(const QString &listingsAddress)
{
    // This prefix starts the progress text of every failure in this step.
    failedStep_ = Messages::Say("The check failed: ", "Проверка не удалась: ");
    received_ = refused_ = 0;
    // A check that fails leaves no list behind from an earlier one.
    outputs_.ClearOffers();
    const QString base = OpenListingsSession(listingsAddress);
    if (base.isEmpty())
        return TStepEnd::Error;
    outputs_.ShowProgress(TextOf(59));
    if (transfer_.AbortRequested())
        return Cancel();
    TStepEnd end;
    // The file names of the server are appended directly to the base address.
    const QString weekListUrl = base + QLatin1String("datas.dat");
    if (!Fetch(weekListUrl, &end))
        return end;
    QStringList labels;
    QString error;
    if (!TListingsUpdater::PassWeekList(transfer_.HttpSession()->Body(), &labels, &error))
        return Raise(error);
    // An empty week list goes through ReportTransferFailure, so the reply is logged along with the
    // message.
    if (labels.isEmpty())
        return ReportTransferFailure(weekListUrl,
                                     Messages::Say("The listings server offers no week.",
                                                   "Сервер не предлагает ни одной недели."));
    const QString chosen = outputs_.ChooseWeek(labels);
    if (transfer_.WindowClosing())
        return Raise(windowClosed());
    // A blank choice ends the check as cancelled, with nothing written to the settings.
    if (chosen.trimmed().isEmpty()) {
        outputs_.ShowProgress(Messages::Say("No week was chosen.", "Неделя не выбрана."));
        return TStepEnd::Cancelled;
    }
    QString why;
    if (!TListingsUpdater::CheckWeekLabel(chosen, &why))
        return ReportTransferFailure(weekListUrl, why);
    // Kept for Download, which builds the same week address from it.
    serverWeekPath_ = WeekNaming::WeekDirectoryOf(chosen);
    const QString weekUrl = base + TListingsUpdater::RequestPathOfWeek(serverWeekPath_);
    const QString dateUrl = weekUrl + QLatin1String("data.dat");
    if (!Fetch(dateUrl, &end))
        return end;
    // The date is checked before the user is asked anything about it.
    const QString serverDate = TListingsUpdater::ServerDateOf(transfer_.HttpSession()->Body());
    if (!TListingsUpdater::CheckServerDate(serverDate, &why))
        return ReportTransferFailure(dateUrl, why);
    TSettingsStore &settings = store_;
    const QString lastDate = settings.ReadText(SettingsKeys::LastDate);
    // The stored last week must itself be a valid label before it is used to repair the week list
    // or find a directory.
    if (!TListingsUpdater::CheckWeekLabel(lastDate, &why))
        return Raise(why);
    bool repaired = false;
    if (!TListingsUpdater::RepairWeekList(lastDate, &repaired, &error))
        return Raise(error);
    // When the repair reports a change, the outputs are told of lastDate as a received week.
    if (repaired)
        outputs_.NewWeekReceived(lastDate);
    const QString lastWeekDir = WeekNaming::WeekDirectoryOf(lastDate);
    // A week the store holds already (opened from a guide file or address) is
    // that week again: its channels are kept, never emptied for a fresh start.
    const bool held = serverDate != lastDate && HoldsWeek(serverDate);
    const QString weekDir = held ? WeekNaming::WeekDirectoryOf(serverDate) : lastWeekDir;
    // A last week whose directory has gone from the disk is received afresh, as a new week.
    const bool newWeek = !held && (serverDate != lastDate || !QFileInfo(lastWeekDir).isDir());
    // The question differs between a new week and the same week, and it always names the server's
    // Monday date.
    const QString question = TextOf(newWeek ? 61 : 63) + QStringLiteral("На сервере дата понедельника - ") + serverDate;
    const QString nothingListed = Messages::Say("No channels to receive are listed.", "Нет каналов для получения.");
    // Declining is not an error: the check completes with nothing listed, and the settings are
    // left as they were.
    if (!outputs_.Ask(question)) {
        if (transfer_.WindowClosing())
            return Raise(windowClosed());
        outputs_.ShowProgress(nothingListed);
        return TStepEnd::Completed;
    }
    // The answer waited in a message box: the window may have closed meanwhile.
    if (transfer_.WindowClosing())
        return Raise(windowClosed());
    if (newWeek) {
        // Download reads NewWeek and NewDate to know which week to fill. A failed write stops the
        // check with the store's error.
        if (!settings.WriteFlag(SettingsKeys::NewWeek, true) ||
            !settings.WriteText(SettingsKeys::NewDate, serverDate))
            return Raise(settings.LastError());
        outputs_.ShowProgress(TextOf(62));
    } else if (!settings.WriteFlag(SettingsKeys::NewWeek, false)) {
        return Raise(settings.LastError());
    }
    // The download appends to this week's index; "lastdate" stays the last week received.
    heldWeek_ = held ? serverDate : QString();
    if (transfer_.AbortRequested())
        return Cancel();
    if (!Fetch(weekUrl + QLatin1String(TListingsUpdater::OffersFile), &end))
        return end;
    // A refused entry costs only itself: the others are listed.
    QList<TListingsUpdater::TRefusal> refusals;
    const QByteArray offered = TListingsUpdater::WithoutRefusedEntries(transfer_.HttpSession()->Body(), &refusals);
    // Each refusal is logged and counted for the note at the end of this step.
    for (const auto &refusal : refusals)
        LogRefusal(refusal.entry, refusal.reason);
    QList<TListingsUpdater::TOffer> offers;
    const auto mode = newWeek ? TListingsUpdater::ListingMode::NewWeek : TListingsUpdater::ListingMode::SameWeek;
    // In NewWeek mode the channels are listed as a fresh start. Otherwise they are listed against
    // what weekDir already holds.
    if (TListingsUpdater::ListChannels(offered, mode, weekDir, &offers, &why) != TListingsUpdater::Result::Ok)
        return Raise(why);
    outputs_.ListOffers(offers);
    QString done = offers.isEmpty() ? nothingListed : TextOf(64);
    if (refused_ > 0)
        done += QLatin1Char('\n') + RefusalNote();
    outputs_.ShowProgress(done);
    return TStepEnd::Completed;
}

// A week counts as held only when its label is non-empty and passes IsSafeWeekLabel, its directory
// has a channel index file, and the week list names it. A week list that cannot be read counts as
// not held.
bool TListingsTransfer::HoldsWeek(const QString &label)
{
    if (label.isEmpty() || !WeekNaming::IsSafeWeekLabel(label) ||
        !QFile::exists(WeekNaming::WeekDirectoryOf(label) + QLatin1String(WeekStore::ChannelIndexFile)))
        return false;
    QStringList weeks;
    QString error;
    return WeekStore::ReadWeekList(&weeks, &error) && weeks.contains(label);
}

TListingsTransfer::TStepEnd TListingsTransfer::Download(const QString &listingsAddress, const QList<bool> &marked)
{
    failedStep_ = Messages::Say("The download failed: ", "Получение не удалось: ");
    received_ = refused_ = 0;
    // With no channel marked, no session is opened and nothing changes in the settings or on disk.
    if (!marked.contains(true)) {
        outputs_.ShowProgress(Messages::Say("No channel is marked: nothing was received.",
                                            "Ни один канал не отмечен: ничего не получено."));
        return TStepEnd::Completed;
    }
    const QString base = OpenListingsSession(listingsAddress);
    if (base.isEmpty())
        return TStepEnd::Error;
    TSettingsStore &settings = store_;
    const bool newWeek = settings.ReadFlag(SettingsKeys::NewWeek);
    // The week to fill is NewDate when CheckForUpdate marked a new week. Otherwise it is the held
    // week that the check found, or failing that lastDate.
    const QString label = newWeek ? settings.ReadText(SettingsKeys::NewDate)
                                  : heldWeek_.isEmpty() ? settings.ReadText(SettingsKeys::LastDate) : heldWeek_;
    QString weekDir, error;
    // The directory for label is prepared, and orphaned listings are removed from it before any
    // fetch.
    if (TListingsUpdater::PrepareWeekDirectory(newWeek, label, &weekDir, &error) != TListingsUpdater::Result::Ok ||
        !TListingsUpdater::RemoveOrphanListings(weekDir, &error))
        return Raise(error);
    const QString weekUrl = base + TListingsUpdater::RequestPathOfWeek(serverWeekPath_);
    QList<QByteArray> stored;
    const TStepEnd fetched = FetchMarked(weekUrl, weekDir, marked, &stored);
    // The listings of the pass go to disk together and into the index, before
    // the week is registered; what came before a cancel or a failure is kept
    // as well. Should that commit fail, the channels counted as received are
    // not in the week after all, which is told even after a cancel or a
    // failure.
    if (!stored.isEmpty() && !TListingsUpdater::CommitListings(weekDir, stored, &error))
        return Raise(error);
    // A cancel or failure returns here only after the listings stored before it have been
    // committed.
    if (fetched != TStepEnd::Completed)
        return fetched;

    // A new week is registered only when at least one channel was received. If every marked entry
    // was refused, received_ stays 0 and nothing is registered.
    if (newWeek && received_ > 0) {
        const QString week = settings.ReadText(SettingsKeys::NewDate);
        bool added = false;
        const bool finished = TListingsUpdater::FinishNewWeek(settings, week, &added, &error);
        // added is reported even when finishing fails afterwards, so the outputs learn of a week
        // that did reach the list.
        if (added)
            outputs_.NewWeekReceived(week);
        if (!finished)
            return Raise(error);
    }
    outputs_.ShowProgress(refused_ == 0 ? TextOf(68)
                                        : Messages::Say("Channels received: %1. %2", "Получено каналов: %1. %2")
                                              .arg(received_)
                                              .arg(RefusalNote()));
    // The offers leave the outputs and the offers file is removed only after a completed pass. A
    // cancelled or failed download therefore leaves the list in place for another try.
    outputs_.ClearOffers();
    if (!TListingsUpdater::RemoveOffers(&error))
        return Raise(error);
    return TStepEnd::Completed;
}

// Walks marked by index against the offers file read from disk, so entry i of marked must match
// entry i of the list that CheckForUpdate gave. Each received listing is stored, its line is
// appended to stored and received_ is counted. Abort is checked before each entry and again just
// before its fetch.
TListingsTransfer::TStepEnd TListingsTransfer::FetchMarked(const QString &weekUrl, const QString &weekDir,
                                                           const QList<bool> &marked, QList<QByteArray> *stored)
{
    QString error;
    QList<QByteArray> offers;
    if (!TListingsUpdater::ReadOffers(&offers, &error))
        return Raise(error);
    for (int i = 0; i < marked.size(); ++i) {
        if (transfer_.AbortRequested())
            return Cancel();
        if (!marked[i])
            continue;
        QByteArray line;
        QString fileName;
        const auto offer = TListingsUpdater::ReadOffer(offers, i, &line, &fileName, &error);
        if (offer == TListingsUpdater::Result::FileError)
            return Raise(error);
        // A refused entry costs only itself.
        if (offer == TListingsUpdater::Result::Refused) {
            LogRefusal(line, error);
            continue;
        }
        // The progress line shows the part of the entry before the first colon. The part after the
        // colon becomes the request path.
        outputs_.ShowProgress(TextOf(67) + TextFile::Decode(line.left(line.indexOf(':'))));
        if (transfer_.AbortRequested())
            return Cancel();
        // The name goes into the address as the bytes the server listed.
        const QString url = weekUrl + TListingsUpdater::RequestPathOf(line.mid(line.indexOf(':') + 1));
        TStepEnd end;
        if (!Fetch(url, &end))
            return end;
        if (!TListingsUpdater::StoreListing(weekDir, fileName, transfer_.HttpSession()->Body(), &error))
            return Raise(error);
        // Only listings that were stored are passed back, so Download commits exactly these lines.
        stored->append(line);
        ++received_;
    }
    return TStepEnd::Completed;
}
