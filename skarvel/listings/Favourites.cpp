/*
 * Marks the programmes that the user's favourites find in the weeks that still have days to come,
 * writing them into each week's selection lists the way a hand marking does, and can take the last
 * run's marks back. Run takes the weeks from CurrentWeeks and calls MarkWeek on each. MarkWeek
 * searches the week, plans each hit with SelectionSteps, skips hits already marked or recorded for
 * that favourite, and inserts the rest while a per-week record notes what each favourite marked.
 * The marks of the last run that marked anything stay in lastMarks_, which UndoLastMarks uses to
 * remove exactly those entries before clearing it.
 */
#include "skarvel/listings/Favourites.h"

#include "common/Messages.h"
#include "common/TClock.h"
#include "common/WeekNaming.h"
#include "skarvel/listings/ProgrammeSearch.h"
#include "skarvel/store/SelectionSteps.h"
#include "skarvel/store/TSelectionStore.h"
#include "skarvel/store/WeekStore.h"

#include <QFile>
#include <QHash>
#include <array>
#include <set>

namespace {

constexpr qint64 MinutesPerDay = 24 * 60;

// Reads the first eight characters of a week directory as its Monday's date in ddMMyyyy; anything
// else gives an invalid date, which callers treat as no week.
QDate mondayOf(const QString &weekDir)
{
    return QDate::fromString(weekDir.left(8), QStringLiteral("ddMMyyyy"));
}

// Picks the Russian plural form by the last two digits: 1, 21 or 101 take the first form, but 11
// and 111 do not; 2 to 4, 22 or 34 take the second, but 12 to 14 do not; all else, such as 0, 5 or
// 12, takes the third.
QString russianProgrammes(int n)
{
    const int tens = n % 100;
    const int ones = n % 10;
    if (ones == 1 && tens != 11)
        return QStringLiteral("передачу");
    if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        return QStringLiteral("передачи");
    return QStringLiteral("передач");
}

} // namespace

TFavourites::TFavourites(const TClock &clock, std::function<QList<TFavourite>()> favourites,
                         std::function<bool()> endTimes, TFavouritesOutputs &outputs)
    : clock_(clock), favourites_(std::move(favourites)), endTimes_(std::move(endTimes)), outputs_(outputs)
{
}

QString TFavourites::MarkedText(int count, const QDate &monday)
{
    const QString date = monday.toString(QStringLiteral("dd.MM.yyyy"));
    // Messages::Russian picks the language; the English text only tells one from many.
    if (Messages::Russian())
        return QStringLiteral("Избранное отметило %1 %2 в неделе %3").arg(count).arg(russianProgrammes(count), date);
    return QStringLiteral("Favourites marked %1 %2 in the week %3")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("programme") : QStringLiteral("programmes"), date);
}

QString TFavourites::UndoneText(int count)
{
    if (Messages::Russian())
        return QStringLiteral("Отметки избранного сняты: %1 %2").arg(count).arg(russianProgrammes(count));
    return QStringLiteral("The favourites' marks were removed: %1 %2")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("programme") : QStringLiteral("programmes"));
}

// Returns week directories in the order of the week list, without repeats; when the list cannot be
// read, the result is empty and error carries the reason, which Run checks.
QStringList TFavourites::CurrentWeeks(QString *error) const
{
    QStringList weeks;
    QStringList labels;
    if (!WeekStore::ReadWeekList(&labels, error))
        return weeks;
    const QDate today = clock_.Now().date();
    for (const QString &label : labels) {
        if (!WeekNaming::IsSafeWeekLabel(label) || label.isEmpty())
            continue;
        const QString dir = WeekNaming::WeekDirectoryOf(label);
        // With Monday on the 1st, a week stays through the 8th; on the 9th, monday.addDays(7) is
        // before today and the week is dropped.
        const QDate monday = mondayOf(dir);
        // The week's last list is the next Monday's.
        if (!monday.isValid() || monday.addDays(7) < today || weeks.contains(dir))
            continue;
        // Only weeks whose channel index exists are marked; others are skipped without an error.
        if (QFile::exists(dir + QLatin1String(WeekStore::ChannelIndexFile)))
            weeks.append(dir);
    }
    return weeks;
}

