/*
 * Writes one channel's shift into the time-shift table. It reads the existing lines, replaces
 * every line whose key before the first bar equals the encoded channel name, appends a new line
 * when none matched, and writes the whole list back through the temporary file.
 */
#include "skarvel/listings/TimeShift.h"

#include "common/TextFile.h"
#include "skarvel/listings/Administration.h"
#include "skarvel/listings/WeekStore.h"

#include <QFile>

namespace TimeShift {

bool StoreShift(const QString &channelName, int hours, int minutes, QString *error)
{
    const QString path = QLatin1String(WeekStore::TimeShiftFile);
    QList<QByteArray> lines;
    if (QFile::exists(path) && !TextFile::ReadLines(path, &lines, error))
        return false;
    // Keys are compared as stored bytes, so other lines go back unchanged.
    const QByteArray key = TextFile::Encode(channelName);
    const QByteArray replacement = key + '|' + QByteArray::number(hours) + '|' + QByteArray::number(minutes);
    bool matched = false;
    for (QByteArray &line : lines) {
        const qsizetype bar = line.indexOf('|');
        // A line without a bar is compared whole, so a bare channel-name line is replaced as well.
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
