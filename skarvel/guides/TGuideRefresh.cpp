/*
 * Runs a queue of guide addresses one at a time. Start checks that nothing else holds the transfer
 * session or the store. Next then takes each address, fetches it into a temporary file and hands a
 * fetched file to an import task, whose Finished signal leads to AfterImport. Each address that
 * gets past the busy check ends in Done, which writes the outcome to that address's row in the
 * settings and schedules Next again through the event loop, so the queue advances without
 * recursion. The validators of a fetch wait in etag_ and lastModified_ and reach the settings only
 * when the import succeeds; an empty queue clears running_ and emits Finished.
 */
#include "skarvel/guides/TGuideRefresh.h"

#include "common/Messages.h"
#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "skarvel/guides/GuideFetch.h"
#include "skarvel/net/TTransferSession.h"
#include "skarvel/store/XmltvImportTask.h"

#include <QDir>
#include <QTemporaryFile>
#include <QTimer>

namespace {

// The guide file of a refresh lives beside the store until it is imported.
const char *GuideFileTemplate = "guide-XXXXXX.part";

// Deletes every file in the current directory that matches the guide file template, each ?
// standing for one of the six characters QTemporaryFile puts in place of XXXXXX. Start calls it
// before the first fetch, while this refresh holds no such file; hidden files are listed too.
void RemoveLeftoverGuideFiles()
{
    const QStringList leftovers =
        QDir(QStringLiteral(".")).entryList({QStringLiteral("guide-??????.part")}, QDir::Files | QDir::Hidden);
    for (const QString &name : leftovers)
        QFile::remove(name);
}

} // namespace

TGuideRefresh::TGuideRefresh(TTransferSession &transfer, TSettingsStore &settings, const TClock &clock,
                             QObject *parent)
    : QObject(parent), transfer_(transfer), settings_(settings), clock_(clock)
{
}

TGuideRefresh::~TGuideRefresh()
{
    // The task waits for its worker, so no import outlives the refresh.
    delete import_;
}

// Reloads the addresses from the settings on every call and keeps, in stored order, those that
// GuideAddresses::IsDue accepts for the clock's present time.
QStringList TGuideRefresh::Due() const
{
    QStringList out;
    const QDateTime now = clock_.Now();
    for (const TGuideAddress &a : GuideAddresses::Load(settings_))
        if (GuideAddresses::IsDue(a, now))
            out.append(a.url);
    return out;
}

QStringList TGuideRefresh::All() const
{
    QStringList out;
    for (const TGuideAddress &a : GuideAddresses::Load(settings_))
        out.append(a.url);
    return out;
}

// Copies the first stored address whose url matches exactly; address is left untouched when none
// does, and it must not be null.
bool TGuideRefresh::Find(const QString &url, TGuideAddress *address) const
{
    for (const TGuideAddress &a : GuideAddresses::Load(settings_))
        if (a.url == url) {
            *address = a;
            return true;
        }
    return false;
}

// Both refusals return before any state changes, so a refused call leaves the queue and the
// outcomes of the last run as they were; why may be null.
bool TGuideRefresh::Start(const QStringList &urls, QString *why)
{
    auto refuse = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    if (running_)
        return refuse(Messages::Say("The guides are being refreshed already", "Телепрограммы уже обновляются"));
    // storeBusy_ is optional: without a source, only the transfer session is checked.
    if (transfer_.HttpSession() || (storeBusy_ && storeBusy_()))
        return refuse(Messages::Say("Another transfer or import is under way; the guides are refreshed after it",
                                    "Идет другая передача или загрузка; телепрограммы обновятся после нее"));
    running_ = true;
    queue_ = urls;
    outcomes_.clear();
    RemoveLeftoverGuideFiles();
    emit Started();
    // From the event loop: the caller returns before the first fetch starts.
    QTimer::singleShot(0, this, &TGuideRefresh::Next);
    return true;
}

