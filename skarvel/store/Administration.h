#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Week and channel housekeeping of the week store, without any widget.
namespace Administration {

// Writes the lines (CR LF each) to the temporary file, then lets it take the
// place of the target in one rename, so the target is never half-written. An
// old temporary file is removed first (never written through). Should the
// rename fail, the target is replaced through a save file instead and the
// temporary file deleted.
bool ReplaceThroughTemporary(const QString &temporaryPath, const QString &path, const QList<QByteArray> &lines,
                             QString *error);

enum class TWeekDeletion {
    LastDownloaded,   // the week is "lastdate": nothing changed (text 109)
    Deleted,          // list written, directory deleted (text 110)
    DirectoryFailed,  // list written, directory missing or not wholly deleted (text 111)
    ListNotWritten,   // "dats.dat" could not be written: nothing deleted (error)
};

// Deletes a week: unless it is lastDate, removes the first occurrence of the
// label from weeks, writes the rest to "dats.dat" and deletes the week
// directory with everything in it (read-only files and folders included;
// links are removed, never followed). A label whose directory would not be a
// plain name inside the program directory deletes no directory.
TWeekDeletion DeleteWeek(const QString &label, const QString &lastDate, QStringList *weeks, QString *error);

// Deletes a directory tree; false when it did not exist or something stayed.
bool RemoveDirectoryTree(const QString &path);

// Deletes a channel from the week directory's "aplp.dat" (rewritten through
// "aplp.tmp"): every line whose name is exactly the given one goes, and the
// listing file it names (":" removed) is deleted when that name stays inside
// the week directory. False with an error when the index cannot be read or
// written (nothing is deleted then). notes: files that were left in place.
bool DeleteChannel(const QString &weekDir, const QString &name, QStringList *notes, QString *error);

// The index the item from takes when dropped on the item at index target
// (-1 or past the end: the end); the list holds count items.
int MoveTarget(int count, int from, int target);
// Moves items[from] to MoveTarget and returns that index.
int MoveChannel(QStringList *items, int from, int target);

} // namespace Administration
