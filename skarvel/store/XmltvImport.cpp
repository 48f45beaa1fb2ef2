/*
 * Turns an XMLTV guide into week directories of the store in three passes that share guide_,
 * summary_ and cancelled_. Read fills guide_ from the file. Plan reads files only: it compares
 * each Monday of guide_ with the week list and that week's channel index, and splits the channels
 * into added and present. The caller then sets replacePresent on each plan, and Write stages the
 * listings and the index of each week through WeekStore::SwitchWeek and registers new weeks. Run
 * chains the three passes for a TOutputs, with reading taking 0..80 percent of the progress and
 * writing 80..100.
 */
#include "skarvel/store/XmltvImport.h"

#include "common/SettingsKeys.h"
#include "common/Messages.h"
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/store/WeekStore.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace {

// Files of one week are staged this many between two progress reports.
constexpr int Batch = 32;

} // namespace

TXmltvGuide::TOptions TXmltvImport::LoadOptions(TSettingsStore &settings)
{
    TXmltvGuide::TOptions options;
    // A zone text that ZoneFrom cannot turn into a valid zone leaves the options' default zone in
    // place.
    const QTimeZone zone = TXmltvGuide::ZoneFrom(ZoneText(settings));
    if (zone.isValid())
        options.zone = zone;
    // The current default hour is passed as the fallback, and a stored value outside 0..23 (for
    // example 24 or -1) is ignored, so the default stays.
    const int dayStart = settings.ReadInteger(SettingsKeys::XmltvDayStart.Section(), SettingsKeys::XmltvDayStart.Name(),
                                              options.dayStartHour);
    if (dayStart >= 0 && dayStart <= 23)
        options.dayStartHour = dayStart;
    return options;
}

QString TXmltvImport::ZoneText(TSettingsStore &settings)
{
    return settings.ReadText(SettingsKeys::XmltvZone);
}

bool TXmltvImport::SaveOptions(TSettingsStore &settings, const QString &zoneText, int dayStartHour)
{
    // With && the hour is written only after the zone was written; false means that one of the two
    // writes failed.
    return settings.WriteText(SettingsKeys::XmltvZone, zoneText) &&
           settings.WriteInteger(SettingsKeys::XmltvDayStart.Section(), SettingsKeys::XmltvDayStart.Name(), dayStartHour);
}

bool TXmltvImport::Read(const QString &path, QString *error, const TXmltvGuide::TProgress &progress)
{
    if (guide_.ReadFile(path, error, progress))
        return true;
    // The guide is asked only on failure, so that Run and the task can tell a stopped read from an
    // unreadable file.
    cancelled_ = guide_.Cancelled();
    return false;
}

bool TXmltvImport::Plan(QList<TWeekPlan> *plans, QString *error)
{
    // If a read fails part way, false is returned with the weeks planned so far still in plans.
    plans->clear();
    QSet<QString> registered;
    const QString weekList = QLatin1String(WeekStore::WeekListFile);
    // Without a week list no week counts as registered. Labels are turned into directory names so
    // they compare directly with plan.weekDir.
    if (QFile::exists(weekList)) {
        QList<QByteArray> labels;
        if (!TextFile::ReadLines(weekList, &labels, error))
            return false;
        for (const QByteArray &l : labels)
            registered.insert(WeekNaming::WeekDirectoryOf(TextFile::Decode(l)));
    }

    for (const QDate &monday : guide_.Mondays()) {
        TWeekPlan plan;
        plan.monday = monday;
        plan.label = TXmltvGuide::WeekLabel(monday);
        plan.weekDir = WeekNaming::WeekDirectoryOf(plan.label);
        plan.registered = registered.contains(plan.weekDir);
        const QString index = plan.weekDir + QLatin1String(WeekStore::ChannelIndexFile);
        plan.hasIndex = QFile::exists(index);
        QHash<QString, QString> present;   // file name -> name in the index
        if (plan.hasIndex) {
            if (!TextFile::ReadLines(index, &plan.indexLines, error))
                return false;
            for (const QByteArray &line : plan.indexLines) {
                const WeekStore::TChannelIndexEntry e = WeekStore::SplitIndexLine(TextFile::Decode(line));
                // The first index line naming a file wins, and later lines with the same file name
                // are ignored. Lines without a file never match a channel.
                if (e.hasFile && !present.contains(e.fileName))
                    present.insert(e.fileName, e.name);
            }
        }
        // A channel is the same when its listing file is: the index keeps the
        // name the user knows it by (and its time correction with it).
        QList<TXmltvGuide::TWeekChannel> channels = guide_.WeekChannels(monday);
        // Counts how many guide channels share each earlier file name. If two channels both had
        // earlier name X, the count is 2 and neither falls back to X.
        QHash<QString, int> earlierNames;
        for (const TXmltvGuide::TWeekChannel &c : channels)
            ++earlierNames[c.earlierFileName];
        for (TXmltvGuide::TWeekChannel &c : channels) {
            // A week written before ids got names of their own knows the
            // channel by its earlier name, as long as no other channel of the
            // guide had that name too.
            if (!present.contains(c.fileName) && earlierNames.value(c.earlierFileName) == 1 &&
                present.contains(c.earlierFileName))
                c.fileName = c.earlierFileName;
            const auto hit = present.constFind(c.fileName);
            if (hit == present.constEnd()) {
                plan.added.append(std::move(c));
            } else {
                // presentNames and present grow in step, so position k of one matches position k
                // of the other.
                plan.presentNames.append(*hit);
                plan.present.append(std::move(c));
            }
        }
        // Plans follow the order of guide_.Mondays().
        plans->append(std::move(plan));
    }
    return true;
}

