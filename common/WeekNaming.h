#pragma once

#include <QDate>
#include <QString>

// The one way from a week label or a date to a week directory, the day codes
// of the selection files, and the check that keeps outside names inside the
// program directory.
namespace WeekNaming {

// The label's sixth, then third character deleted, and "/" appended:
// "05.01.2004" -> "05012004/". An empty label gives an empty path (the
// program directory itself).
QString WeekDirectoryOf(const QString &label);

// "ddmmyyyy" of the Monday on or before the date.
QString WeekDirectoryForDate(const QDate &date);

// The Monday on or before the date.
QDate MondayOf(const QDate &date);

// Selection days: 0..6 Monday..Sunday, 7 the Monday after the week.
constexpr int DayCount = 8;
constexpr int NextMonday = 7;
QString DayCode(int day);           // pn, vt, sr, cht, pt, sb, vs, sledpn
QString SelectionFileName(int day); // "sel" + day code

// True when the name is a single plain file or directory name: not empty,
// no "/" or "\", not "." or "..", no drive letter, no control characters,
// no ":" in front, and not the name of a week directory's own files
// ("aplp.dat", "aplp.tmp", the selection files) nor of a file of the program
// directory ("dats.dat", "times.dat", "error.dat", a ".nws" cache, the
// programs...), in any letter case. Names
// that arrive from outside become paths only after this check; it is the one
// place that decides.
bool IsSafeName(const QString &name, QString *why = nullptr);

// True when the label's week directory is a safe name (an empty label is
// allowed: it addresses the program directory itself).
bool IsSafeWeekLabel(const QString &label, QString *why = nullptr);

} // namespace WeekNaming