bool TFavourites::MarkWeek(const QString &weekDir, const QList<TFavourite> &favourites, QList<TMark> *made,
                           QString *error) const
{
    const QDate monday = mondayOf(weekDir);
    // An undatable directory or an empty favourite list marks nothing and still counts as success.
    if (!monday.isValid() || favourites.isEmpty())
        return true;
    TProgrammeSearch search;
    QList<WeekStore::TChannelIndexEntry> channels;
    TSelectionStore store;
    TFavouriteMarks record;
    // A list that cannot be read is never written over, so nothing is marked in it.
    if (!search.Load(weekDir, error) || !WeekStore::ReadChannelIndex(weekDir, &channels, error) ||
        !store.LoadWeek(weekDir, error) || !record.Load(weekDir, error))
        return false;

    const QDateTime now = clock_.Now();
    // Minutes since the week's Monday at 00:00, the scale hit.moment is compared on: two days
    // after Monday at 14:30 gives 2 * 1440 + 14 * 60 + 30 = 3750, and hits before that are skipped
    // as past.
    const qint64 nowAt = monday.daysTo(now.date()) * MinutesPerDay + now.time().hour() * 60 + now.time().minute();
    const bool endTimes = endTimes_ ? endTimes_() : false;
    QHash<int, std::array<QStringList, 7>> views;   // the day views of each channel, built when first needed
    bool recordChanged = false;
    bool ok = true;

    for (const TFavourite &favourite : favourites) {
        const QString phrase = FavouriteList::CleanPhrase(favourite.phrase);
        for (const TProgrammeSearch::THit &hit : search.Find(phrase)) {
            // Hits on a channel the favourite does not cover, or with a channel number past the
            // index, are skipped.
            if (hit.moment < nowAt || !favourite.CoversChannel(hit.channelName) || hit.channel >= channels.size())
                continue;
            if (!views.contains(hit.channel)) {
                std::array<QStringList, 7> days;
                // A day file that cannot be read stops the whole week; marks already made stay,
                // and the record is still saved below.
                if (!WeekStore::LoadChannelWeekLines(weekDir, channels.at(hit.channel), &days, error)) {
                    ok = false;
                    break;
                }
                views.insert(hit.channel, days);
            }
            const QStringList &lines = views[hit.channel][hit.day];
            const auto extent = SelectionSteps::EntryExtentAt(lines, hit.line);
            // Only a hit on the first line of an entry is used, so a match in a later line of the
            // same entry cannot plan it twice.
            if (!extent || extent->firstLine != hit.line)
                continue;
            const QString highlight = SelectionSteps::EntryText(lines, *extent);
            const SelectionSteps::TAddition plan = SelectionSteps::PlanAddition(
                store, hit.day, lines, highlight, extent->firstLine, lines.first(), endTimes);
            if (plan.message != 0)
                continue;   // already marked, by the user or another favourite
            // The record key is the entry text joined with the first line of the day's list, kept
            // per target day and cleaned phrase.
            const QString basic = highlight + QStringLiteral(" - ") + lines.first();
            if (record.Contains(plan.targetDay, phrase, basic))
                continue;   // this favourite marked it once and the user took it off
            // InsertByTime puts the entry where a hand marking would; its failure stops the week
            // like a read error.
            if (!store.InsertByTime(plan.targetDay, plan.entry, plan.startTime, error)) {
                ok = false;
                break;
            }
            record.Add(plan.targetDay, phrase, basic);
            recordChanged = true;
            made->append({weekDir, plan.targetDay, plan.entry});
        }
        if (!ok)
            break;
    }
    QString recordError;
    // The record is saved even after a failure so that the marks already written stay recorded; a
    // save error does not overwrite an earlier error, but it still makes the result false.
    if (recordChanged && !record.Save(&recordError)) {
        if (ok && error)
            *error = recordError;
        ok = false;
    }
    return ok;
}

