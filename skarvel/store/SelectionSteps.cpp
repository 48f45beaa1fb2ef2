/*
 * Works on the lines of a day view as plain strings; an entry starts at a line with a leading time
 * and runs over the untimed lines after it. PlanAddition turns a highlight into the entry text and
 * the target day an addition writes, or returns the number of a refusal message. MarkedEntries
 * works the other way: it rebuilds each entry's text and asks ListHoldsEntry whether the store's
 * list holds it. Both use the same after-midnight rule, a later time on some earlier line.
 */
#include "skarvel/store/SelectionSteps.h"

#include "common/WeekNaming.h"
#include "skarvel/store/TimeText.h"
#include "skarvel/store/TSelectionStore.h"

#include <QList>

namespace SelectionSteps {

static bool hasLeadingTime(const QString &line)
{
    return !TimeText::LeadingTimeOf(line).isEmpty();
}

std::optional<TEntryExtent> EntryExtentAt(const QStringList &lines, int lineIndex)
{
    // An empty line yields no entry even when it lies between the lines of one.
    if (lineIndex < 0 || lineIndex >= lines.size() || lines[lineIndex].isEmpty())
        return std::nullopt;
    int first = lineIndex;
    while (!hasLeadingTime(lines[first])) {
        if (first == 0)
            return std::nullopt;
        --first;
    }
    TEntryExtent extent;
    extent.firstLine = first;
    extent.lineCount = 1;
    extent.charCount = int(lines[first].size());
    // Extends down to the next timed line or the end. For the lines "Ch", "07:00 News", "Weather",
    // "08:00 Film", index 2 gives firstLine 1, lineCount 2 and charCount 10+7=17.
    for (int i = first + 1; i < lines.size() && !hasLeadingTime(lines[i]); ++i) {
        ++extent.lineCount;
        extent.charCount += int(lines[i].size());
    }
    return extent;
}

int NextDayOf(int day)
{
    // Sunday, the last day index, maps to NextMonday rather than wrapping to day 0.
    return day + 1 < WeekNaming::DayCount ? day + 1 : WeekNaming::NextMonday;
}

TAddition PlanAddition(const TSelectionStore &store, int day, const QStringList &viewLines,
                       const QString &highlight, int firstLine, const QString &channelName, bool withEndTime)
{
    TAddition out;
    if (highlight.isEmpty()) {
        out.message = 105;
        return out;
    }
    const QString start = TimeText::ExtractLeadingTime(highlight);
    if (!TimeText::IsTimeText(start)) {
        out.message = 107;
        return out;
    }
    // The first duplicate check uses the plain "highlight - channel" form on the view's own day,
    // before any end time is put in front.
    QString entry = highlight + QStringLiteral(" - ") + channelName;
    if (store.ContainsText(day, entry)) {
        out.message = 108;
        return out;
    }
    out.markBold = true;

    // A day block runs past midnight: an earlier line with a later time means
    // this programme starts on the next calendar day. Line 0 is the channel name.
    const int startMinutes = SelectionTime::TimeOfDay(start);
    bool nextDay = false;
    for (int i = qMin(firstLine, int(viewLines.size())) - 1; i >= 1 && !nextDay; --i) {
        const QString t = TimeText::LeadingTimeOf(viewLines[i]);
        nextDay = !t.isEmpty() && SelectionTime::TimeOfDay(t) > startMinutes;
    }

    // The end time is the leading time of the line right after the first one, so only a one-line
    // entry gets one: "07:00 News - Ch" becomes "07:00 - 08:00 07:00 News - Ch".
    if (withEndTime && firstLine >= 0 && firstLine + 1 < viewLines.size()) {
        const QString end = TimeText::LeadingTimeOf(viewLines[firstLine + 1]);
        if (!end.isEmpty())
            entry = start + QStringLiteral(" - ") + end + QLatin1Char(' ') + entry;
    }
    if (store.ContainsText(day, entry)) {
        out.message = 108;
        return out;
    }
    out.targetDay = nextDay ? NextDayOf(day) : day;
    // An after-midnight entry is also checked in the next day's list, and a refusal there resets
    // targetDay to -1.
    if (nextDay && store.ContainsText(out.targetDay, entry)) {
        out.message = 108;
        out.targetDay = -1;
        return out;
    }
    out.entry = entry;
    out.startTime = start;
    return out;
}

QString EntryText(const QStringList &lines, const TEntryExtent &extent)
{
    return lines.mid(extent.firstLine, extent.lineCount).join(QLatin1Char('\n'));
}

bool ListHoldsEntry(const QStringList &list, const QString &entry, const QString &startTime)
{
    const QStringList parts = entry.split(QLatin1Char('\n'));
    const QString endForm = startTime + QStringLiteral(" - ");
    auto firstMatches = [&](const QString &line) {
        if (line == parts.first())
            return true;
        // "start - end " in front: the end-time option was on.
        if (!line.startsWith(endForm) || !line.endsWith(parts.first()))
            return false;
        // middle is the length of "end " between the prefix and the first line: for "07:00 - 08:00
        // 07:00 News - Ch" it is 29-8-15=6, giving "08:00 ", whose end time is checked without the
        // blank.
        const qsizetype middle = line.size() - endForm.size() - parts.first().size();
        if (middle < 2)
            return false;
        const QString end = line.mid(endForm.size(), middle);
        return end.endsWith(QLatin1Char(' ')) && TimeText::IsTimeText(end.chopped(1));
    };
    // The bound keeps every list[i + k] inside the list; the entry's other lines must follow in a
    // row and match exactly.
    for (qsizetype i = 0; i + parts.size() <= list.size(); ++i) {
        if (!firstMatches(list[i]))
            continue;
        qsizetype k = 1;
        while (k < parts.size() && list[i + k] == parts[k])
            ++k;
        if (k == parts.size())
            return true;
    }
    return false;
}

QList<TEntryExtent> MarkedEntries(const TSelectionStore &store, int day, const QStringList &viewLines)
{
    QList<TEntryExtent> marked;
    // The range check applies to the view's own day; the target day may still become NextMonday
    // below.
    if (viewLines.isEmpty() || day < 0 || day > 6)
        return marked;
    const QString channel = viewLines.first();
    int latest = -1;   // the latest leading time above the line, as the addition looks for one
    for (int i = 1; i < viewLines.size(); ++i) {
        const QString start = TimeText::LeadingTimeOf(viewLines[i]);
        if (start.isEmpty())
            continue;
        const int minutes = SelectionTime::TimeOfDay(start);
        // Compares against the latest time seen before updating it with this line's own time, the
        // same rule PlanAddition applies.
        const int target = latest > minutes ? NextDayOf(day) : day;
        latest = qMax(latest, minutes);
        const auto extent = EntryExtentAt(viewLines, i);
        if (!extent)
            continue;
        const QString entry = EntryText(viewLines, *extent) + QStringLiteral(" - ") + channel;
        if (ListHoldsEntry(store.Lines(target), entry, start))
            marked.append(*extent);
    }
    return marked;
}

} // namespace SelectionSteps
