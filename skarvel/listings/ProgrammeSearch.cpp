#include "skarvel/listings/ProgrammeSearch.h"

#include "common/TextFile.h"
#include "skarvel/store/TimeText.h"
#include "skarvel/store/WeekStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>

namespace {

constexpr qint64 MinutesPerDay = 24 * 60;

// The listing's lines by the store's rule, decoded with one decoder for the
// whole file: a decoder per line costs more than the rest of the search.
bool readListing(const QString &path, QStringList *lines, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read file: \"%1\"").arg(path);
        return false;
    }
    QStringDecoder decoder("windows-1251");
    const QString text = decoder(f.readAll());
    lines->clear();
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype lf = text.indexOf(QLatin1Char('\n'), start);
        if (lf < 0)
            lf = text.size();
        qsizetype end = lf;
        if (end > start && text.at(end - 1) == QLatin1Char('\r') && lf < text.size())
            --end;
        lines->append(text.mid(start, end - start));
        start = lf + 1;
    }
    return true;
}

// The names "times.dat" holds a line for; only those need LookupShift.
QSet<QString> correctedNames()
{
    QSet<QString> names;
    QList<QByteArray> lines;
    if (!TextFile::ReadLines(QLatin1String(WeekStore::TimeShiftFile), &lines, nullptr))
        return names;
    for (const QByteArray &l : lines) {
        const qsizetype bar = l.indexOf('|');
        names.insert(TextFile::Decode(bar < 0 ? l : l.left(bar)));
    }
    return names;
}

} // namespace

QString TProgrammeSearch::Normalize(const QString &text)
{
    QString out = text.toLower();
    out.replace(QChar(0x451), QChar(0x435));   // ё -> е
    return out;
}

QList<TProgrammeSearch::TStamp> TProgrammeSearch::CurrentStamps() const
{
    QList<TStamp> stamps;
    auto add = [&stamps](const QString &path) {
        const QFileInfo info(path);
        stamps.append({path, info.exists() ? info.lastModified() : QDateTime(), info.exists() ? info.size() : -1});
    };
    add(weekDir_ + QLatin1String(WeekStore::ChannelIndexFile));
    add(QLatin1String(WeekStore::TimeShiftFile));
    for (const QString &f : files_)
        add(f);
    return stamps;
}

bool TProgrammeSearch::Load(const QString &weekDir, QString *error)
{
    weekDir_ = weekDir;
    entries_.clear();
    names_.clear();
    files_.clear();
    stamps_.clear();
    QList<WeekStore::TChannelIndexEntry> channels;
    if (!WeekStore::ReadChannelIndex(weekDir, &channels, error))
        return false;

    const QSet<QString> corrected = correctedNames();
    for (int row = 0; row < channels.size(); ++row) {
        const WeekStore::TChannelIndexEntry &channel = channels.at(row);
        names_.append(channel.name);
        // As in the Now view: a channel without a readable file has nothing to find.
        if (!channel.hasFile)
            continue;
        const QString path = WeekStore::ListingPath(weekDir, channel.fileName, nullptr);
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        files_.append(path);
        QStringList lines;
        if (!readListing(path, &lines, error))
            return false;
        WeekStore::TShift shift;
        if (corrected.contains(channel.name) && !WeekStore::LookupShift(channel.name, &shift, error))
            return false;
        // 64-bit: a hand-edited "times.dat" may hold any whole number.
        const qint64 correction = 60LL * shift.hours + shift.minutes;
        const qint64 momentShift = 60LL * (shift.hours % 24) + shift.minutes;

        int day = -1;          // the block the line stands in, -1 for the header
        int lineInView = 0;    // the day view holds the name, then the block
        qint64 dayBase = 0;
        qint64 previous = -1;
        for (const QString &line : lines) {
            if (WeekStore::IsSeparatorLine(line)) {
                if (++day > 6)
                    break;
                lineInView = 1;
                dayBase = day * MinutesPerDay;
                previous = -1;
                continue;
            }
            if (day < 0)
                continue;
            ++lineInView;
            const QString time = TimeText::ExtractLeadingTime(line);
            if (!TimeText::IsTimeText(time))
                continue;
            const qint64 listed = TimeText::MinutesOf(time);
            // A block runs from the morning past midnight into the next day.
            if (previous > listed)
                dayBase += MinutesPerDay;
            previous = listed;

            TEntry e;
            e.channel = row;
            e.day = day;
            e.line = lineInView;
            e.moment = dayBase + listed + momentShift;
            e.corrected = int(((listed + correction) % MinutesPerDay + MinutesPerDay) % MinutesPerDay);
            e.timeLength = int(time.size());
            e.source = line;
            e.text = Normalize(line);
            entries_.append(std::move(e));
        }
    }
    std::stable_sort(entries_.begin(), entries_.end(), [](const TEntry &a, const TEntry &b) {
        return a.moment != b.moment ? a.moment < b.moment : a.channel < b.channel;
    });
    stamps_ = CurrentStamps();
    return true;
}

bool TProgrammeSearch::Refresh(QString *error)
{
    if (CurrentStamps() == stamps_)
        return true;
    return Load(weekDir_, error);
}

QList<TProgrammeSearch::THit> TProgrammeSearch::Find(const QString &query) const
{
    const QStringList words = Normalize(query).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<THit> hits;
    if (words.isEmpty())
        return hits;
    for (const TEntry &e : entries_) {
        const bool all = std::all_of(words.cbegin(), words.cend(), [&e](const QString &w) {
            return e.text.contains(w);
        });
        if (!all)
            continue;
        THit hit;
        hit.channel = e.channel;
        hit.day = e.day;
        hit.line = e.line;
        hit.moment = e.moment;
        hit.time = TimeText::FormatMinutes(e.corrected);
        hit.title = e.source.mid(e.timeLength).trimmed();
        hit.channelName = names_.at(e.channel);
        hits.append(std::move(hit));
    }
    return hits;
}

QString TProgrammeSearch::Format(const THit &hit, const QDate &monday, const QStringList &dayNames)
{
    return QStringLiteral("%1 %2, %3 %4 — %5")
        .arg(dayNames.value(hit.day), monday.addDays(hit.day).toString(QStringLiteral("dd.MM")), hit.time, hit.title,
             hit.channelName);
}
