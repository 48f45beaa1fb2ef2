#pragma once

#include "common/WeekNaming.h"

#include <QString>
#include <QStringList>
#include <array>

// Ordering lines by their leading time.
namespace SelectionTime {
// Minutes since midnight of a time text (hours before the separator, minutes
// after it); -1 for a text that is not a time text.
int TimeOfDay(const QString &timeText);
// The index of the first line whose leading time is the same as or later than
// the given time; lines without a leading time are skipped; the line count when none.
int FindInsertPosition(const QStringList &lines, int timeOfDay);
} // namespace SelectionTime

// The eight selection lists of the shown week (Monday..Sunday, next Monday)
// and their files "sel" + day code in the week directory.
class TSelectionStore
{
public:
    // Each day's file when it exists, otherwise an empty list. The lists are
    // saved back to this directory only, so a list never lands in another
    // week's files. False with an error naming every file that exists but
    // cannot be read; such a day is never written over (see SaveDay).
    bool LoadWeek(const QString &weekDir, QString *error = nullptr);
    QString WeekDirectory() const { return weekDir_; }

    // Writes the day's list whole to its file. False with an error naming the
    // file; the list keeps the change.
    bool SaveDay(int day, QString *error) const;
    // A caseless substring test over the day's lines joined by line breaks.
    bool ContainsText(int day, const QString &text) const;
    // Inserts the entry at FindInsertPosition, then saves the day. An entry
    // holding line breaks becomes that many consecutive lines. When the save
    // fails the entry is taken out again, so nothing shows a selection the
    // file does not hold.
    bool InsertByTime(int day, const QString &entry, const QString &startTime, QString *error);
    void RemoveLine(int day, int index);

    const QStringList &Lines(int day) const { return lists_[day]; }
    void SetLines(int day, const QStringList &lines) { lists_[day] = lines; }
    QString FilePath(int day) const { return weekDir_ + WeekNaming::SelectionFileName(day); }

private:
    std::array<QStringList, WeekNaming::DayCount> lists_;
    std::array<bool, WeekNaming::DayCount> unread_{};
    QString weekDir_;
};
