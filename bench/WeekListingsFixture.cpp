/*
 * Generates a repeatable week of listings from a per-channel pseudo-random sequence and writes it
 * either as a week store or as an XMLTV file. programmesOf is the only source of programmes for
 * both writers, so the store and the XMLTV file carry the same titles at the same times.
 * WriteStore uses relative paths and so writes into whatever the working directory is. EnterStore
 * first moves the working directory to a folder for the size, then calls WriteStore only on the
 * first use of that size in the process.
 */
#include "bench/WeekListingsFixture.h"

#include "common/TextFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>

namespace WeekListingsFixture {

namespace {

struct TProgramme
{
    int day;     // 0..6, the listing day (block) it belongs to
    int minutes; // from 00:00 of that day; 1440 and more run past midnight
    QString title;
};

QString channelName(int c) { return QStringLiteral("Канал %1").arg(c + 1); }
QString fileName(int c) { return QStringLiteral("k%1.txt").arg(c + 1, 3, 10, QLatin1Char('0')); }
// Channels 3, 13, 23 and so on are one hour behind; every other channel has no shift.
int shiftHours(int c) { return c % 10 == 3 ? -1 : 0; }

// Deterministic: every channel starts its day between 05:00 and 07:00 and
// shows programmes of 15 to 120 minutes until about 01:30.
QList<TProgramme> programmesOf(int channel)
{
    // Mixing in the channel number gives each channel its own fixed sequence. next is a linear
    // congruential step that drops the low 8 bits before reducing to the range.
    quint32 seed = 2166136261u ^ quint32(channel * 7919);
    auto next = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % quint32(range));
    };
    static const char *const titles[] = {"Новости", "Художественный фильм", "Погода", "Спорт", "Мультфильмы",
                                         "Документальный сериал", "Ток-шоу", "Концерт", "Время"};
    QList<TProgramme> out;
    for (int d = 0; d < 7; ++d) {
        // Starts fall between 300 (05:00) and 405 (06:45). Each step then adds 15 to 120 minutes
        // until 1530, which is 01:30 on the next day.
        int t = 300 + next(8) * 15;
        while (t < 25 * 60 + 30) {
            out.append({d, t, QString::fromUtf8(titles[next(9)]) + QStringLiteral(" %1").arg(next(1000))});
            t += 15 + next(8) * 15;
        }
    }
    return out;
}

QString timeText(int minutes)
{
    // Starts past midnight wrap around, so 1500 becomes 60 and is written as "01:00".
    const int m = minutes % 1440;
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

bool writeLines(const QString &path, const QStringList &lines)
{
    QString error;
    return TextFile::WriteLines(path, TextFile::EncodeLines(lines), &error);
}

} // namespace

QDate Monday()
{
    return QDate(2004, 1, 5);
}

int WriteStore(int channels, bool descriptions)
{
    const QString week = QStringLiteral("05012004/");
    QDir().mkpath(week);
    writeLines(QStringLiteral("dats.dat"), {QStringLiteral("05.01.2004")});
    QStringList index, times;
    int count = 0;
    for (int c = 0; c < channels; ++c) {
        index << channelName(c) + QLatin1Char(':') + fileName(c);
        // For c = 3 this writes "Канал 4|-1|0".
        if (shiftHours(c) != 0)
            times << QStringLiteral("%1|%2|0").arg(channelName(c)).arg(shiftHours(c));
        QStringList lines{QStringLiteral("Программа передач на неделю")};
        int day = -1;
        for (const TProgramme &p : programmesOf(c)) {
            if (p.day != day) {
                day = p.day;
                // Each day block opens with a separator line: empty for days 0, 2, 4 and 6, and a
                // single space for the odd days.
                lines << (day % 2 ? QStringLiteral(" ") : QString());
            }
            lines << timeText(p.minutes) + QLatin1Char(' ') + p.title;
            // count runs across all channels, so descriptions alternate over the whole store
            // rather than restarting for each channel.
            if (descriptions && count % 2 == 0)
                lines << QStringLiteral("Описание передачи %1: о чём она, кто в ней играет, "
                                        "страна и год выпуска.")
                             .arg(p.title);
            ++count;
        }
        writeLines(week + fileName(c), lines);
    }
    writeLines(week + QStringLiteral("aplp.dat"), index);
    writeLines(QStringLiteral("times.dat"), times);
    return count;
}

int EnterStore(int channels, bool descriptions)
{
    // The base is captured on the first call, so later calls still make their folders under it
    // even after setCurrent has moved the process elsewhere.
    static const QString base = QDir::currentPath();
    static QHash<QString, int> written;
    // For example, 50 channels with descriptions gives "store50d".
    const QString name = QStringLiteral("store%1%2").arg(channels).arg(descriptions ? "d" : "");
    QDir(base).mkpath(name);
    QDir::setCurrent(base + QLatin1Char('/') + name);
    // The cache lives only as long as the process, so a folder left by an earlier run is written
    // again on its first use.
    if (!written.contains(name))
        written.insert(name, WriteStore(channels, descriptions));
    return written.value(name);
}

bool WriteXmltv(int channels, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n<tv>\n";
    const QDateTime monday(Monday(), QTime(0, 0), Qt::UTC);
    auto stamp = [&monday](int day, int minutes) {
        // Minutes count from Monday 00:00 UTC; day 1 with minute 1500 gives 2004-01-07 01:00.
        return monday.addSecs((qint64(day) * 1440 + minutes) * 60).toString(QStringLiteral("yyyyMMddHHmmss")) +
               QStringLiteral(" +0000");
    };
    for (int c = 0; c < channels; ++c)
        out += QStringLiteral("<channel id=\"c%1.example\"><display-name>%2</display-name></channel>\n")
                   .arg(c + 1)
                   .arg(channelName(c))
                   .toUtf8();
    for (int c = 0; c < channels; ++c) {
        const QList<TProgramme> ps = programmesOf(c);
        // The shift moves both start and stop, so channel 3's 06:00 is written as 05:00.
        const int shift = shiftHours(c) * 60;
        for (int i = 0; i < ps.size(); ++i) {
            const TProgramme &p = ps[i];
            const bool hasNext = i + 1 < ps.size();
            // A programme stops where the next one starts, even on the next day. A channel's last
            // programme is given one hour.
            const int stopDay = hasNext ? ps[i + 1].day : p.day;
            const int stopMinutes = hasNext ? ps[i + 1].minutes : p.minutes + 60;
            out += QStringLiteral("<programme start=\"%1\" stop=\"%2\" channel=\"c%3.example\"><title>%4</title>"
                                  "</programme>\n")
                       .arg(stamp(p.day, p.minutes + shift), stamp(stopDay, stopMinutes + shift))
                       .arg(c + 1)
                       .arg(p.title)
                       .toUtf8();
        }
    }
    out += "</tv>\n";
    // True only when every byte was written and the flush succeeded.
    return f.write(out) == out.size() && f.flush();
}

} // namespace WeekListingsFixture
