#pragma once

#include <QString>

// The writer of the time-shift table "times.dat" (the reader is
// WeekStore::LookupShift).
namespace TimeShift {

inline const char *TemporaryFile = "times.tmp";

// Rewrites "times.dat" through "times.tmp" so that every line keyed by the
// channel name (exactly, letter case significant) becomes "name|hours|minutes";
// without such a line one is appended. Other lines stay as they are, in order.
// A missing file is taken as empty. False with an error naming the file.
bool StoreShift(const QString &channelName, int hours, int minutes, QString *error);

} // namespace TimeShift
