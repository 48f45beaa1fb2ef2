#include "skarvel/download/TListingsTransfer.h"

#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/download/TTransferSession.h"
#include "skarvel/shell/TTextTable.h"

namespace {

// The window may be closed while a transfer waits; its settings are gone then.
QString windowClosed()
{
    return QStringLiteral("The window was closed during the transfer");
}

// How a request of a step ended: the reply is there, a failure was told and
// logged (the step stops quietly), or an error ends the step.
enum class TFetch { Ok, Failed, Raised };

} // namespace

TListingsTransfer::TListingsTransfer(TTransferSession &transfer, const std::unique_ptr<TSettingsStore> &store,
                                     TTransferOutputs &outputs)
    : transfer_(transfer), store_(store), outputs_(outputs)
{
}

QString TListingsTransfer::OpenListingsSession(const QString &listingsAddress, QString *error)
{
    const QString base = TListingsUpdater::NormalizeBaseUrl(listingsAddress, error);
    return !base.isEmpty() && transfer_.OpenSession(error) ? base : QString();
}

void TListingsTransfer::ReportTransferFailure(const QByteArray &header, const QByteArray &body, const QString &reason)
{
    outputs_.Tell(reason.isEmpty() ? TextOf(60) : TextOf(60) + QStringLiteral("\n\n") + reason);
    const QByteArray logged = reason.isEmpty() ? header : TextFile::Encode(reason) + "\r\n" + header;
    QString error;
    if (!TListingsUpdater::LogTransferError(logged, body, &error))
        outputs_.ReportError(error);
}

bool TListingsTransfer::CheckForUpdate(const QString &listingsAddress, QString *error)
{
    auto fetch = [&](const QString &url) {
        if (!transfer_.HttpSession()->Get(url, error))
            return TFetch::Raised;
        if (!store_) {
            *error = windowClosed();
            return TFetch::Raised;
        }
        const THttpSession *session = transfer_.HttpSession();
        if (!session->IsSuccess()) {
            ReportTransferFailure(session->HeaderText(), session->Body());
            return TFetch::Failed;
        }
        return TFetch::Ok;
    };
    auto refuse = [&](const QString &reason) {
        ReportTransferFailure(transfer_.HttpSession()->HeaderText(), transfer_.HttpSession()->Body(), reason);
        return true;
    };
    auto raise = [&](const QString &text) {
        *error = text;
        return false;
    };

    const QString base = OpenListingsSession(listingsAddress, error);
    if (base.isEmpty())
        return false;
    outputs_.ClearOffers();
    outputs_.ShowProgress(TextOf(59));
    if (transfer_.AbortRequested())
        return true;
    if (const TFetch f = fetch(base + QLatin1String("datas.dat")); f != TFetch::Ok)
        return f == TFetch::Failed;
    QStringList labels;
    if (!TListingsUpdater::PassWeekList(transfer_.HttpSession()->Body(), &labels, error))
        return false;
    const QString chosen = outputs_.ChooseWeek(labels);
    QString why;
    if (!TListingsUpdater::CheckWeekLabel(chosen, &why))
        return refuse(why);
    serverWeekPath_ = WeekNaming::WeekDirectoryOf(chosen);
    if (const TFetch f = fetch(base + serverWeekPath_ + QLatin1String("data.dat")); f != TFetch::Ok)
        return f == TFetch::Failed;
    TSettingsStore &settings = *store_;
    const QString serverDate = TextFile::Decode(transfer_.HttpSession()->Body());
    const QString lastDate = settings.ReadText(SettingsKeys::LastDate);
    if (!TListingsUpdater::CheckWeekLabel(lastDate, &why))
        return raise(why);
    const QString lastWeekDir = WeekNaming::WeekDirectoryOf(lastDate);
    const bool newWeek = serverDate != lastDate;
    const QString question = TextOf(newWeek ? 61 : 63) + QStringLiteral("На сервере дата понедельника - ") + serverDate;
    if (outputs_.Ask(question)) {
        // The answer waited in a message box: the window may have closed meanwhile.
        if (!store_)
            return raise(windowClosed());
        if (newWeek) {
            if (!TListingsUpdater::CheckWeekLabel(serverDate, &why))
                return refuse(why);
            if (!settings.WriteFlag(SettingsKeys::NewWeek, true) ||
                !settings.WriteText(SettingsKeys::NewDate, serverDate))
                return raise(settings.LastError());
            outputs_.ShowProgress(TextOf(62));
        } else if (!settings.WriteFlag(SettingsKeys::NewWeek, false)) {
            return raise(settings.LastError());
        }
        if (transfer_.AbortRequested())
            return true;
        if (const TFetch f = fetch(base + serverWeekPath_ + QLatin1String(TListingsUpdater::OffersFile));
            f != TFetch::Ok)
            return f == TFetch::Failed;
        QList<TListingsUpdater::TOffer> offers;
        const auto mode = newWeek ? TListingsUpdater::ListingMode::NewWeek : TListingsUpdater::ListingMode::SameWeek;
        const auto result =
            TListingsUpdater::ListChannels(transfer_.HttpSession()->Body(), mode, lastWeekDir, &offers, &why);
        if (result == TListingsUpdater::Result::Refused)
            return refuse(why);
        if (result == TListingsUpdater::Result::FileError)
            return raise(why);
        outputs_.ListOffers(offers);
    }
    outputs_.ShowProgress(TextOf(64));
    return true;
}

