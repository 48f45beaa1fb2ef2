/*
 * Reads the week store's text files through TextFile's decoding reader: the week list, a week's
 * channel index, channel listings and the time-shift table. Week labels are parsed to dates to
 * keep the week list in date order and to find the newest week. A listing is cut into day blocks
 * at its separator lines. LoadChannelWeekLines ties the steps together: it checks the listing
 * name, reads the file, looks up the channel's shift and shifts every timed line of each block.
 */
#include "skarvel/store/WeekStore.h"

#include "common/Messages.h"

#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/store/TimeText.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryFile>

namespace WeekStore {

static bool readTextLines(const QString &path, QStringList *lines, QString *error)
{
    return TextFile::ReadDecodedLines(path, lines, error);
}

bool ReadWeekList(QStringList *labels, QString *error)
{
    return readTextLines(QLatin1String(WeekListFile), labels, error);
}

bool StoreFolderWritable()
{
    // The probe is created in the working directory and removed again when it goes out of scope;
    // if it cannot be created, the folder is not writable.
    QTemporaryFile probe(QStringLiteral("./.skarvel-probe-XXXXXX"));
    return probe.open();
}

QDate WeekLabelDate(const QString &label)
{
    // Read digit by digit: the start reads every label, and a date parser per
    // label costs more than the rest of the week list.
    if (label.size() != 10)
        return QDate();
    auto number = [&label](int from, int count, int *value) {
        *value = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = label.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            *value = *value * 10 + (c - u'0');
        }
        return true;
    };
    int day = 0, month = 0, year = 0;
    // The characters at positions 2 and 5 are not checked; only the three digit groups are.
    if (!number(0, 2, &day) || !number(3, 2, &month) || !number(6, 4, &year))
        return QDate();
    // QDate rejects an impossible day or month, so such a label counts as naming no date.
    return QDate(year, month, day);
}

qsizetype WeekInsertPosition(const QStringList &labels, const QString &label)
{
    const QDate date = WeekLabelDate(label);
    if (!date.isValid())
        return labels.size();
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QDate other = WeekLabelDate(labels[i]);
        // The test is strictly later, so a label goes after every label of its own date; an
        // undated new label was already sent to the end.
        if (other.isValid() && other > date)
            return i;
    }
    return labels.size();
}

qsizetype NewestWeek(const QStringList &labels)
{
    qsizetype newest = -1;
    QDate newestDate;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QDate date = WeekLabelDate(labels[i]);
        // A dated label wins over any undated one and over an earlier one of the same date.
        // Undated labels are taken only until a dated one is seen. Example: ["x", "y"] gives 1,
        // and [dated, "x"] gives 0.
        if (date.isValid() ? !newestDate.isValid() || date >= newestDate : !newestDate.isValid()) {
            newest = i;
            newestDate = date;
        }
    }
    return newest;
}

bool InsertWeek(const QString &label, bool *added, QString *error)
{
    *added = false;
    const QString path = QLatin1String(WeekListFile);
    QStringList labels;
    if (QFile::exists(path) && !ReadWeekList(&labels, error))
        return false;
    // An exact duplicate counts as success with added false, and the file is not rewritten.
    if (labels.contains(label))
        return true;
    labels.insert(WeekInsertPosition(labels, label), label);
    if (!TextFile::WriteLines(path, TextFile::EncodeLines(labels), error))
        return false;
    *added = true;
    return true;
}

TChannelIndexEntry SplitIndexLine(const QString &line)
{
    TChannelIndexEntry e;
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        e.name = line;
        return e;
    }
    // Only the first ":" splits, so the file name may hold further colons; "name:" gives hasFile
    // true with an empty file name.
    e.name = line.left(colon);
    e.fileName = line.mid(colon + 1);
    e.hasFile = true;
    return e;
}

bool ReadChannelIndex(const QString &weekDir, QList<TChannelIndexEntry> *entries, QString *error)
{
    QStringList lines;
    if (!readTextLines(weekDir + QLatin1String(ChannelIndexFile), &lines, error))
        return false;
    // The entries are cleared only after a successful read, so a failed read leaves the caller's
    // entries as they were.
    entries->clear();
    entries->reserve(lines.size());
    for (const QString &l : lines)
        entries->append(SplitIndexLine(l));
    return true;
}

bool IsSeparatorLine(const QString &line)
{
    return line.isEmpty() || line == QLatin1String(" ");
}

TChannelListing SplitListing(const QStringList &lines)
{
    TChannelListing out;
    int k = 0;
    for (const QString &line : lines) {
        // The counter is raised before the line is placed, so each separator line opens the block
        // it belongs to; the eighth separator ends the split.
        if (IsSeparatorLine(line))
            ++k;
        if (k == 0)
            out.header.append(line);
        else if (k <= 7)
            out.days[k - 1].append(line);
        else
            break;
    }
    return out;
}

