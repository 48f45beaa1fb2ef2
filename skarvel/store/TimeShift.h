#pragma once

#include <QString>

// The writer of the time-shift table "times.dat" (the reader is
// WeekStore::LookupShift).
namespace TimeShift {

inline const char *TemporaryFile = "times.tmp";

// True when a line keyed by the name would read back as that name: no "|"
// (the field separator), no line break, only characters of Windows-1251.
// Otherwise every save would add a line that no lookup finds, and the part
// before "|" would key a broken line for another channel.
bool IsStorableName(const QString &channelName, QString *why = nullptr);

// Rewrites "times.dat" through "times.tmp" so that every line keyed by the
// channel name (exactly, letter case significant) becomes "name|hours|minutes";
// without such a line one is appended. Other lines stay as they are, in order.
// A missing file is taken as empty. False with an error naming the file; a
// name IsStorableName refuses is refused with its reason and nothing is written.
bool StoreShift(const QString &channelName, int hours, int minutes, QString *error);

} // namespace TimeShift