bool TXmltvImport::Write(const QList<TWeekPlan> &plans, QString *error, const TXmltvGuide::TProgress &progress)
{
    // Each call to Write starts a fresh summary.
    summary_ = TSummary();
    // Counts only the files to write: added channels, plus present ones only when replacing. With
    // 3 added, 5 present and no replacement, the total is 3.
    qint64 total = 0;
    for (const TWeekPlan &p : plans)
        total += p.added.size() + (p.replacePresent ? p.present.size() : 0);
    qint64 done = 0;
    // Progress is reported once at 0 so that a false answer stops before any week. stop is checked
    // only at the top of each week, so it never interrupts a switch.
    bool stop = progress && !progress(0, total);

    for (const TWeekPlan &p : plans) {
        if (stop) {
            cancelled_ = true;
            break;
        }
        QList<const TXmltvGuide::TWeekChannel *> files;
        for (const auto &c : p.added)
            files.append(&c);
        if (p.replacePresent)
            for (const auto &c : p.present)
                files.append(&c);
        // A registered, indexed week with nothing to write is left untouched, and its present
        // channels count as kept. An unregistered or unindexed week is still switched, so that it
        // gets its index and its registration.
        if (files.isEmpty() && p.registered && p.hasIndex) {
            summary_.kept += int(p.present.size());
            continue;
        }
        if (!QDir().mkpath(p.weekDir)) {
            *error = Messages::Say("Cannot create the week directory: \"%1\"",
                                   "Не удается создать каталог недели: «%1»")
                         .arg(p.weekDir);
            return false;
        }
        TextFile::RemoveReplaceLeftovers(p.weekDir);
        // The week's files and index switch together: a kill leaves it old or new, never half.
        QStringList names;
        for (const TXmltvGuide::TWeekChannel *c : files)
            names.append(c->fileName);
        // The new index is the current lines unchanged, followed by the added channels' lines in
        // their plan order.
        QList<QByteArray> index = p.indexLines;
        for (const auto &c : p.added)
            index.append(c.indexLine);
        // When no channel was added and an index exists, nullptr is passed instead of an index.
        const bool newIndex = !p.added.isEmpty() || !p.hasIndex;
        const qint64 before = done;
        // names and files share positions, so the callback for i produces the listing of files[i]
        // for this week. Staging reports at multiples of Batch: with before = 10 and staged = 32,
        // done becomes 42.
        const bool switched = WeekStore::SwitchWeek(
            p.weekDir, names, [&](qsizetype i) { return guide_.ListingOf(*files.at(i), p.monday); },
            newIndex ? &index : nullptr, error, [&](qsizetype staged) {
                done = before + staged;
                if (progress && staged % Batch == 0 && !progress(done, total))
                    stop = true;
            });
        if (!switched)
            return false;
        // done is set exactly after the switch, because staging reports only at multiples of
        // Batch.
        done = before + files.size();
        if (progress && !progress(done, total))
            stop = true;
        // The week is registered only after its switch succeeded, so the week list never names a
        // week whose files failed to switch.
        if (!p.registered) {
            bool added = false;
            if (!WeekStore::InsertWeek(p.label, &added, error))
                return false;
            ++summary_.newWeeks;
            summary_.registered.append(p.label);
        }
        ++summary_.weeks;
        summary_.added += int(p.added.size());
        (p.replacePresent ? summary_.replaced : summary_.kept) += int(p.present.size());
    }
    return true;
}

TXmltvImport::TResult TXmltvImport::Run(const QString &path, TOutputs *outputs, QString *error)
{
    // Reading is most of the work: 0..80 %, writing the rest.
    const bool read = Read(path, error, [outputs](qint64 done, qint64 total) {
        // Reading maps onto 0..80: done 500 of 1000 gives 40. A zero total gives 0.
        return outputs->Progress(total > 0 ? int(done * 80 / total) : 0);
    });
    if (!read)
        return cancelled_ ? TResult::Cancelled : TResult::Unreadable;
    QList<TWeekPlan> plans;
    if (!Plan(&plans, error))
        return TResult::Unreadable;
    // Only weeks already holding some of the guide's channels are asked about. Any answer other
    // than Replace or Cancel keeps the present listings, and Cancel returns before anything is
    // written.
    for (TWeekPlan &p : plans) {
        if (p.present.isEmpty())
            continue;
        const TAnswer a = outputs->AskReplace(p);
        if (a == TAnswer::Cancel) {
            cancelled_ = true;
            return TResult::Cancelled;
        }
        p.replacePresent = a == TAnswer::Replace;
    }
    const bool written = Write(plans, error, [outputs](qint64 done, qint64 total) {
        // Writing maps onto 80..100: 5 of 20 gives 85, and a zero total gives 100.
        return outputs->Progress(80 + (total > 0 ? int(done * 20 / total) : 20));
    });
    if (!written)
        return TResult::WriteFailed;
    // A write that a false progress answer stopped between weeks ends as Cancelled, with the weeks
    // before it complete.
    return cancelled_ ? TResult::Cancelled : TResult::Done;
}
