/*
 * Keeps one list of selection lines for each day of the shown week and mirrors each list to its
 * own file in the week directory. LoadWeek must run first. It sets the directory that FilePath
 * builds on and marks each day whose file exists but could not be read, and SaveDay refuses to
 * write those days. InsertByTime places an entry by its start time through the SelectionTime
 * helpers, saves at once and takes the entry out again when the save fails.
 */
#include "skarvel/store/TSelectionStore.h"

#include "common/TextFile.h"
#include "skarvel/store/TimeText.h"

#include <QFile>

namespace SelectionTime {

int TimeOfDay(const QString &timeText)
{
    if (!TimeText::IsTimeText(timeText))
        return -1;
    return TimeText::MinutesOf(timeText);
}

// A start time that is not a time text gives -1, so the entry lands before the first timed line.
// Example: lines "07:00 A", "note", "09:30 B" and start 08:15 (495): 420 is smaller, "note" is
// skipped and 570 ≥ 495, so the result is index 2; an equal time goes before the existing line.
int FindInsertPosition(const QStringList &lines, int timeOfDay)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = TimeText::LeadingTimeOf(lines[i]);
        if (!t.isEmpty() && TimeOfDay(t) >= timeOfDay)
            return i;
    }
    return int(lines.size());
}

} // namespace SelectionTime

bool TSelectionStore::LoadWeek(const QString &weekDir, QString *error)
{
    weekDir_ = weekDir;
    QStringList failures;
    for (int day = 0; day < WeekNaming::DayCount; ++day) {
        lists_[day].clear();
        unread_[day] = false;
        const QString path = FilePath(day);
        if (!QFile::exists(path))
            continue;
        QList<QByteArray> raw;
        QString why;
        if (TextFile::ReadLines(path, &raw, &why)) {
            lists_[day] = TextFile::DecodeLines(raw);
        } else {
            unread_[day] = true;
            failures.append(why);
        }
    }
    if (error)
        *error = failures.join(QLatin1Char('\n'));
    return failures.isEmpty();
}

bool TSelectionStore::SaveDay(int day, QString *error) const
{
    const QString path = FilePath(day);
    if (unread_[day]) {
        // Writing now would replace selections the user never saw.
        if (error)
            *error = QStringLiteral("\"%1\" could not be read, so it is not replaced.").arg(path);
        return false;
    }
    return TextFile::WriteLines(path, TextFile::EncodeLines(lists_[day]), error);
}

bool TSelectionStore::ContainsText(int day, const QString &text) const
{
    return lists_[day].join(QLatin1Char('\n')).contains(text, Qt::CaseInsensitive);
}

bool TSelectionStore::InsertByTime(int day, const QString &entry, const QString &startTime, QString *error)
{
    const int first = SelectionTime::FindInsertPosition(lists_[day], SelectionTime::TimeOfDay(startTime));
    int pos = first;
    for (const QString &line : entry.split(QLatin1Char('\n')))
        lists_[day].insert(pos++, line);
    if (SaveDay(day, error))
        return true;
    // pos - first is the number of lines inserted, so exactly the entry's lines are removed.
    lists_[day].remove(first, pos - first);
    return false;
}

void TSelectionStore::RemoveLine(int day, int index)
{
    if (index >= 0 && index < lists_[day].size())
        lists_[day].removeAt(index);
}
