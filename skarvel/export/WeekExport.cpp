/*
 * Turns the converter settings and a stored week folder into data ready for export.
 * ReadExportOptions reads the optional ini file into TExportOptions. CollectChannels reads the
 * week's channel index; collectRows then checks each requested channel against it, and
 * CollectChannel turns that channel's seven day lists into programmes with absolute start times.
 * One overload takes index rows, which tell apart channels sharing a name; the other takes names
 * and maps the nth repeat of a name to its nth row. Each one stops at the first error and leaves
 * its message in *error.
 */
#include "skarvel/export/WeekExport.h"

#include "common/Messages.h"
#include "skarvel/store/TimeText.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>

namespace WeekExport {

bool ExportOffered()
{
    // Export is offered only when the settings file exists; its contents are not checked here.
    return QFile::exists(QLatin1String(ConverterSettingsFile));
}

// A missing file means the defaults and success. TimeZone is "local" in any case, or a sign with
// HHMM and hours up to 14: "-0530" gives -(5*3600 + 30*60) = -19800 seconds. Anything else fails
// through the 99 placeholders. NameEncoding is cp866 (the default) or utf-8, in any case.
bool ReadExportOptions(const QString &path, TExportOptions *options, QString *error)
{
    *options = TExportOptions();
    if (!QFile::exists(path))
        return true;
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        *error = QStringLiteral("Файл \"%1\" не читается.").arg(path);
        return false;
    }
    const QString zone = ini.value(QStringLiteral("JTV/TimeZone"), QStringLiteral("local")).toString().trimmed();
    if (zone.compare(QLatin1String("local"), Qt::CaseInsensitive) != 0) {
        static const QRegularExpression shape(QStringLiteral("^([+-])(\\d\\d)(\\d\\d)$"));
        const QRegularExpressionMatch m = shape.match(zone);
        const int hours = m.hasMatch() ? m.captured(2).toInt() : 99;
        const int minutes = m.hasMatch() ? m.captured(3).toInt() : 99;
        if (hours > 14 || minutes > 59) {
            *error = QStringLiteral("\"%1\": TimeZone=%2 — нужно local или смещение вида +0300.").arg(path, zone);
            return false;
        }
        options->localZone = false;
        options->zoneOffsetSeconds = (m.captured(1) == QLatin1String("-") ? -1 : 1) * (hours * 3600 + minutes * 60);
    }
    const QString names = ini.value(QStringLiteral("JTV/NameEncoding"), QStringLiteral("cp866")).toString().trimmed();
    if (names.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0)
        options->utf8Names = true;
    else if (names.compare(QLatin1String("cp866"), Qt::CaseInsensitive) != 0) {
        *error = QStringLiteral("\"%1\": NameEncoding=%2 — нужно cp866 или utf-8.").arg(path, names);
        return false;
    }
    return true;
}

// Drops one trailing slash, requires exactly 8 characters and parses them as ddMMyyyy; anything
// else gives an invalid QDate. The weekday is not checked.
QDate WeekMondayOf(const QString &weekDir)
{
    QString digits = weekDir;
    if (digits.endsWith(QLatin1Char('/')))
        digits.chop(1);
    if (digits.size() != 8)
        return QDate();
    return QDate::fromString(digits, QStringLiteral("ddMMyyyy"));
}

