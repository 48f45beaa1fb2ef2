/*
 * Replaces a week's listing files and index through a staging folder and a journal. SwitchWeek
 * checks every name, writes the files into the staging folder, syncs, writes the journal last and
 * then calls rollForward to rename each staged file into place. FinishWeekSwitch, which also runs
 * at the start of every switch, completes a switch whose journal exists and deletes a staging
 * folder that has none.
 */
#include "skarvel/store/WeekStore.h"

#include "common/Messages.h"
#include "common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>

namespace WeekStore {

namespace {

// In the staging folder: the staged listings, the staged index and the
// journal. The journal appears only once everything it names is on disk.
const char *StagedFiles = "files/";
const char *StagedIndex = "index";
const char *Journal = "journal";
// The journal's entry for the staged index; rollForward tests for it before treating an entry as a
// listing name.
const char *IndexEntry = ":index";

QString stagingOf(const QString &weekDir)
{
    return weekDir + QLatin1String(WeekSwitchFolder) + QLatin1Char('/');
}

bool renameOver(const QString &from, const QString &to)
{
    // Passes the names through QFile::encodeName so that std::rename sees them in the file
    // system's encoding; true only when the rename succeeds.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool cannotWrite(const QString &path, QString *error)
{
    if (error)
        *error = TextFile::CannotWrite(path);
    return false;
}

// Every file the journal names that is still staged goes into place; running
// it again after a kill does what is left.
bool rollForward(const QString &weekDir, QString *error)
{
    const QString staging = stagingOf(weekDir);
    QList<QByteArray> entries;
    if (!TextFile::ReadLines(staging + QLatin1String(Journal), &entries, error))
        return false;
    for (const QByteArray &entry : entries) {
        const bool isIndex = entry == IndexEntry;
        const QString name = QString::fromUtf8(entry);
        const QString from = isIndex ? staging + QLatin1String(StagedIndex)
                                     : staging + QLatin1String(StagedFiles) + name;
        QString target;
        if (isIndex)
            target = weekDir + QLatin1String(ChannelIndexFile);
        else if ((target = ListingPath(weekDir, name, error)).isEmpty())
            return false;
        // A staged file that is already gone was moved by an earlier run that was killed, so it is
        // skipped and the pass can be repeated.
        if (QFile::exists(from) && !renameOver(from, target))
            return cannotWrite(target, error);
    }
    // The renames must reach the disk before the journal is removed, or a kill could leave old
    // files with no journal to redo the switch.
    if (!TextFile::SyncFileSystemOf(weekDir, error))
        return false;
    // The journal goes first: without it, what is left is only leftovers.
    if (!QFile::remove(staging + QLatin1String(Journal)))
        return cannotWrite(staging + QLatin1String(Journal), error);
    QDir(staging).removeRecursively();
    return true;
}

} // namespace

bool FinishWeekSwitch(const QString &weekDir, QString *error)
{
    const QString staging = stagingOf(weekDir);
    if (!QFileInfo(staging).isDir())
        return true;
    if (QFile::exists(staging + QLatin1String(Journal)))
        return rollForward(weekDir, error);
    // Killed while staging: the week was never touched.
    if (!QDir(staging).removeRecursively())
        return cannotWrite(staging, error);
    return true;
}

bool FinishWeekSwitches(QString *error)
{
    // Only directory names of eight digits are week directories.
    static const QRegularExpression weekName(QStringLiteral("^[0-9]{8}$"));
    bool ok = true;
    const QStringList dirs = QDir(QStringLiteral(".")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &dir : dirs) {
        if (!weekName.match(dir).hasMatch())
            continue;
        QString why;
        // Every week is still tried after a failure; only the first error is reported.
        if (!FinishWeekSwitch(dir + QLatin1Char('/'), &why) && ok) {
            ok = false;
            if (error)
                *error = why;
        }
    }
    return ok;
}

bool SwitchWeek(const QString &weekDir, const QStringList &fileNames,
                const std::function<QByteArray(qsizetype)> &contentOf, const QList<QByteArray> *index,
                QString *error, const std::function<void(qsizetype)> &progress)
{
    // Completes or clears any earlier switch, so the staging folder holds only this switch's
    // files.
    if (!FinishWeekSwitch(weekDir, error))
        return false;
    QList<QByteArray> journal;
    for (const QString &name : fileNames) {
        // All names are checked before anything is written, so a refused name leaves the week and
        // the staging folder untouched.
        if (ListingPath(weekDir, name, error).isEmpty())
            return false;
        journal.append(name.toUtf8());
    }
    const QString staging = stagingOf(weekDir);
    const QString files = staging + QLatin1String(StagedFiles);
    if (!QDir().mkpath(files))
        return cannotWrite(files, error);
    auto undo = [&staging] { QDir(staging).removeRecursively(); };

    for (qsizetype i = 0; i < fileNames.size(); ++i) {
        QFile f(files + fileNames.at(i));
        const QByteArray bytes = contentOf(i);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
            undo();
            return cannotWrite(weekDir + fileNames.at(i), error);
        }
        f.close();
        // close() can still report an error that arises while closing, which the checks before it
        // do not catch.
        if (f.error() != QFileDevice::NoError) {
            undo();
            return cannotWrite(weekDir + fileNames.at(i), error);
        }
        if (progress)
            progress(i + 1);
    }
    if (index) {
        if (!TextFile::WriteLines(staging + QLatin1String(StagedIndex), *index, error)) {
            undo();
            return false;
        }
        // The index entry is appended last, so the index is renamed into place after every
        // listing.
        journal.append(IndexEntry);
    }
    // Everything staged reaches the disk before the journal says it may be used.
    if (!TextFile::SyncFileSystemOf(weekDir, error) ||
        !TextFile::WriteLines(staging + QLatin1String(Journal), journal, error)) {
        undo();
        return false;
    }
    return rollForward(weekDir, error);
}

} // namespace WeekStore
