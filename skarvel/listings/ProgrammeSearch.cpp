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

TProgrammeSearch::TStamp TProgrammeSearch::StampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {path, QDateTime(), -1};
    return {path, info.lastModified(), info.size()};
}

bool TProgrammeSearch::Changed() const
{
    return std::any_of(stamps_.cbegin(), stamps_.cend(), [](const TStamp &s) { return !(StampOf(s.path) == s); });
}

bool TProgrammeSearch::Load(const QString &weekDir, QString *error)
{
    return BeginLoad(weekDir, error) && LoadSome(ChannelCount(), error);
}

bool TProgrammeSearch::BeginLoad(const QString &weekDir, QString *error)
{
    weekDir_ = weekDir;
    entries_.clear();
    names_.clear();
    channels_.clear();
    stamps_.clear();
    nextChannel_ = 0;
    loaded_ = false;
    stamps_.append(StampOf(weekDir + QLatin1String(WeekStore::ChannelIndexFile)));
    stamps_.append(StampOf(QLatin1String(WeekStore::TimeShiftFile)));
    if (!WeekStore::ReadChannelIndex(weekDir, &channels_, error))
        return false;
    corrected_ = correctedNames();
    for (const WeekStore::TChannelIndexEntry &channel : std::as_const(channels_))
        names_.append(channel.name);
    return true;
}

bool TProgrammeSearch::LoadSome(int channels, QString *error)
{
    const int end = int(std::min<qsizetype>(channels_.size(), qsizetype(nextChannel_) + std::max(channels, 0)));
    for (; nextChannel_ < end; ++nextChannel_) {
        const int row = nextChannel_;
        const WeekStore::TChannelIndexEntry &channel = channels_.at(row);
        // As in the Now view: a channel without a readable file has nothing to find.
        if (!channel.hasFile)
            continue;
        const QString path = WeekStore::ListingPath(weekDir_, channel.fileName, nullptr);
        if (path.isEmpty())
            continue;
        // Stamped even when missing, so a file that comes later is noticed.
        stamps_.append(StampOf(path));
        if (stamps_.constLast().size < 0)
            continue;
        QStringList lines;
        if (!readListing(path, &lines, error))
            return false;
        WeekStore::TShift shift;
        if (corrected_.contains(channel.name) && !WeekStore::LookupShift(channel.name, &shift, error))
            return false;
        // 64-bit: a hand-edited "times.dat" may hold any whole number.
        const qint64 correction = 60LL * shift.hours + shift.minutes;
        const qint64 momentShift = 60LL * (shift.hours % 24) + shift.minutes;

        int day = -1;          // the block the line stands in, -1 for the header
        int lineInView = 0;    // the day view holds the name, then the block
        qint64 dayBase = 0;
        qint64 previous = -1;
        for (const QString &line : std::as_const(lines)) {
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
    if (nextChannel_ == channels_.size() && !loaded_) {
        std::stable_sort(entries_.begin(), entries_.end(), [](const TEntry &a, const TEntry &b) {
            return a.moment != b.moment ? a.moment < b.moment : a.channel < b.channel;
        });
        loaded_ = true;
    }
    return true;
}

bool TProgrammeSearch::Refresh(QString *error)
{
    if (loaded_ && !Changed())
        return true;
    return Load(weekDir_, error);
}

QStringList TProgrammeSearch::Words(const QString &query)
{
    return Normalize(query).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool TProgrammeSearch::Refines(const QStringList &words, const QStringList &previous)
{
    return !previous.isEmpty() && std::all_of(previous.cbegin(), previous.cend(), [&words](const QString &p) {
        return std::any_of(words.cbegin(), words.cend(), [&p](const QString &w) { return w.contains(p); });
    });
}

bool TProgrammeSearch::Holds(const TEntry &e, const QStringList &words) const
{
    return std::all_of(words.cbegin(), words.cend(), [&e](const QString &w) { return e.text.contains(w); });
}

void TProgrammeSearch::Match(const QStringList &words, int from, int to, QList<int> *matches) const
{
    if (words.isEmpty())
        return;
    to = int(std::min<qsizetype>(to, entries_.size()));
    for (int i = std::max(from, 0); i < to; ++i)
        if (Holds(entries_.at(i), words))
            matches->append(i);
}

void TProgrammeSearch::MatchAmong(const QStringList &words, const QList<int> &candidates, int from, int to,
                                  QList<int> *matches) const
{
    if (words.isEmpty())
        return;
    to = int(std::min<qsizetype>(to, candidates.size()));
    for (int i = std::max(from, 0); i < to; ++i) {
        const int programme = candidates.at(i);
        if (programme >= 0 && programme < entries_.size() && Holds(entries_.at(programme), words))
            matches->append(programme);
    }
}

TProgrammeSearch::THit TProgrammeSearch::HitOf(int programme) const
{
    THit hit;
    if (programme < 0 || programme >= entries_.size())
        return hit;
    const TEntry &e = entries_.at(programme);
    hit.channel = e.channel;
    hit.day = e.day;
    hit.line = e.line;
    hit.moment = e.moment;
    hit.time = TimeText::FormatMinutes(e.corrected);
    hit.title = e.source.mid(e.timeLength).trimmed();
    hit.channelName = names_.at(e.channel);
    return hit;
}

QList<TProgrammeSearch::THit> TProgrammeSearch::Find(const QString &query) const
{
    QList<int> matches;
    Match(Words(query), 0, ProgrammeCount(), &matches);
    QList<THit> hits;
    hits.reserve(matches.size());
    for (int programme : std::as_const(matches))
        hits.append(HitOf(programme));
    return hits;
}

QString TProgrammeSearch::Format(const THit &hit, const QDate &monday, const QStringList &dayNames)
{
    return QStringLiteral("%1 %2, %3 %4 — %5")
        .arg(dayNames.value(hit.day), monday.addDays(hit.day).toString(QStringLiteral("dd.MM")), hit.time, hit.title,
             hit.channelName);
}