// Fills in the name and file name before any check, so out names the channel even when the call
// fails. Each day starts at that date's midnight, labelled UTC as a plain wall-clock value. A time
// earlier than the one before it means midnight has passed: after "23:50", "01:10" lands on the
// next date, 70 minutes after its midnight, plus the shift.
bool CollectChannel(const QString &weekDir, const QDate &monday, const WeekStore::TChannelIndexEntry &channel,
                    TChannelWeek *out, QString *error)
{
    out->name = channel.name;
    out->fileName = channel.fileName;
    out->programmes.clear();
    if (!channel.hasFile) {
        *error = QStringLiteral("У канала \"%1\" нет файла телепрограммы в \"%2%3\".")
                     .arg(channel.name, weekDir, QLatin1String(WeekStore::ChannelIndexFile));
        return false;
    }
    WeekStore::TChannelListing listing;
    if (!WeekStore::ReadChannelListing(weekDir, channel.fileName, &listing, error))
        return false;
    WeekStore::TShift shift;
    if (!WeekStore::LookupShift(channel.name, &shift, error))
        return false;
    // As the day view: whole days of the hours do not move the clock time. 64-bit,
    // since a hand-edited "times.dat" may hold any whole number.
    const qint64 shiftSeconds = (qint64(shift.hours % 24) * 60 + shift.minutes) * 60;

    for (int day = 0; day < 7; ++day) {
        const QDateTime midnight(monday.addDays(day), QTime(0, 0), Qt::UTC);
        int previousMinutes = -1;
        int datesPassed = 0;
        // Reset for each day, so lines at the top of a day's list never add to the previous day's
        // last programme.
        bool inProgramme = false;
        for (const QString &line : listing.days[day]) {
            if (WeekStore::IsSeparatorLine(line))
                continue;
            const QString time = TimeText::ExtractLeadingTime(line);
            if (!TimeText::IsTimeText(time)) {
                // Notes before the block's first programme belong to none.
                if (inProgramme) {
                    QString &desc = out->programmes.last().description;
                    const QString text = line.trimmed();
                    // Blank note lines are dropped, and the others are joined to the description
                    // with newlines.
                    if (!text.isEmpty())
                        desc += (desc.isEmpty() ? QString() : QStringLiteral("\n")) + text;
                }
                continue;
            }
            const int minutes = TimeText::MinutesOf(time);
            if (previousMinutes >= 0 && minutes < previousMinutes)
                ++datesPassed;
            previousMinutes = minutes;
            TProgramme p;
            p.start = midnight.addDays(datesPassed).addSecs(qint64(minutes) * 60 + shiftSeconds);
            // The title is whatever follows the leading time, trimmed.
            p.title = line.mid(time.size()).trimmed();
            out->programmes.append(p);
            inProgramme = true;
        }
    }
    return true;
}

namespace {

// The folder name is checked first, so a name that does not parse as a date reads no index at all.
bool readIndexOf(const QString &weekDir, QDate *monday, QList<WeekStore::TChannelIndexEntry> *index, QString *error)
{
    *monday = WeekMondayOf(weekDir);
    if (!monday->isValid()) {
        *error = Messages::Say("The week folder \"%1\" does not look like a Monday's date (ddmmyyyy).",
                               "Папка недели \"%1\" не похожа на дату понедельника (ddmmyyyy).")
                     .arg(weekDir);
        return false;
    }
    return WeekStore::ReadChannelIndex(weekDir, index, error);
}

QString notInIndex(const QString &name, const QString &weekDir)
{
    return Messages::Say("There is no channel \"%1\" in \"%2%3\".", "Канала \"%1\" нет в \"%2%3\".")
        .arg(name, weekDir, QLatin1String(WeekStore::ChannelIndexFile));
}

bool collectRows(const QString &weekDir, const QDate &monday, const QList<WeekStore::TChannelIndexEntry> &index,
                 const QList<TChannelRef> &channels, QList<TChannelWeek> *out, QString *error)
{
    for (const TChannelRef &ref : channels) {
        // The row must be in range and still hold the same name, so a ref taken from an index that
        // has changed since is rejected.
        if (ref.row < 0 || ref.row >= index.size() || index[ref.row].name != ref.name) {
            *error = notInIndex(ref.name, weekDir);
            return false;
        }
        TChannelWeek channel;
        if (!CollectChannel(weekDir, monday, index[ref.row], &channel, error))
            return false;
        out->append(channel);
    }
    return true;
}

} // namespace

bool CollectChannels(const QString &weekDir, const QList<TChannelRef> &channels, QList<TChannelWeek> *out,
                     QString *error)
{
    out->clear();
    QDate monday;
    QList<WeekStore::TChannelIndexEntry> index;
    return readIndexOf(weekDir, &monday, &index, error) && collectRows(weekDir, monday, index, channels, out, error);
}

// The nth occurrence of a name maps to the nth index row bearing it. With "A" at rows 1 and 4, the
// names ["A", "A"] give rows 1 and 4, and a third "A" fails as not in the index.
bool CollectChannels(const QString &weekDir, const QStringList &names, QList<TChannelWeek> *out, QString *error)
{
    out->clear();
    QDate monday;
    QList<WeekStore::TChannelIndexEntry> index;
    if (!readIndexOf(weekDir, &monday, &index, error))
        return false;
    QList<TChannelRef> refs;
    QHash<QString, int> seen;   // how often each name was given so far
    for (const QString &name : names) {
        int skip = seen[name]++;
        int row = -1;
        for (int i = 0; i < index.size() && row < 0; ++i)
            if (index[i].name == name && skip-- == 0)
                row = i;
        if (row < 0) {
            *error = notInIndex(name, weekDir);
            return false;
        }
        refs.append({row, name});
    }
    return collectRows(weekDir, monday, index, refs, out, error);
}

} // namespace WeekExport
