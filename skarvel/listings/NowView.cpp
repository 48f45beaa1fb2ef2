#include "skarvel/listings/NowView.h"

#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/store/TimeText.h"
#include "skarvel/store/WeekStore.h"
#include "skarvel/store/TSelectionStore.h"

#include <QFile>
#include <algorithm>

namespace NowView {

namespace {
constexpr int MinutesPerDay = 24 * 60;

// An entry of the list with its time of day, kept until the one sort at the end.
struct TNowEntry
{
    int timeOfDay;
    QString text;
};

// The shown line ("hh:nn" of the corrected time, a blank, the listing line)
// and the channel, as AddNowLine would add it. Built only for the lines that
// are listed, not for every line read.
void appendEntry(QList<TNowEntry> *entries, qint64 correctedTime, QByteArrayView line, const QString &channelName)
{
    const int timeOfDay = int((correctedTime % MinutesPerDay + MinutesPerDay) % MinutesPerDay);
    entries->append({timeOfDay, TimeText::FormatMinutes(timeOfDay) + QLatin1Char(' ') +
                                    TextFile::Decode(line.toByteArray()) + QLatin1String(" - ") + channelName});
}

// Calls lineRead with each line of a file's bytes by the store's rule (CR LF
// or a lone LF ends a line, a last line without an end is still one): views
// into data, nothing copied or decoded.
template <typename LineRead>
void forEachLine(const QByteArray &data, LineRead lineRead)
{
    qsizetype start = 0;
    const qsizetype n = data.size();
    while (start < n) {
        qsizetype lf = data.indexOf('\n', start);
        const bool ended = lf >= 0;
        if (!ended)
            lf = n;
        qsizetype end = lf;
        if (ended && end > start && data.at(end - 1) == '\r')
            --end;
        if (!lineRead(QByteArrayView(data.constData() + start, end - start)))
            return;
        start = lf + 1;
    }
}

// The order AddNowLine gives, one entry at a time: by time of day, and an entry
// added later before an earlier one of the same time (so a later channel of
// the index stands first).
QStringList sortedTexts(QList<TNowEntry> entries)
{
    std::reverse(entries.begin(), entries.end());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TNowEntry &a, const TNowEntry &b) { return a.timeOfDay < b.timeOfDay; });
    QStringList texts;
    texts.reserve(entries.size());
    for (TNowEntry &e : entries)
        texts.append(std::move(e.text));
    return texts;
}
} // namespace

void AddNowLine(QStringList *nowList, const QString &shownLine, const QString &channelName)
{
    const QString time = TimeText::ExtractLeadingTime(shownLine);
    if (!TimeText::IsTimeText(time))
        return;
    const int pos = SelectionTime::FindInsertPosition(*nowList, SelectionTime::TimeOfDay(time));
    nowList->insert(pos, shownLine + QLatin1String(" - ") + channelName);
}

TNowStatus BuildNowList(const QDateTime &now, int hoursAhead, QStringList *nowList, QString *error)
{
    nowList->clear();
    // Moments are minutes since Monday 00:00 of the current week: local dates
    // and times of day, so a clock change inside the week moves nothing.
    const QDate monday = WeekNaming::MondayOf(now.date());
    const qint64 nowAt = monday.daysTo(now.date()) * MinutesPerDay + now.time().hour() * 60 + now.time().minute();
    const qint64 lower = nowAt - 120;
    const qint64 upper = nowAt + qint64(hoursAhead) * 60;

    const QString weekDir = WeekNaming::WeekDirectoryForDate(now.date()) + QLatin1Char('/');
    if (!QFile::exists(weekDir + QLatin1String(WeekStore::ChannelIndexFile)))
        return TNowStatus::NoIndex;
    QList<WeekStore::TChannelIndexEntry> channels;
    if (!WeekStore::ReadChannelIndex(weekDir, &channels, error))
        return TNowStatus::Failed;
    // Read once, when the first channel with a listing needs it.
    WeekStore::TTimeShiftTable corrections;
    bool correctionsRead = false;
    // Collected first and sorted once: inserting each entry in place rescans the list.
    QList<TNowEntry> entries;

    for (const WeekStore::TChannelIndexEntry &channel : channels) {
        // Channels without a listing file in this week (or with a name that
        // would leave the week directory) are skipped.
        if (!channel.hasFile || !WeekNaming::IsSafeName(channel.fileName) ||
            !QFile::exists(weekDir + channel.fileName))
            continue;
        // The listing is read as bytes: only the few lines listed are decoded.
        QByteArray data;
        const QString path = WeekStore::ListingPath(weekDir, channel.fileName, error);
        if (path.isEmpty() || !TextFile::ReadWhole(path, &data, error) ||
            (!correctionsRead && !corrections.Read(error))) {
            // What was found before the failure is still shown.
            *nowList = sortedTexts(std::move(entries));
            return TNowStatus::Failed;
        }
        correctionsRead = true;
        const WeekStore::TShift correction = corrections.Lookup(channel.name);
        // C++ % keeps the sign of the dividend, so -25 hours act as -1.
        // 64-bit: a hand-edited "times.dat" may hold any whole number.
        const qint64 shift = 60LL * (correction.hours % 24) + correction.minutes;

        // Each separator line opens the next day's block, as in the day view,
        // so a guide with empty or missing days still puts every block on its
        // own date; lines before the first block are the file's header.
        int block = 0;
        qint64 dayBase = 0;
        bool blockHasTime = false;
        qint64 previousTime = 0;
        qint64 previousStart = 0;
        QByteArrayView previousLine;   // the previous timed line, none at the start
        bool hasPrevious = false;
        qint64 previousLineTime = 0;
        forEachLine(data, [&](QByteArrayView line) {
            if (line.isEmpty() || line == " ") {   // a separator line
                if (++block > 7)
                    return false;
                dayBase = qint64(block - 1) * MinutesPerDay;
                blockHasTime = false;
                return true;
            }
            if (block == 0)
                return true;
            const int time = TimeText::LeadingMinutesOf(line);
            if (time < 0)
                return true;
            const qint64 t = time + shift;
            // A time earlier than the one before in the same block: the
            // listing crossed midnight.
            if (blockHasTime && previousTime > t)
                dayBase += MinutesPerDay;
            blockHasTime = true;
            previousTime = t;
            const qint64 start = dayBase + t;
            if (start > nowAt && previousStart > lower && previousStart < nowAt && hasPrevious)
                appendEntry(&entries, previousLineTime, previousLine, channel.name);
            if (start >= nowAt && start <= upper)
                appendEntry(&entries, t, line, channel.name);
            previousStart = start;
            previousLine = line;
            hasPrevious = true;
            previousLineTime = t;
            return true;
        });
    }
    *nowList = sortedTexts(std::move(entries));
    return TNowStatus::Built;
}

bool IsSelectedNowLine(const QString &nowLine, const QList<QStringList> &selectionLists)
{
    // Without a correction the day view shows the listing line alone, so the
    // entry is the Now line without its time in front; with one, the whole line.
    const qsizetype blank = nowLine.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return false;
    const QString bare = nowLine.mid(blank + 1);
    const QString tail = QLatin1Char(' ') + bare;
    for (const QStringList &list : selectionLists)
        for (const QString &line : list)
            if (line == bare || line.endsWith(tail))
                return true;
    return false;
}

} // namespace NowView
