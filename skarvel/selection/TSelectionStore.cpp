/*
 * Keeps the selection lines of each day in memory, one list per day. LoadWeek fills them from a
 * week directory, and changes are written back one day's file at a time. InsertByTime keeps each
 * list ordered by the start time at the head of its lines.
 */
#include "skarvel/selection/TSelectionStore.h"

#include "common/TextFile.h"
#include "skarvel/listings/TimeText.h"

#include <QFile>

namespace SelectionTime {

int TimeOfDay(const QString &timeText)
{
    return TimeText::MinutesOf(timeText);
}

int FindInsertPosition(const QStringList &lines, int timeOfDay)
{
    // Returns the first line whose leading time is at or after the target, so a new entry goes
    // before equal times. Lines without a leading time are skipped. For example, with times of 480
    // and 600 minutes and a target of 540, the result is 1. With no such line, the result is the
    // end of the list.
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = TimeText::LeadingTimeOf(lines[i]);
        if (!t.isEmpty() && TimeOfDay(t) >= timeOfDay)
            return i;
    }
    return int(lines.size());
}

} // namespace SelectionTime

void TSelectionStore::LoadWeek(const QString &weekDir)
{
    for (int day = 0; day < WeekNaming::DayCount; ++day) {
        lists_[day].clear();
        const QString path = weekDir + WeekNaming::SelectionFileName(day);
        QList<QByteArray> raw;
        // A missing or unreadable file leaves that day empty, and the read error is discarded.
        if (QFile::exists(path) && TextFile::ReadLines(path, &raw, nullptr))
            lists_[day] = TextFile::DecodeLines(raw);
    }
}

bool TSelectionStore::SaveDay(int day, const QString &weekDir, QString *error) const
{
    return TextFile::WriteLines(weekDir + WeekNaming::SelectionFileName(day), TextFile::EncodeLines(lists_[day]),
                                error);
}

bool TSelectionStore::ContainsText(int day, const QString &text) const
{
    // Matches across the joined lines, ignoring case, so the text may span several lines.
    return lists_[day].join(QLatin1Char('\n')).contains(text, Qt::CaseInsensitive);
}

bool TSelectionStore::InsertByTime(int day, const QString &entry, const QString &startTime, const QString &weekDir,
                                   QString *error)
{
    const int pos = SelectionTime::FindInsertPosition(lists_[day], SelectionTime::TimeOfDay(startTime));
    lists_[day].insert(pos, entry);
    return SaveDay(day, weekDir, error);
}

void TSelectionStore::RemoveLine(int day, int index)
{
    // An out-of-range index changes nothing.
    if (index >= 0 && index < lists_[day].size())
        lists_[day].removeAt(index);
}
