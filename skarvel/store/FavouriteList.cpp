/*
 * Reads and writes the favourites list and one week's favourite marks as lines of "|"-separated
 * fields through TextFile, and decides which channels a favourite covers. Write passes the phrase
 * and every channel through CleanPhrase, so no field can hold a "|" that would split it on the
 * next Read. TFavouriteMarks::Load sets the week directory that Save writes into, so a record is
 * saved only after it has been loaded. Add changes only memory until Save runs.
 */
#include "skarvel/store/FavouriteList.h"

#include "common/TextFile.h"
#include "common/WeekNaming.h"

#include <QFile>

bool TFavourite::CoversChannel(const QString &channelName) const
{
    // An empty channel list means the favourite applies everywhere, so every name is covered.
    if (channels.isEmpty())
        return true;
    for (const QString &c : channels)
        if (c.compare(channelName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace FavouriteList {

QString CleanPhrase(const QString &phrase)
{
    QString out = phrase;
    // The bar becomes a blank before simplified(), so it merges with the blanks around it: "a|  b"
    // gives "a b".
    out.replace(QLatin1Char('|'), QLatin1Char(' '));
    return out.simplified();
}

QStringList SplitChannels(const QString &text)
{
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString name = CleanPhrase(part);
        // Duplicates are compared case-sensitively after cleaning: " BBC ,BBC" gives one name,
        // "bbc,BBC" keeps both.
        if (!name.isEmpty() && !out.contains(name))
            out.append(name);
    }
    return out;
}

bool Read(QList<TFavourite> *favourites, QString *error)
{
    favourites->clear();
    const QString path = QLatin1String(FileName);
    // The list has already been cleared, so a missing file leaves it empty and still succeeds.
    if (!QFile::exists(path))
        return true;
    QStringList lines;
    if (!TextFile::ReadDecodedLines(path, &lines, error))
        return false;
    for (const QString &line : lines) {
        QStringList fields = line.split(QLatin1Char('|'));
        TFavourite f;
        // split() returns at least one field even for an empty line, so takeFirst always has one;
        // a blank phrase drops the whole line.
        f.phrase = fields.takeFirst().simplified();
        if (f.phrase.isEmpty())
            continue;
        // Channel fields are only trimmed, not cleaned; blank ones are dropped, so "news||BBC|"
        // gives the channels {"BBC"}.
        for (const QString &c : fields)
            if (!c.trimmed().isEmpty())
                f.channels.append(c.trimmed());
        favourites->append(f);
    }
    return true;
}

bool Write(const QList<TFavourite> &favourites, QString *error)
{
    QStringList lines;
    for (const TFavourite &f : favourites) {
        QStringList fields{CleanPhrase(f.phrase)};
        for (const QString &c : f.channels)
            fields.append(CleanPhrase(c));
        lines.append(fields.join(QLatin1Char('|')));
    }
    return TextFile::WriteLines(QLatin1String(FileName), TextFile::EncodeLines(lines), error);
}

bool Add(QList<TFavourite> *favourites, const TFavourite &favourite)
{
    // The phrase ignores case, but the channels must match exactly and in the same order, so a
    // reordered list counts as a different favourite.
    for (const TFavourite &f : *favourites)
        if (f.phrase.compare(favourite.phrase, Qt::CaseInsensitive) == 0 && f.channels == favourite.channels)
            return false;
    favourites->append(favourite);
    return true;
}

} // namespace FavouriteList

bool TFavouriteMarks::Load(const QString &weekDir, QString *error)
{
    weekDir_ = weekDir;
    marks_.clear();
    const QString path = weekDir + QLatin1String(FileName);
    if (!QFile::exists(path))
        return true;
    QStringList lines;
    if (!TextFile::ReadDecodedLines(path, &lines, error))
        return false;
    for (const QString &line : lines) {
        // A mark needs two bars. The phrase lies between them, and the entry is everything after
        // the second, so the entry may hold further bars.
        const int bar1 = int(line.indexOf(QLatin1Char('|')));
        const int bar2 = bar1 < 0 ? -1 : int(line.indexOf(QLatin1Char('|'), bar1 + 1));
        if (bar2 < 0)
            continue;
        const QString code = line.left(bar1);
        // A code that matches none of the DayCount day codes drops the line.
        for (int day = 0; day < WeekNaming::DayCount; ++day)
            if (WeekNaming::DayCode(day) == code) {
                QString entry = line.mid(bar2 + 1);
                // Turns back into line breaks the tabs that Save wrote in their place.
                entry.replace(QLatin1Char('\t'), QLatin1Char('\n'));
                marks_.append({day, line.mid(bar1 + 1, bar2 - bar1 - 1), entry});
            }
    }
    return true;
}

bool TFavouriteMarks::Save(QString *error) const
{
    QStringList lines;
    for (const TMark &m : marks_) {
        QString entry = m.entry;
        entry.replace(QLatin1Char('\n'), QLatin1Char('\t'));
        lines.append(WeekNaming::DayCode(m.day) + QLatin1Char('|') + m.phrase + QLatin1Char('|') + entry);
    }
    return TextFile::WriteLines(weekDir_ + QLatin1String(FileName), TextFile::EncodeLines(lines), error);
}

bool TFavouriteMarks::Contains(int day, const QString &phrase, const QString &entry) const
{
    for (const TMark &m : marks_)
        if (m.day == day && m.entry == entry && m.phrase.compare(phrase, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TFavouriteMarks::Add(int day, const QString &phrase, const QString &entry)
{
    if (!Contains(day, phrase, entry))
        marks_.append({day, phrase, entry});
}