// Goes through every current week even when one fails, collecting the errors; an empty favourite
// list does nothing at all, and tellNothingMarked adds a line for weeks that got no marks.
void TFavourites::Run(const QList<TFavourite> &favourites, bool tellNothingMarked)
{
    if (favourites.isEmpty())
        return;
    QString error;
    const QStringList weeks = CurrentWeeks(&error);
    if (!error.isEmpty()) {
        outputs_.ReportError(error);
        return;
    }
    QList<TMark> all;
    QStringList texts;
    QStringList errors;
    for (const QString &weekDir : weeks) {
        QList<TMark> made;
        QString why;
        if (!MarkWeek(weekDir, favourites, &made, &why))
            errors.append(why);
        if (!made.isEmpty())
            outputs_.SelectionsChanged(weekDir);
        if (!made.isEmpty() || tellNothingMarked)
            texts.append(MarkedText(int(made.size()), mondayOf(weekDir)));
        all += made;
    }
    // A run that marked nothing keeps the previous marks, so undo still takes back the last run
    // that did mark.
    if (!all.isEmpty())
        lastMarks_ = all;
    if (!texts.isEmpty())
        outputs_.Tell(texts.join(QLatin1Char('\n')));
    if (!errors.isEmpty())
        outputs_.ReportError(errors.join(QLatin1Char('\n')));
}

void TFavourites::MarkWeeks()
{
    // Without a favourites source the list is empty, and Run returns at once.
    Run(favourites_ ? favourites_() : QList<TFavourite>(), false);
}

void TFavourites::MarkFavourite(const TFavourite &favourite)
{
    Run({favourite}, true);
}

// Handles each week once, in the order its first mark was made, loading its selection lists afresh
// from disk.
void TFavourites::UndoLastMarks()
{
    if (lastMarks_.isEmpty())
        return;
    QStringList order;
    for (const TMark &m : lastMarks_)
        if (!order.contains(m.weekDir))
            order.append(m.weekDir);
    int removed = 0;
    QStringList errors;
    for (const QString &weekDir : order) {
        TSelectionStore store;
        QString error;
        if (!store.LoadWeek(weekDir, &error)) {
            errors.append(error);
            continue;
        }
        std::set<int> touched;
        for (const TMark &m : lastMarks_) {
            if (m.weekDir != weekDir)
                continue;
            const QStringList parts = m.entry.split(QLatin1Char('\n'));
            const QStringList &lines = store.Lines(m.day);
            // Looks for the entry's lines as one consecutive block and removes only the first such
            // block, so each mark takes away at most one copy; a mark no longer found is skipped
            // and not counted.
            for (qsizetype i = 0; i + parts.size() <= lines.size(); ++i) {
                if (lines.mid(i, parts.size()) != parts)
                    continue;
                // Removing at the same index parts.size() times takes out the whole block, as the
                // later lines move up.
                for (qsizetype k = 0; k < parts.size(); ++k)
                    store.RemoveLine(m.day, int(i));
                touched.insert(m.day);
                ++removed;
                break;
            }
        }
        // Only days that lost lines are saved; a failed save is collected, and the other days are
        // still saved.
        for (int day : touched)
            if (!store.SaveDay(day, &error))
                errors.append(error);
        if (!touched.empty())
            outputs_.SelectionsChanged(weekDir);
    }
    // The marks are dropped even when some week could not be loaded or saved, and the number of
    // removed marks is always told.
    lastMarks_.clear();
    outputs_.Tell(UndoneText(removed));
    if (!errors.isEmpty())
        outputs_.ReportError(errors.join(QLatin1Char('\n')));
}