void TGuideRefresh::Next()
{
    // An empty queue ends the run; a Start with an empty list also ends here, on the first turn.
    if (queue_.isEmpty()) {
        running_ = false;
        emit Finished();
        return;
    }
    const QString url = queue_.takeFirst();
    TOutcome outcome;
    outcome.url = url;
    if (!Find(url, &current_)) {
        // Removed from the list meanwhile.
        QTimer::singleShot(0, this, &TGuideRefresh::Next);
        return;
    }
    // Another operation took the session or the store meanwhile: this address
    // waits for the next turn, and no failure is counted against it.
    if (transfer_.HttpSession() || (storeBusy_ && storeBusy_())) {
        outcome.error = Messages::Say("Another transfer or import is under way; the guide is refreshed after it",
                                      "Идет другая передача или загрузка; телепрограмма обновится после нее");
        // Recorded in Outcomes with kind Failed, but Done is not called, so the address's settings
        // row keeps its failure count and validators unchanged.
        outcomes_.append(outcome);
        emit StatusChanged(OutcomeText(outcome));
        QTimer::singleShot(0, this, &TGuideRefresh::Next);
        return;
    }
    // A non-empty text from CheckOptions is the reason the address's options are refused; it goes
    // through Done like a failed fetch and so counts as a failure.
    const QString bad = GuideAddresses::CheckOptions(current_);
    if (!bad.isEmpty()) {
        outcome.error = bad;
        Done(outcome, {}, {});
        return;
    }

    emit StatusChanged(Messages::Say("Refreshing the guide %1…", "Обновляется телепрограмма %1…").arg(url));
    file_ = std::make_unique<QTemporaryFile>(QLatin1String(GuideFileTemplate));
    // Opening creates the file on disk from the template; with a template that has no directory,
    // it is made relative to the current directory, where RemoveLeftoverGuideFiles looks.
    if (!file_->open()) {
        outcome.error = Messages::Say("Cannot create a temporary file for the guide in the program folder: %1",
                                      "Не удается создать временный файл телепрограммы в папке программы: %1")
                            .arg(file_->errorString());
        Done(outcome, {}, {});
        return;
    }
    QString error;
    if (!transfer_.OpenSession(&error)) {
        outcome.error = error;
        Done(outcome, {}, {});
        return;
    }
    // The fetch completes within this call and the session is closed right after it, whatever the
    // result, so no session stays open during the import.
    transfer_.SetQuiet(true);
    const TGuideFetchResult fetched = GuideFetch::Fetch(*transfer_.HttpSession(), current_, *file_);
    transfer_.CloseSession();
    // Flushed before closing so that a write error shows; the result matters only when a body was
    // fetched, because Failed and NotModified return first.
    const bool flushed = file_->flush();
    file_->close();

    switch (fetched.kind) {
    case TGuideFetchResult::Kind::Failed:
        outcome.error = fetched.error;
        Done(outcome, {}, {});
        return;
    // The server reported no change: the stored week and channel counts are kept, and the new
    // validators are saved through Done.
    case TGuideFetchResult::Kind::NotModified:
        outcome.kind = TOutcome::Kind::Unchanged;
        outcome.weeks = current_.weeks;
        outcome.channels = current_.channels;
        Done(outcome, fetched.etag, fetched.lastModified);
        return;
    case TGuideFetchResult::Kind::Fetched:
        break;
    }
    if (!flushed) {
        outcome.error = Messages::Say("Cannot write the guide to disk: %1", "Не удается записать телепрограмму на диск: %1")
                            .arg(file_->errorString());
        Done(outcome, {}, {});
        return;
    }

    // Held until AfterImport: only a Done import passes them on, so a failed import leaves the
    // stored validators as they were.
    etag_ = fetched.etag;
    lastModified_ = fetched.lastModified;
    TXmltvGuide::TOptions options;
    // An empty zone leaves the importer's default zone in options.
    if (!current_.zone.isEmpty())
        options.zone = TXmltvGuide::ZoneFrom(current_.zone);
    options.dayStartHour = current_.dayStartHour;
    emit StatusChanged(Messages::Say("Opening the guide %1…", "Загружается телепрограмма %1…").arg(url));
    delete import_;
    // The address stands for its guide: what it brings replaces what the week holds.
    import_ = new TXmltvImportTask(
        options, [](const TXmltvImport::TWeekPlan &) { return TXmltvImport::TAnswer::Replace; }, this);
    // Finished leads to AfterImport, which continues the queue; Next returns here without
    // scheduling itself.
    connect(import_, &TXmltvImportTask::Finished, this, &TGuideRefresh::AfterImport);
    import_->Start(file_->fileName());
}

