#include "skarvel/listings/ProgrammeSearch.h"

#include "common/TextFile.h"
#include "skarvel/store/TimeText.h"
#include "skarvel/store/WeekStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QHash>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <tuple>
#include <vector>
#include <sys/stat.h>

namespace {

constexpr qint64 MinutesPerDay = 24 * 60;

// Matching runs over the listing bytes (a Windows-1251 byte is one character)
// folded byte for byte as Normalize folds characters, all lines of the week in
// one buffer: a key then scans that buffer with a byte searcher instead of
// testing a string per programme.
struct TFold
{
    std::array<char, 256> byteOf{};   // a listing byte -> the byte of its normalized character
    QHash<QChar, char> of;            // a normalized character -> its byte
};

const TFold &fold()
{
    static const TFold table = [] {
        TFold t;
        for (int b = 0; b < 256; ++b) {
            const QString normalized = TProgrammeSearch::Normalize(TextFile::Decode(QByteArray(1, char(b))));
            // Bytes whose characters normalize alike share the first such byte.
            const QChar c = normalized.size() == 1 ? normalized.at(0) : QChar(0xFFFF - b);
            auto it = t.of.constFind(c);
            if (it == t.of.cend())
                it = t.of.insert(c, char(b));
            t.byteOf[b] = *it;
        }
        return t;
    }();
    return table;
}

// A normalized word as folded bytes; false when no listing byte can hold one
// of its characters (it then matches nothing).
bool foldWord(const QString &word, QByteArray *bytes)
{
    bytes->clear();
    for (QChar c : word) {
        const auto it = fold().of.constFind(c);
        if (it == fold().of.cend())
            return false;
        bytes->append(*it);
    }
    return true;
}

bool foldWords(const QStringList &words, QList<QByteArray> *folded)
{
    folded->resize(words.size());
    for (int i = 0; i < words.size(); ++i)
        if (!foldWord(words.at(i), &(*folded)[i]))
            return false;
    return true;
}

bool holdsAll(const char *begin, const char *end, const QList<QByteArray> &words)
{
    return std::all_of(words.cbegin(), words.cend(), [begin, end](const QByteArray &w) {
        return memmem(begin, size_t(end - begin), w.constData(), size_t(w.size())) != nullptr;
    });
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
    // stat itself: QFileInfo turns each time into local time, which cost a
    // key more than its search on a large week. The change time moves at
    // every write and rename, also one within the same second and size.
    TStamp stamp{path, 0, 0, -1};
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        stamp.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
        stamp.size = qint64(st.st_size);
    }
    return stamp;
}

bool TProgrammeSearch::Changed() const
{
    return std::any_of(stamps_.cbegin(), stamps_.cend(), [](const TStamp &s) { return !(StampOf(s.path) == s); });
}

bool TProgrammeSearch::Load(const QString &weekDir, QString *error)
{
    if (!BeginLoad(weekDir, error) || !LoadSome(ChannelCount(), error))
        return false;
    while (!loaded_)
        ArrangeSome(std::numeric_limits<int>::max());
    return true;
}

bool TProgrammeSearch::BeginLoad(const QString &weekDir, QString *error)
{
    weekDir_ = weekDir;
    entries_.clear();
    folded_.clear();
    text_.clear();
    starts_.clear();
    names_.clear();
    channels_.clear();
    stamps_.clear();
    order_.clear();
    arranging_.clear();
    arranged_ = 0;
    reserved_ = false;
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
        QList<QByteArray> lines;
        if (!TextFile::ReadLines(path, &lines, error))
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
        for (const QByteArray &bytes : std::as_const(lines)) {
            if (bytes.isEmpty() || bytes == " ") {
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
            const QString line = TextFile::Decode(bytes);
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
            // Folded now, while the channel is read, so the load's last step stays short.
            e.foldedAt = folded_.size();
            e.foldedLength = int(bytes.size());
            for (char c : bytes)
                folded_.append(fold().byteOf[uchar(c)]);
            entries_.append(std::move(e));
        }
    }
    // Room for the whole week, guessed from the channels read so far, so the
    // lists are not copied again and again as they grow (each copy of a large
    // week held the window for a step). Capped well above real weeks (3,000
    // channels x 14 days is under a million programmes): first channels far
    // larger than the rest must not make room for a guess of gigabytes.
    if (!reserved_ && nextChannel_ > 0 && !entries_.isEmpty()) {
        reserved_ = true;
        constexpr double MostProgrammes = 4'000'000;
        constexpr double MostBytes = 256.0 * 1024 * 1024;
        const double scale = 1.25 * double(channels_.size()) / double(nextChannel_);
        entries_.reserve(qsizetype(std::min(double(entries_.size()) * scale, MostProgrammes)));
        folded_.reserve(qsizetype(std::min(double(folded_.size()) * scale, MostBytes)));
    }
    return true;
}

