#pragma once

#include "skarvel/export/WeekExport.h"

#include <QList>
#include <QString>

// The same week as an XMLTV guide (UTF-8), for other guide programs.
namespace XmltvExport {

// "YYYYMMDDhhmmss ±zzzz" of a wall-clock time: with the local zone the offset
// in force at that moment, otherwise the fixed one of the options.
QString XmltvTime(const QDateTime &wallClock, const WeekExport::TExportOptions &options);

// Channel ids: the listing file's base name (letters, digits, "-", "_" and
// "." kept, others "_") with ".skarvel" after it, made unique by "-2", "-3"...
QStringList ChannelIds(const QList<WeekExport::TChannelWeek> &channels);

// One <channel> per channel, then its <programme>s; a programme's stop is the
// next programme's start when that is later. Written through a temporary
// file beside path; nothing is written on failure.
bool WriteGuide(const QString &path, const QList<WeekExport::TChannelWeek> &channels,
                const WeekExport::TExportOptions &options, QString *error);

} // namespace XmltvExport
