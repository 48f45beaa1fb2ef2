#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class TSelectionStore;

// The report text of the two printouts: one list of lines that the column
// layout then flows over the pages.
namespace ReportText {

// The titles stay Russian in both interface languages; only the weekday
// captions (those of the weekday boxes) follow the language.
inline const char *SelectedTitle = "Отобранные телепередачи";
inline const char *NextMondayTitle = "Следующий Понедельник";
inline const char *WeekTitle = "Телепрограмма на неделю";

// The report: its lines, and which of them are headings (titles, weekday
// captions, channel names). The layout never leaves a heading alone at the
// foot of a column.
struct TReportText
{
    QStringList lines;
    QList<int> headings; // positions in lines, ascending

    void AddHeading(const QString &line)
    {
        headings.append(int(lines.size()));
        lines.append(line);
    }
};

// The selections of all seven weekdays and of the next Monday.
TReportText BuildSelectedPrintout(const TSelectionStore &selections, const std::array<QString, 7> &weekdayCaptions);

// The full listings of the ticked channels (by position in the week's channel
// index) for the ticked weekdays, with each channel's correction applied.
// False with an error naming the file when the index or a listing cannot be
// read or a correction is malformed.
bool BuildWeekPrintout(const QString &weekDir, const QList<bool> &tickedChannels,
                       const std::array<bool, 7> &tickedDays, const std::array<QString, 7> &weekdayCaptions,
                       TReportText *text, QString *error);

} // namespace ReportText
