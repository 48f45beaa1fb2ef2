#pragma once

#include <QString>
#include <QStringList>
#include <QList>
#include <optional>

class TSelectionStore;

// The steps of marking and adding a programme, on the lines of a day view
// (line 0 the channel name, then the day block), without any widget.
namespace SelectionSteps {

// A programme entry: a line with a leading time and the lines without one
// that follow it.
struct TEntryExtent
{
    int firstLine = 0;
    int lineCount = 0;
    // The characters of the entry's lines, line breaks not counted.
    int charCount = 0;
};

// The entry around the given line, or none for an empty line, a line before
// the first timed line, or an index outside the lines.
std::optional<TEntryExtent> EntryExtentAt(const QStringList &lines, int lineIndex);

// The day whose list takes a programme listed after midnight: the next
// weekday, and for Sunday the next-Monday list.
int NextDayOf(int day);

// What a press that adds the highlight decides.
struct TAddition
{
    // 0 to add; otherwise the message to show: 105 (with 106), 107 or 108.
    int message = 0;
    // The highlight is to be shown bold (also before a refusal at the later checks).
    bool markBold = false;
    int targetDay = -1;
    QString entry;
    QString startTime;
};

// highlight: the highlighted text, line breaks as "\n"; firstLine: the line of
// its first character; withEndTime: the end-time option.
TAddition PlanAddition(const TSelectionStore &store, int day, const QStringList &viewLines,
                       const QString &highlight, int firstLine, const QString &channelName, bool withEndTime);

// The text of an entry as a highlight of it reads: its lines joined by "\n".
QString EntryText(const QStringList &lines, const TEntryExtent &extent);

// True when the list holds the entry as an addition writes it: its lines in a
// row, the first one alone or in the end-time form "start - end " + first.
// Whole lines are compared, so a longer channel name is another programme.
bool ListHoldsEntry(const QStringList &list, const QString &entry, const QString &startTime);

// The programmes of a day view that are marked: in the list of the day an
// addition would put them in (the next day's after midnight).
QList<TEntryExtent> MarkedEntries(const TSelectionStore &store, int day, const QStringList &viewLines);

} // namespace SelectionSteps
