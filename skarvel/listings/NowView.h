#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The "Now" list: across all channels of the current calendar week, what is on
// the air and what starts within the next hours, ordered by time of day.
namespace NowView {

enum class TNowStatus {
    Built,    // the list is filled (possibly empty)
    NoIndex,  // the week has no channel index yet: the list stays empty
    Failed,   // a file could not be read or a correction is malformed; see error
};

// Adds "shown line - channel" before the first entry whose time of day is the
// same or later. A line without a leading time (the empty line before a
// channel's first programme) adds nothing.
void AddNowLine(QStringList *nowList, const QString &shownLine, const QString &channelName);

// Empties nowList and fills it for the given moment and hours ahead from the
// week store in the working directory. Times are compared to the minute.
TNowStatus BuildNowList(const QDateTime &now, int hoursAhead, QStringList *nowList, QString *error);

// True when a line of the Now list ("hh:nn" corrected, the listing line, the
// channel) is an entry of one of the selection lists, as marking it in its day
// view would have written it (with or without end time).
bool IsSelectedNowLine(const QString &nowLine, const QList<QStringList> &selectionLists);

} // namespace NowView
