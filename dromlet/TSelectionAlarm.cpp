/*
 * Runs the alarm minute by minute: Start reads the lead minutes and sets a first search ten
 * seconds ahead; each Tick signals the pending line once its moment is due and searches today's
 * selection file for the next one. Tick also searches again when the file's modification stamp
 * changes or the last read failed. currentLine_, alarmMoment_, lastSeenStamp_ and searchFailed_
 * carry the state from one tick to the next, and every outward effect goes through TAlarmOutputs.
 */
#include "dromlet/TSelectionAlarm.h"

#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "common/WeekNaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

const QString TSelectionAlarm::SettingsSection = QLatin1String(SettingsKeys::AlarmSection);
const QString TSelectionAlarm::StandardSound = QStringLiteral("begin.wav");

// The separator is read from the locale once, here; SetTimeSeparator can replace it later.
TSelectionAlarm::TSelectionAlarm(const TClock &clock, TSettingsStore &settings, TAlarmOutputs &outputs,
                                 const QString &programDir, const QString &shippedDir)
    : clock_(clock), settings_(settings), outputs_(outputs), programDir_(programDir),
      shippedDir_(shippedDir.isEmpty() ? programDir : shippedDir),
      timeSeparator_(LocaleTimeSeparator())
{
}

QString TSelectionAlarm::StartText()
{
    return QStringLiteral("Инициализация.\r\nЧерез одну минуту Dromlet начнет работать.");
}

QString TSelectionAlarm::NothingLeftText()
{
    return QStringLiteral("Больше на сегодня отобранных нет");
}

QString TSelectionAlarm::WaitingPrefix()
{
    return QStringLiteral("Ждем передачу: ");
}

QString TSelectionAlarm::StartingPrefix()
{
    return QStringLiteral("Начинается: ");
}

QString TSelectionAlarm::UnreadableText(const QString &file)
{
    return QStringLiteral("Не удается прочитать отобранные на сегодня (%1)").arg(file);
}

QString TSelectionAlarm::LocaleTimeSeparator()
{
    // The literal text between the hour and the minute fields of the short
    // time format: ":" in most locales, "." in some, "h" in a few.
    const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    // The hour field is the last 'h' or 'H', and the minutes are the first 'm' after it. For
    // example, "HH:mm" gives hours 1, minutes 3 and the separator ":". A format with no hour
    // field, or with the minutes right after the hour, falls back to ":".
    const int hours = int(std::max(format.lastIndexOf(QLatin1Char('h')), format.lastIndexOf(QLatin1Char('H'))));
    const int minutes = int(format.indexOf(QLatin1Char('m'), hours < 0 ? 0 : hours));
    if (hours < 0 || minutes <= hours + 1)
        return QStringLiteral(":");
    QString separator = format.mid(hours + 1, minutes - hours - 1);
    separator.remove(QLatin1Char('\''));
    separator = separator.trimmed();
    return separator.isEmpty() ? QStringLiteral(":") : separator;
}

QString TSelectionAlarm::InProgramDir(const QString &name) const
{
    return QDir(programDir_).filePath(name);
}

QString TSelectionAlarm::TodaySelectionPath(const QDateTime &now) const
{
    const QDate today = now.date();
    // dayOfWeek runs from 1 (Monday) to 7, so the file index runs from 0 to 6.
    return InProgramDir(WeekNaming::WeekDirectoryForDate(today) + QLatin1Char('/') +
                        WeekNaming::SelectionFileName(today.dayOfWeek() - 1));
}