std::vector<int> TProgrammeSearch::HitOrder() const
{
    // The entries stand in the order read: channel by channel, each in file
    // order. So ordering them by moment alone, keeping that order among equal
    // moments, orders them by moment, channel and line.
    const int n = int(entries_.size());
    std::vector<int> order(size_t(n), 0);
    if (n == 0)
        return order;
    qint64 low = entries_.at(0).moment, high = low;
    for (const TEntry &e : entries_) {
        low = std::min(low, e.moment);
        high = std::max(high, e.moment);
    }
    // A week spans some ten thousand minutes: counted into place in two
    // passes. A hand-edited time correction can spread the moments far
    // apart; then they are sorted.
    if (high - low > qint64(n) + 100000) {
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [this](int a, int b) { return entries_.at(a).moment < entries_.at(b).moment; });
        return order;
    }
    std::vector<int> first(size_t(high - low + 2), 0);
    for (const TEntry &e : entries_)
        ++first[size_t(e.moment - low + 1)];
    for (size_t m = 1; m < first.size(); ++m)
        first[m] += first[m - 1];
    for (int i = 0; i < n; ++i)
        order[size_t(first[size_t(entries_.at(i).moment - low)]++)] = i;
    return order;
}

int TProgrammeSearch::ArrangeSome(int programmes)
{
    if (loaded_ || nextChannel_ < channels_.size())
        return 0;
    int done = 0;
    if (order_.empty() && !entries_.isEmpty()) {
        order_ = HitOrder();
        arranging_.reserve(entries_.size());
        // The folded lines in that order, each ended by a line feed, which no
        // word holds, so a match never spans two lines.
        text_.resize(folded_.size() + entries_.size());
        starts_.reserve(entries_.size() + 1);
        done = int(std::min<qsizetype>(entries_.size() / 10 + 1, programmes));
    }
    // Each entry is moved once into its place (sorting the entries themselves
    // moved each many times, which held the window on a large week).
    const qsizetype end = std::min<qsizetype>(entries_.size(), arranged_ + std::max(programmes - done, 1));
    char *out = text_.data() + (starts_.isEmpty() ? 0 : starts_.constLast() + arranging_.constLast().foldedLength + 1);
    for (; arranged_ < end; ++arranged_) {
        TEntry &e = entries_[order_[size_t(arranged_)]];
        starts_.append(out - text_.constData());
        std::memcpy(out, folded_.constData() + e.foldedAt, size_t(e.foldedLength));
        out += e.foldedLength;
        *out++ = '\n';
        arranging_.append(std::move(e));
        ++done;
    }
    if (arranged_ == entries_.size()) {
        entries_ = std::move(arranging_);
        arranging_ = QList<TEntry>();
        starts_.append(text_.size());
        folded_ = QByteArray();
        order_ = std::vector<int>();
        loaded_ = true;
    }
    return done;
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

void TProgrammeSearch::Match(const QStringList &words, int from, int to, QList<int> *matches) const
{
    QList<QByteArray> folded;
    if (words.isEmpty() || !loaded_ || !foldWords(words, &folded))
        return;
    from = std::max(from, 0);
    to = int(std::min<qsizetype>(to, entries_.size()));
    if (from >= to)
        return;
    // The longest word leads: it is found the fewest times.
    const QByteArray lead = *std::max_element(folded.cbegin(), folded.cend(), [](const QByteArray &a, const QByteArray &b) {
        return a.size() < b.size();
    });
    const std::boyer_moore_horspool_searcher searcher(lead.cbegin(), lead.cend());
    const char *text = text_.constData();
    const char *end = text + starts_.at(to);
    const char *at = text + starts_.at(from);
    int entry = from;
    while (at < end) {
        const char *found = lead.size() == 1 ? static_cast<const char *>(std::memchr(at, lead.at(0), size_t(end - at)))
                                             : std::search(at, end, searcher);
        if (!found || found >= end)
            break;
        while (text + starts_.at(entry + 1) <= found)
            ++entry;
        const char *lineEnd = text + starts_.at(entry + 1);
        if (folded.size() == 1 || holdsAll(text + starts_.at(entry), lineEnd, folded))
            matches->append(entry);
        at = lineEnd;
        ++entry;
    }
}

void TProgrammeSearch::MatchAmong(const QStringList &words, const QList<int> &candidates, int from, int to,
                                  QList<int> *matches) const
{
    QList<QByteArray> folded;
    if (words.isEmpty() || !loaded_ || !foldWords(words, &folded))
        return;
    const char *text = text_.constData();
    to = int(std::min<qsizetype>(to, candidates.size()));
    for (int i = std::max(from, 0); i < to; ++i) {
        const int programme = candidates.at(i);
        if (programme >= 0 && programme < entries_.size() &&
            holdsAll(text + starts_.at(programme), text + starts_.at(programme + 1), folded))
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
