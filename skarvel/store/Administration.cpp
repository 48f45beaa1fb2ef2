/*
 * Maintains the week folders and channel indexes on disk: it replaces a file by writing a
 * temporary and renaming it, removes directory trees, deletes a week from the week list and its
 * folder, deletes a channel's index lines and listing files, and moves a channel within a list. A
 * channel deletion first notes the files it will remove in a pending-deletion file, then rewrites
 * the index, then removes the files; a later deletion reads that note and removes the noted files
 * the index no longer names, so an interrupted deletion is finished.
 */
#include "skarvel/store/Administration.h"

#include "common/Messages.h"

#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/store/WeekStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace Administration {

bool ReplaceThroughTemporary(const QString &temporaryPath, const QString &path, const QList<QByteArray> &lines,
                             QString *error)
{
    QByteArray data;
    // Every line, the last included, ends in CR LF: the lines "a" and "b" give "a\r\nb\r\n".
    for (const QByteArray &line : lines)
        data += line + "\r\n";
    // A leftover temporary is removed first, because NewOnly refuses to open a file that already
    // exists.
    QFile::remove(temporaryPath);
    QFile tmp(temporaryPath);
    bool written = tmp.open(QIODevice::WriteOnly | QIODevice::NewOnly) && tmp.write(data) == data.size() &&
                   tmp.flush();
#ifdef Q_OS_UNIX
    // The data is forced to disk before the rename, so the new name never points at unwritten
    // content.
    written = written && ::fsync(tmp.handle()) == 0;
#endif
    tmp.close();
    if (!written) {
        QFile::remove(temporaryPath);
        if (error)
            *error = Messages::Say("Cannot write file: \"%1\"", "Не удается записать файл: \"%1\"").arg(temporaryPath);
        return false;
    }
    if (std::rename(QFile::encodeName(temporaryPath).constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    // When the rename fails, the target is written directly instead and the temporary is removed
    // whatever the outcome.
    const bool replaced = TextFile::WriteLines(path, lines, error);
    QFile::remove(temporaryPath);
    return replaced;
}

static void makeOwnerWritable(const QString &path)
{
    // Adds owner read, write and execute to the existing permissions.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner);
}

static bool removeTree(const QString &dirPath)
{
    // A read-only folder must be opened up before its entries can go.
    makeOwnerWritable(dirPath);
    bool ok = true;
    QDirIterator it(dirPath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString entry = it.next();
        const QFileInfo info(entry);
        // Only real directories are descended into; a symbolic link to a directory is removed as a
        // link, and its target is left alone.
        if (info.isDir() && !info.isSymLink()) {
            // The recursive call comes first, so one failure does not stop the remaining entries
            // from being removed.
            ok = removeTree(entry) && ok;
        } else if (!QFile::remove(entry)) {
            // Permissions are not changed through a link, since that would change its target; a
            // failed removal of a plain file is retried once with owner write added.
            if (!info.isSymLink())
                QFile::setPermissions(entry, QFile::permissions(entry) | QFileDevice::WriteOwner);
            ok = QFile::remove(entry) && ok;
        }
    }
    // True only when every entry and the directory itself were removed.
    return QDir().rmdir(dirPath) && ok;
}

bool RemoveDirectoryTree(const QString &path)
{
    const QFileInfo info(path);
    // Missing paths, plain files and symbolic links are refused, so only a real directory is ever
    // emptied.
    if (!info.exists() || !info.isDir() || info.isSymLink())
        return false;
    return removeTree(path);
}

TWeekDeletion DeleteWeek(const QString &label, const QString &lastDate, QStringList *weeks, QString *error)
{
    // The most recently downloaded week is refused before anything on disk changes.
    if (label == lastDate)
        return TWeekDeletion::LastDownloaded;
    weeks->removeOne(label);
    if (!TextFile::WriteLines(QLatin1String(WeekStore::WeekListFile), TextFile::EncodeLines(*weeks), error))
        return TWeekDeletion::ListNotWritten;
    // An empty label would name the program directory itself.
    QString dir = WeekNaming::WeekDirectoryOf(label);
    // Drops the trailing separator, so the safety check sees a single name.
    dir.chop(1);
    if (label.isEmpty() || !WeekNaming::IsSafeName(dir))
        return TWeekDeletion::DirectoryFailed;
    return RemoveDirectoryTree(dir) ? TWeekDeletion::Deleted : TWeekDeletion::DirectoryFailed;
}

namespace {

// The listing files a channel deletion is about to remove, noted before the
// index changes: a deletion killed after the index no longer names them is
// finished by the next one, instead of leaving them in the week for good.
const char *const PendingDeletionFile = "deleting.dat";

QByteArray FileOfIndexLine(const QByteArray &line)
{
    // Everything after the first colon, with any later colons removed: "abc:x:y.txt" gives
    // "xy.txt"; a line without a colon gives an empty name.
    const qsizetype colon = line.indexOf(':');
    return colon < 0 ? QByteArray() : line.mid(colon + 1).replace(":", "");
}

// Removes the noted files that the index does not name (any longer), then the note.
void FinishPendingDeletion(const QString &weekDir, const QList<QByteArray> &indexLines)
{
    const QString notePath = weekDir + QLatin1String(PendingDeletionFile);
    if (!QFile::exists(notePath))
        return;
    QList<QByteArray> noted;
    QString error;
    // Names are compared as stored bytes; noted names that are not safe are skipped.
    if (TextFile::ReadLines(notePath, &noted, &error)) {
        QSet<QByteArray> named;
        for (const QByteArray &line : indexLines)
            named.insert(FileOfIndexLine(line));
        for (const QByteArray &file : noted) {
            const QString name = TextFile::Decode(file);
            if (!named.contains(file) && WeekNaming::IsSafeName(name))
                QFile::remove(weekDir + name);
        }
    }
    // The note is removed even when it could not be read.
    QFile::remove(notePath);
}

} // namespace

bool DeleteChannel(const QString &weekDir, const QString &name, QStringList *notes, QString *error)
{
    const QString indexPath = weekDir + QLatin1String(WeekStore::ChannelIndexFile);
    QList<QByteArray> lines;
    if (!TextFile::ReadLines(indexPath, &lines, error))
        return false;
    // A note left by an earlier, interrupted deletion is settled before this one writes its own.
    FinishPendingDeletion(weekDir, lines);
    // Compared as stored bytes, so every other line is written back unchanged.
    const QByteArray key = TextFile::Encode(name);
    QList<QByteArray> kept;
    QStringList listingFiles;
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        // The key is the part before the first colon, or the whole line when there is none; every
        // line with that key goes, duplicates included.
        if ((colon < 0 ? line : line.left(colon)) != key) {
            kept.append(line);
            continue;
        }
        if (colon >= 0)
            listingFiles.append(TextFile::Decode(FileOfIndexLine(line)));
    }
    const QString notePath = weekDir + QLatin1String(PendingDeletionFile);
    // The note is written before the index changes and only when there are files to remove.
    if (!listingFiles.isEmpty() && !TextFile::WriteLines(notePath, TextFile::EncodeLines(listingFiles), error))
        return false;
    // The temporary sits in the same week folder, so the rename does not move data across folders.
    if (!ReplaceThroughTemporary(weekDir + QStringLiteral("aplp.tmp"), indexPath, kept, error))
        return false;
    // The index no longer names the files, so deleting them now cannot leave
    // an index pointing at a missing listing.
    for (const QString &file : listingFiles) {
        QString why;
        if (!WeekNaming::IsSafeName(file, &why)) {
            if (notes)
                notes->append(Messages::Say("The listing file \"%1\" is not deleted: its name leaves the week "
                                            "directory (%2).",
                                            "Файл телепрограммы \"%1\" не удален: его имя выходит за папку "
                                            "недели (%2).")
                                  .arg(file, why));
            continue;
        }
        const QString path = weekDir + file;
        const QFileInfo info(path);
        // The symbolic-link test also catches a dangling link, for which exists() is false;
        // removal failures become notes rather than a failed result.
        if ((info.exists() || info.isSymLink()) && !QFile::remove(path) && notes)
            notes->append(Messages::Say("Cannot delete file: \"%1\"", "Не удается удалить файл: \"%1\"").arg(path));
    }
    // Once the files are handled, the note is no longer needed.
    QFile::remove(notePath);
    return true;
}

int MoveTarget(int count, int from, int target)
{
    if (target < 0 || target >= count)
        return count - 1;
    return target;
}

int MoveChannel(QStringList *items, int from, int target)
{
    if (from < 0 || from >= items->size())
        return from;
    const int to = MoveTarget(int(items->size()), from, target);
    // With [A, B, C], from 0 and target 5 gives to 2 and the list [B, C, A].
    items->move(from, to);
    return to;
}

} // namespace Administration