bool TListingsTransfer::Download(const QString &listingsAddress, const QList<bool> &marked, QString *error)
{
    auto raise = [&](const QString &text) {
        *error = text;
        return false;
    };

    const QString base = OpenListingsSession(listingsAddress, error);
    if (base.isEmpty())
        return false;
    TSettingsStore &settings = *store_;
    const bool newWeek = settings.ReadFlag(SettingsKeys::NewWeek);
    const QString label = settings.ReadText(newWeek ? SettingsKeys::NewDate : SettingsKeys::LastDate);
    QString weekDir;
    if (TListingsUpdater::PrepareWeekDirectory(newWeek, label, &weekDir, error) != TListingsUpdater::Result::Ok)
        return false;

    for (int i = 0; i < marked.size(); ++i) {
        if (transfer_.AbortRequested())
            return true;
        if (!marked[i])
            continue;
        QByteArray line;
        QString fileName;
        const auto offer = TListingsUpdater::ReadOffer(i, &line, &fileName, error);
        if (offer == TListingsUpdater::Result::FileError)
            return false;
        if (offer == TListingsUpdater::Result::Refused) {
            ReportTransferFailure(QByteArray(), line, *error);
            return true;
        }
        outputs_.ShowProgress(TextOf(67) + TextFile::Decode(line.left(line.indexOf(':'))));
        if (transfer_.AbortRequested())
            return true;
        if (!transfer_.HttpSession()->Get(base + serverWeekPath_ + fileName, error))
            return false;
        if (!store_)
            return raise(windowClosed());
        const THttpSession *session = transfer_.HttpSession();
        if (!session->IsSuccess()) {
            ReportTransferFailure(session->HeaderText(), session->Body());
            return true;
        }
        if (!TListingsUpdater::StoreChannel(weekDir, fileName, session->Body(), line, error))
            return false;
    }

    if (newWeek) {
        const QString week = settings.ReadText(SettingsKeys::NewDate);
        if (!settings.WriteText(SettingsKeys::LastDate, week) ||
            !settings.WriteFlag(SettingsKeys::NewWeek, false))
            return raise(settings.LastError());
        outputs_.NewWeekReceived(week);
        if (!TListingsUpdater::RegisterWeek(week, error))
            return false;
    }
    outputs_.ShowProgress(TextOf(68));
    outputs_.ClearOffers();
    return TListingsUpdater::RemoveOffers(error);
}