// Turns the import's result into an outcome. Only Done makes it Imported and hands on the held
// validators; the other results keep the default kind Failed, with an error text and empty
// validators.
void TGuideRefresh::AfterImport()
{
    TOutcome outcome;
    outcome.url = current_.url;
    outcome.summary = import_->Summary();
    outcome.weeks = int(import_->Mondays().size());
    outcome.channels = import_->ChannelCount();
    QByteArray etag, lastModified;
    switch (import_->Result()) {
    case TXmltvImport::TResult::Done:
        outcome.kind = TOutcome::Kind::Imported;
        etag = etag_;
        lastModified = lastModified_;
        break;
    case TXmltvImport::TResult::Cancelled:
        outcome.error = Messages::Say("Cancelled", "Отменено");
        break;
    case TXmltvImport::TResult::Unreadable:
        outcome.error = import_->Error() + Messages::Say(" (nothing was written)", " (ничего не записано)");
        break;
    case TXmltvImport::TResult::WriteFailed:
        outcome.error = import_->Error();
        break;
    }
    // Sent whenever the summary reports written weeks or registered entries, whatever the result,
    // so listeners also learn of partial writes.
    if (outcome.summary.weeks > 0 || !outcome.summary.registered.isEmpty())
        emit WeeksWritten(outcome.summary.registered, outcome.summary.weeks > 0);
    // deleteLater rather than delete, because this runs inside the task's Finished signal;
    // clearing import_ keeps the destructor and the next Next from deleting it again.
    import_->deleteLater();
    import_ = nullptr;
    Done(outcome, etag, lastModified);
}

// Ends each address. file_.reset() destroys the temporary file object, which by QTemporaryFile's
// default removes the file. Every stored row with the url gets lastTry; a failure adds one to
// failures and keeps the old lastGood, counts and validators, while Imported or Unchanged resets
// failures and stores the new counts and validators.
void TGuideRefresh::Done(const TOutcome &outcome, const QByteArray &etag, const QByteArray &lastModified)
{
    file_.reset();
    outcomes_.append(outcome);
    // Read again: the list may have changed while the guide arrived.
    QList<TGuideAddress> list = GuideAddresses::Load(settings_);
    const QDateTime now = clock_.Now();
    for (TGuideAddress &a : list) {
        if (a.url != outcome.url)
            continue;
        a.lastTry = now;
        if (outcome.kind == TOutcome::Kind::Failed) {
            ++a.failures;
            a.error = outcome.error;
        } else {
            a.failures = 0;
            a.error.clear();
            a.lastGood = now;
            a.unchanged = outcome.kind == TOutcome::Kind::Unchanged;
            a.weeks = outcome.weeks;
            a.channels = outcome.channels;
            a.etag = etag;
            a.lastModified = lastModified;
        }
    }
    // A failed save is reported, but the run goes on with the next address.
    if (!GuideAddresses::Save(settings_, list))
        emit StatusChanged(settings_.LastError());
    emit StatusChanged(OutcomeText(outcome));
    emit AddressChanged(outcome.url);
    QTimer::singleShot(0, this, &TGuideRefresh::Next);
}

QString TGuideRefresh::OutcomeText(const TOutcome &o)
{
    // Failed leaves the switch and takes the failure text below it.
    switch (o.kind) {
    case TOutcome::Kind::Imported:
        return Messages::Say("%1: %2 weeks, %3 channels (%4 new weeks, %5 channels added, %6 replaced)",
                             "%1: недель: %2, каналов: %3 (новых недель: %4, добавлено каналов: %5, заменено: %6)")
            .arg(o.url)
            .arg(o.weeks)
            .arg(o.channels)
            .arg(o.summary.newWeeks)
            .arg(o.summary.added)
            .arg(o.summary.replaced);
    case TOutcome::Kind::Unchanged:
        return Messages::Say("%1: unchanged", "%1: без изменений").arg(o.url);
    case TOutcome::Kind::Failed:
        break;
    }
    return Messages::Say("%1: failed: %2", "%1: ошибка: %2").arg(o.url, o.error);
}
