#pragma once

#include <QString>
#include <QStringList>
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

} // namespace SelectionSteps
