#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QFile;

// Text files of the program: 8-bit Windows-1251 bytes, CR LF written,
// CR LF or a lone LF read as a line end. Contents stay bytes; they are
// decoded only where text is shown.
namespace TextFile {

// A last line without a line end is still a line; a final line end adds no empty line.
QList<QByteArray> SplitLines(const QByteArray &data);

// Reads the whole file and splits it. On failure returns false and sets error
// to a message that names the file.
bool ReadLines(const QString &path, QList<QByteArray> *lines, QString *error);

// Opens the file for reading only when it is a regular file of at most
// maxBytes: a FIFO, a device or a directory is refused at once, never waited
// on or read without end. False with a message that names the file.
bool OpenRegularFile(const QString &path, qint64 maxBytes, QFile *file, QString *error);
// OpenRegularFile, then the whole file (still at most maxBytes, should it grow meanwhile).
bool ReadRegularFile(const QString &path, qint64 maxBytes, QByteArray *data, QString *error);
// The whole file as it is. On failure returns false and sets error as ReadLines does.
bool ReadWhole(const QString &path, QByteArray *data, QString *error);

// ReadLines and DecodeLines in one: the file is decoded once as a whole, then
// split by the same rules (the line ends are the same bytes in Windows-1251).
bool ReadDecodedLines(const QString &path, QStringList *lines, QString *error);

// Replaces the file whole with the bytes (temporary file beside it, then
// rename), so a crash or a full disk never leaves it half-written. On failure
// returns false and sets error to a message that names the file.
bool WriteWhole(const QString &path, const QByteArray &bytes, QString *error);
// The one message of a failed write: 'Cannot write file: "PATH"' in the interface language.
QString CannotWrite(const QString &path);

// WriteWhole without waiting for the disk: the file is still replaced whole,
// never half-written, but it is on disk for good only after SyncFileSystemOf.
// For passes that write many files and then sync once.
bool WriteWholeDeferred(const QString &path, const QByteArray &bytes, QString *error);

// Removes the temporary files a replace killed before its rename left in dir:
// WriteWholeDeferred's "NAME.xxxxxxxx.part", and WriteWhole's "NAME.XXXXXX"
// beside the data file ("*.dat", a day's selection "selXX") it was replacing.
// Nothing else is touched.
void RemoveReplaceLeftovers(const QString &dir);

// Puts everything written so far to the file system that holds dir on disk:
// one sync for a whole pass of WriteWholeDeferred and AppendLine.
bool SyncFileSystemOf(const QString &dir, QString *error);

// WriteWhole of the lines, every line with CR LF.
bool WriteLines(const QString &path, const QList<QByteArray> &lines, QString *error);

// Appends one line with CR LF, creating the file when it is missing.
bool AppendLine(const QString &path, const QByteArray &line, QString *error);

// Creates an empty file when it does not exist; an existing file is never truncated.
bool CreateEmptyIfMissing(const QString &path, QString *error);

QString Decode(const QByteArray &bytes);
// Characters Windows-1251 cannot hold become "?", never dropped.
QByteArray Encode(const QString &text);

QStringList DecodeLines(const QList<QByteArray> &lines);
QList<QByteArray> EncodeLines(const QStringList &lines);

} // namespace TextFile
