/*
 * Writes one channel's time correction into the shift table. IsStorableName checks that the name
 * survives as a key. StoreShift then reads the table as raw bytes, replaces or appends the
 * channel's line and hands the whole list to Administration::ReplaceThroughTemporary.
 */
#include "skarvel/store/TimeShift.h"

#include "common/TextFile.h"
#include "skarvel/store/Administration.h"
#include "skarvel/store/WeekStore.h"

#include <QFile>

namespace TimeShift {

bool IsStorableName(const QString &channelName, QString *why)
{
    // Sets the reason only when the caller asked for one, and yields false so that each check can
    // return it directly.
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (channelName.contains(QLatin1Char('|')))
        return fail(QStringLiteral("its name holds \"|\", which separates the fields of a line."));
    if (channelName.contains(QLatin1Char('\r')) || channelName.contains(QLatin1Char('\n')))
        return fail(QStringLiteral("its name holds a line break."));
    // The key is compared as text read back from the file, so it must survive the code page.
    if (TextFile::Decode(TextFile::Encode(channelName)) != channelName)
        return fail(QStringLiteral("its name holds characters Windows-1251 cannot hold."));
    return true;
}

bool StoreShift(const QString &channelName, int hours, int minutes, QString *error)
{
    const QString path = QLatin1String(WeekStore::TimeShiftFile);
    QString why;
    if (!IsStorableName(channelName, &why)) {
        if (error)
            *error = QStringLiteral("The time correction of the channel \"%1\" cannot be stored in \"%2\": %3")
                         .arg(channelName, path, why);
        return false;
    }
    QList<QByteArray> lines;
    // A missing table starts empty; a read failure stops before anything is written.
    if (QFile::exists(path) && !TextFile::ReadLines(path, &lines, error))
        return false;
    // Keys are compared as stored bytes, so other lines go back unchanged.
    const QByteArray key = TextFile::Encode(channelName);
    // Example: hours -1 and minutes 30 give the key bytes followed by "|-1|30".
    const QByteArray replacement = key + '|' + QByteArray::number(hours) + '|' + QByteArray::number(minutes);
    bool matched = false;
    for (QByteArray &line : lines) {
        const qsizetype bar = line.indexOf('|');
        // A line without "|" is compared whole, and every matching line is replaced, not only the
        // first.
        if ((bar < 0 ? line : line.left(bar)) == key) {
            line = replacement;
            matched = true;
        }
    }
    if (!matched)
        lines.append(replacement);
    return Administration::ReplaceThroughTemporary(QLatin1String(TemporaryFile), path, lines, error);
}

} // namespace TimeShift
