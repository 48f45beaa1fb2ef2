#pragma once

#include "common/WeekNaming.h"

#include <QString>
#include <QStringList>
#include <array>

// Ordering lines by their leading time.
namespace SelectionTime {
// Minutes since midnight of a time text (hours before the separator, minutes after).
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
    // Each day's file when it exists, otherwise an empty list.
    void LoadWeek(const QString &weekDir);
    // Writes the day's list whole to its file in weekDir. False with an error
    // naming the file; the list keeps the change.
    bool SaveDay(int day, const QString &weekDir, QString *error) const;
    // A caseless substring test over the day's lines joined by line breaks.
    bool ContainsText(int day, const QString &text) const;
    // Inserts at FindInsertPosition, then saves the day.
    bool InsertByTime(int day, const QString &entry, const QString &startTime, const QString &weekDir,
                      QString *error);
    void RemoveLine(int day, int index);

    const QStringList &Lines(int day) const { return lists_[day]; }
    void SetLines(int day, const QStringList &lines) { lists_[day] = lines; }

private:
    std::array<QStringList, WeekNaming::DayCount> lists_;
};
