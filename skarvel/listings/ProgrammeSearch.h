#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Finds the programmes of one week whose listing line holds every word typed:
// letter case ignored, Cyrillic included, "ё" read as "е". The week is loaded
// once and searched in memory, so a search per key press stays cheap; Refresh
// notices when the files changed underneath.
class TProgrammeSearch
{
public:
    struct THit
    {
        int channel = 0;     // row of the channel index ("aplp.dat"), as the channel list shows it
        int day = 0;         // 0..6, Monday..Sunday: the day view that shows the line
        int line = 0;        // line of that day view; line 0 is the channel name
        qint64 moment = 0;   // corrected start in minutes since the week's Monday 00:00
        QString time;        // corrected start "hh:nn", as the day view puts it in front
        QString title;       // the listing line after its own time
        QString channelName;
    };

    // Reads the week's index, listing files and the channels' corrections.
    // weekDir as WeekDirectoryOf gives it. A listing file that is missing is
    // skipped; an index or a file that cannot be read fails.
    bool Load(const QString &weekDir, QString *error);
    // Loads again when a file of the week or "times.dat" changed since.
    bool Refresh(QString *error);
    QString WeekDir() const { return weekDir_; }
    int ProgrammeCount() const { return int(entries_.size()); }

    // Every programme whose line holds all the words, ordered by moment (then
    // by channel and line). No words, no hits.
    QList<THit> Find(const QString &query) const;

    // Lower case, "ё" as "е".
    static QString Normalize(const QString &text);
    // "Пн 14.12, 22:30 Фильм — Первый": day name, date, corrected time, title, channel.
    static QString Format(const THit &hit, const QDate &monday, const QStringList &dayNames);

private:
    // What a hit is made of; the texts of a hit are built only when found.
    struct TEntry
    {
        int channel;
        int day;
        int line;
        int corrected;    // corrected time of day, minutes
        int timeLength;   // characters of the leading time
        qint64 moment;
        QString source;   // the listing line
        QString text;     // the same, normalized
    };
    QStringList names_;   // channel names by index row
    struct TStamp
    {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const TStamp &o) const
        {
            return path == o.path && modified == o.modified && size == o.size;
        }
    };
    QList<TStamp> CurrentStamps() const;

    QString weekDir_;
    QStringList files_;   // listing files read, for the stamps
    QList<TEntry> entries_;
    QList<TStamp> stamps_;
};
