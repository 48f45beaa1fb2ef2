#pragma once

#include "skarvel/export/WeekExport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The JTV archive: a zip with two files per channel. "<name>.pdt" holds the
// header "JTV 3.x TV Program Data" and three line feeds, then each title as a
// 16-bit little-endian length and its Windows-1251 bytes. "<name>.ndx" holds a
// 16-bit count, then per programme 16 bits of zero, the start as a 64-bit
// Windows file time of the local wall clock, and the 16-bit offset of its
// title in the .pdt. All numbers little-endian.
namespace JtvExport {

QByteArray PdtHeader();

// 100 ns steps since 1601-01-01 00:00 of the wall-clock date and time.
qint64 FileTimeOf(const QDateTime &wallClock);

// The two files of one channel; false when the programmes do not fit the
// format's 16-bit counts and offsets.
bool BuildChannelFiles(const WeekExport::TChannelWeek &channel, QByteArray *pdt, QByteArray *ndx, QString *error);

// Channel names as file names any reader can unpack: the characters a file
// name cannot hold (path separators, \ : * ? " < > |, control characters) and
// those the entry-name encoding lacks become "_"; blanks and dots at the ends
// are dropped; device names (CON, NUL, COM1...) get a "_"; overlong names are
// cut; an empty result is "_"; a name already taken (ignoring case) gets
// " (2)", " (3)"... Returned in the order given.
QStringList SafeEntryNames(const QStringList &channelNames, bool utf8Names);

// Writes the archive through a temporary file beside path, renamed into place
// only when complete. Nothing is written on failure.
bool WriteArchive(const QString &path, const QList<WeekExport::TChannelWeek> &channels,
                  const WeekExport::TExportOptions &options, QString *error);

} // namespace JtvExport