QString ListingPath(const QString &weekDir, const QString &fileName, QString *error)
{
    QString why;
    if (!WeekNaming::IsSafeName(fileName, &why)) {
        if (error)
            *error = Messages::Say("The listing file name \"%1\" in \"%2%3\" is refused (%4).",
                                       "Имя файла телепрограммы \"%1\" в \"%2%3\" отклонено (%4).")
                         .arg(fileName, weekDir, QLatin1String(ChannelIndexFile), why);
        return QString();
    }
    return weekDir + fileName;
}

bool ReadListingLines(const QString &weekDir, const QString &fileName, QStringList *lines, QString *error)
{
    const QString path = ListingPath(weekDir, fileName, error);
    return !path.isEmpty() && readTextLines(path, lines, error);
}

bool ReadChannelListing(const QString &weekDir, const QString &fileName, TChannelListing *listing, QString *error)
{
    QStringList lines;
    if (!ReadListingLines(weekDir, fileName, &lines, error))
        return false;
    *listing = SplitListing(lines);
    return true;
}

bool TTimeShiftTable::Read(QString *error)
{
    shifts_.clear();
    const QString path = QLatin1String(TimeShiftFile);
    if (!QFile::exists(path))
        return true;
    QStringList lines;
    if (!readTextLines(path, &lines, error))
        return false;
    for (const QString &line : lines) {
        const qsizetype bar = line.indexOf(QLatin1Char('|'));
        if (bar < 0)
            continue;
        const qsizetype bar2 = line.indexOf(QLatin1Char('|'), bar + 1);
        // With a single "|" the minutes text is empty and fails toInt, so the line is skipped. A
        // third "|" leaves extra text in the minutes, which fails the same way.
        const QString h = bar2 < 0 ? line.mid(bar + 1) : line.mid(bar + 1, bar2 - bar - 1);
        const QString m = bar2 < 0 ? QString() : line.mid(bar2 + 1);
        bool okH = false, okM = false;
        const int hv = h.toInt(&okH);
        const int mv = m.toInt(&okM);
        // A hand-edited or foreign line without two whole numbers costs only
        // itself: the channel keeps the last good line, every other channel is untouched.
        if (!okH || !okM)
            continue;
        // insert replaces an earlier entry for the same key, so the last good line wins.
        shifts_.insert(line.left(bar), TShift{hv, mv});
    }
    return true;
}

TShift TTimeShiftTable::Lookup(const QString &channelName) const
{
    // value() gives a default TShift, 0/0, for a channel with no line.
    return shifts_.value(channelName);
}

bool LookupShift(const QString &channelName, TShift *shift, QString *error)
{
    *shift = TShift();
    TTimeShiftTable table;
    if (!table.Read(error))
        return false;
    *shift = table.Lookup(channelName);
    return true;
}

std::array<QStringList, 7> ShiftedDayBlocks(const QStringList &lines, const TShift &shift)
{
    std::array<QStringList, 7> days;
    int k = 0;
    for (const QString &raw : lines) {
        const QString line = TimeText::ApplyShift(raw, shift.hours, shift.minutes);
        // Separator lines carry no time, so shifting leaves them as they are and they still split
        // the blocks.
        if (IsSeparatorLine(line))
            ++k;
        if (k > 7)
            break;
        if (k >= 1)
            days[k - 1].append(line);
    }
    return days;
}

bool LoadChannelWeekLines(const QString &weekDir, const TChannelIndexEntry &channel,
                          std::array<QStringList, 7> *days, QString *error)
{
    for (QStringList &d : *days)
        d.clear();
    if (!channel.hasFile) {
        if (error)
            *error = Messages::Say("The channel \"%1\" has no listing file in \"%2%3\".",
                                       "У канала \"%1\" нет файла телепрограммы в \"%2%3\".")
                         .arg(channel.name, weekDir, QLatin1String(ChannelIndexFile));
        return false;
    }
    QStringList lines;
    if (!ReadListingLines(weekDir, channel.fileName, &lines, error))
        return false;
    // Each day starts with the channel name, added before the shift is looked up; if that lookup
    // fails, the days hold only the name.
    for (QStringList &d : *days)
        d.append(channel.name);
    TShift shift;
    if (!LookupShift(channel.name, &shift, error))
        return false;
    const std::array<QStringList, 7> blocks = ShiftedDayBlocks(lines, shift);
    for (int d = 0; d < 7; ++d)
        (*days)[d].append(blocks[d]);
    return true;
}

} // namespace WeekStore
