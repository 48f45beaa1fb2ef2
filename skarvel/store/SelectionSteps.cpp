#include "skarvel/store/SelectionSteps.h"

#include "common/WeekNaming.h"
#include "skarvel/store/TimeText.h"
#include "skarvel/store/TSelectionStore.h"

namespace SelectionSteps {

static bool hasLeadingTime(const QString &line)
{
    return !TimeText::LeadingTimeOf(line).isEmpty();
}

std::optional<TEntryExtent> EntryExtentAt(const QStringList &lines, int lineIndex)
{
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
    for (int i = first + 1; i < lines.size() && !hasLeadingTime(lines[i]); ++i) {
        ++extent.lineCount;
        extent.charCount += int(lines[i].size());
    }
    return extent;
}

int NextDayOf(int day)
{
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
    if (nextDay && store.ContainsText(out.targetDay, entry)) {
        out.message = 108;
        out.targetDay = -1;
        return out;
    }
    out.entry = entry;
    out.startTime = start;
    return out;
}

} // namespace SelectionSteps