qint32 TSelectionAlarm::SelectionStamp(const QString &path)
{
    // Only the file's metadata is looked at: this runs every minute.
    const QFileInfo info(path);
    // -1 stands for a missing or unreadable file or a date outside 1980 to 2107; Tick treats any
    // change of the value as a changed file.
    if (!info.isFile() || !info.isReadable())
        return -1;
    const QDateTime modified = info.lastModified().toLocalTime();
    if (!modified.isValid())
        return -1;
    const QDate d = modified.date();
    const QTime t = modified.time();
    if (d.year() < 1980 || d.year() > 2107)
        return -1;
    // Uses the FAT date and time layout: 2024-03-15 10:30:20 gives date 22639 and time 21450.
    // Seconds are halved, so two writes within one two-second step give the same stamp.
    const quint32 date = quint32(((d.year() - 1980) << 9) | (d.month() << 5) | d.day());
    const quint32 time = quint32((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
    return qint32((date << 16) | time);
}

bool TSelectionAlarm::ReadLineTime(const QString &line, int *minutesOfDay) const
{
    // "9:05 News" trims to "9:05", splits at index 1 and gives 545; the separator must sit at
    // index 1 or 2.
    const QString text = line.left(5).trimmed();
    const int at = int(text.indexOf(timeSeparator_));
    if (at < 1 || at > 2)
        return false;
    const QString hoursText = text.left(at);
    const QString minutesText = text.mid(at + timeSeparator_.size());
    if (minutesText.isEmpty() || minutesText.size() > 2)
        return false;
    for (const QString &part : {hoursText, minutesText})
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
    const int h = hoursText.toInt();
    const int m = minutesText.toInt();
    if (h > 23 || m > 59)
        return false;
    *minutesOfDay = h * 60 + m;
    return true;
}

void TSelectionAlarm::FindNextProgramme(const QDateTime &now)
{
    // Kept so that a failed read can restore the line already pending.
    const QString previousLine = currentLine_;
    currentLine_.clear();
    searchFailed_ = false;
    const qint64 nowSeconds = now.time().msecsSinceStartOfDay() / 1000;

    bool chosen = false;
    QFile file(TodaySelectionPath(now));
    if (file.exists()) {
        bool readable = file.open(QIODevice::ReadOnly);
        while (readable && !chosen && !file.atEnd()) {
            QByteArray bytes = file.readLine();
            if (bytes.isEmpty() && file.error() != QFileDevice::NoError) {
                readable = false;
                break;
            }
            while (bytes.endsWith('\n') || bytes.endsWith('\r'))
                bytes.chop(1);
            const QString line = TextFile::Decode(bytes);
            int minutes = 0;
            // A lead outside 0..59 skips every line, which leaves no alarm for today.
            if (leadMinutes_ < 0 || leadMinutes_ > 59 || !ReadLineTime(line, &minutes))
                continue;
            // With a lead of 5, "20:00" rings at 19:55 (71700 s). The first line in file order
            // whose alarm is still ahead wins. A start earlier than the lead past midnight gives a
            // negative value and is passed over.
            const qint64 alarmSeconds = qint64(minutes - leadMinutes_) * 60;
            if (nowSeconds < alarmSeconds) {
                currentLine_ = line;
                // Wall-clock time of today, so a day with a clock change still rings on time.
                alarmMoment_ = QDateTime(now.date(), QTime(0, 0).addSecs(int(alarmSeconds)));
                chosen = true;
            }
        }
        if (!readable) {
            // Probably caught mid-rewrite: keep a pending alarm that still lies
            // ahead, and look again at the next tick.
            searchFailed_ = true;
            if (alarmMoment_.isValid() && alarmMoment_ > now) {
                currentLine_ = previousLine;
            } else {
                // Nothing is pending, so the next Tick is due at once; it signals nothing because
                // currentLine_ is empty, and it searches again.
                alarmMoment_ = now;
            }
            return;
        }
    }
    if (!chosen)
        alarmMoment_ = QDateTime(now.date().addDays(1), QTime(0, 0));
}

void TSelectionAlarm::ShowWaitingText(const QDateTime &now)
{
    if (currentLine_.isEmpty() && searchFailed_) {
        const QDate today = now.date();
        outputs_.SetWaitingText(UnreadableText(WeekNaming::WeekDirectoryForDate(today) + QLatin1Char('/') +
                                               WeekNaming::SelectionFileName(today.dayOfWeek() - 1)));
        return;
    }
    outputs_.SetWaitingText(currentLine_.isEmpty() ? NothingLeftText() : WaitingPrefix() + currentLine_);
}

void TSelectionAlarm::Start()
{
    settings_.Sync();
    leadMinutes_ = settings_.ReadInteger(SettingsKeys::AlarmLead);
    const QDateTime now = clock_.Now();
    // currentLine_ is empty, so the first due Tick searches without signalling.
    alarmMoment_ = now.addSecs(10);
    currentLine_.clear();
    outputs_.SetWaitingText(StartText());
    // Recorded now so the first Tick does not treat the existing file as changed.
    lastSeenStamp_ = SelectionStamp(TodaySelectionPath(now));
}

void TSelectionAlarm::Tick()
{
    const QDateTime now = clock_.Now();
    // A search made because the alarm fell due clears retry, so a failure left over from the last
    // tick does not cause a second search in the same tick.
    bool retry = searchFailed_;
    if (now >= alarmMoment_) {
        if (!currentLine_.isEmpty())
            SignalProgramme(currentLine_);
        FindNextProgramme(now);
        retry = false;
        ShowWaitingText(now);
    }

    const qint32 stamp = SelectionStamp(TodaySelectionPath(now));
    // A changed stamp means the file was rewritten: search it again and show the result.
    if (stamp == lastSeenStamp_ && !retry)
        return;
    FindNextProgramme(now);
    lastSeenStamp_ = stamp;
    ShowWaitingText(now);
    // The stamp is kept even after a failed read; searchFailed_ brings the retry at the next tick.
    if (searchFailed_)
        return;
    settings_.Sync();
    if (!settings_.ReadFlag(SettingsKeys::AlarmSoundOnly))
        outputs_.ShowWindow();
}

void TSelectionAlarm::SignalProgramme(const QString &line)
{
    // The main program may have changed these since the last signal.
    settings_.Sync();
    const TSettingsStore &s = settings_;
    // A custom sound that is unset or missing, or a missing standard sound, falls back to a beep.
    if (s.ReadFlag(SettingsKeys::AlarmCustomSound)) {
        const QString wav = s.ReadText(SettingsKeys::AlarmSoundPath);
        if (!wav.isEmpty() && QFileInfo(wav).isFile())
            outputs_.PlaySound(wav);
        else
            outputs_.Beep();
    } else {
        const QString wav = QDir(shippedDir_).filePath(StandardSound);
        if (QFileInfo(wav).isFile())
            outputs_.PlaySound(wav);
        else
            outputs_.Beep();
    }

    outputs_.SetStartingText(StartingPrefix() + line);

    if (s.ReadFlag(SettingsKeys::AlarmLaunch)) {
        const QString app = s.ReadText(SettingsKeys::AlarmLaunchPath);
        const QFileInfo info(app);
        if (!app.isEmpty() && info.isFile()) {
            // The working directory is passed in native form, ending in a separator.
            QString dir = QDir::toNativeSeparators(info.absolutePath());
            if (!dir.endsWith(QDir::separator()))
                dir += QDir::separator();
            outputs_.Launch(info.absoluteFilePath(), s.ReadText(SettingsKeys::AlarmLaunchParameters), dir);
        }
    }

    if (!s.ReadFlag(SettingsKeys::AlarmSoundOnly))
        outputs_.ShowWindow();
}
