#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "skarvel/store/WeekStore.h"

// Finds the programmes of one week whose listing line holds every word typed:
// letter case ignored, Cyrillic included, "ё" read as "е". The week is loaded
// once and searched in memory, so a search per key press stays cheap; Refresh
// notices when the files changed underneath. Loading and matching can also be
// done a part at a time (BeginLoad/LoadSome, Match over a range), for a window
// that must keep handling keys in between (TIncrementalSearch).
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

    // Load in parts: BeginLoad reads the index, each LoadSome the listing
    // files of the next channels, then each ArrangeSome puts the next
    // programmes in the order of the hits; the week is searchable once Loaded.
    bool BeginLoad(const QString &weekDir, QString *error);
    bool LoadSome(int channels, QString *error);
    // Once every channel is read: up to that many programmes arranged (the
    // first call also orders them all, which costs about as much as
    // arranging a tenth of them); the number it did.
    int ArrangeSome(int programmes);
    bool Loaded() const { return loaded_; }
    int ChannelCount() const { return int(channels_.size()); }
    int ChannelsRead() const { return nextChannel_; }
    // True when a file read (or "times.dat", or a listing file the index
    // names) is not as it was when it was read.
    bool Changed() const;

    // Every programme whose line holds all the words, ordered by moment (then
    // by channel and line). No words, no hits.
    QList<THit> Find(const QString &query) const;

    // The words of a query as matched: normalized, split at blanks.
    static QStringList Words(const QString &query);
    // True when every line holding all of words also holds all of previous
    // (each earlier word is part of a word now): a query typed further needs
    // to look only among the earlier one's matches.
    static bool Refines(const QStringList &words, const QStringList &previous);
    // Programmes numbered from to to-1 (in the order of Find) that hold every
    // word, appended to matches by number. No words, no matches.
    void Match(const QStringList &words, int from, int to, QList<int> *matches) const;
    // The same among candidates[from] .. candidates[to-1], programme numbers.
    void MatchAmong(const QStringList &words, const QList<int> &candidates, int from, int to,
                    QList<int> *matches) const;
    // The hit of a programme number that Match gave.
    THit HitOf(int programme) const;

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
        qsizetype foldedAt;   // where its folded bytes stand in folded_, until text_ is built
        int foldedLength;
    };
    QStringList names_;   // channel names by index row
    struct TStamp
    {
        QString path;
        qint64 modified = 0;   // nanoseconds
        qint64 changed = 0;
        qint64 size = -1;      // -1: missing
        bool operator==(const TStamp &o) const
        {
            return path == o.path && modified == o.modified && changed == o.changed && size == o.size;
        }
    };
    static TStamp StampOf(const QString &path);
    // The order of the hits: by moment, then channel, then line.
    std::vector<int> HitOrder() const;

    QString weekDir_;
    QList<WeekStore::TChannelIndexEntry> channels_;
    QSet<QString> corrected_;   // names "times.dat" holds a line for
    int nextChannel_ = 0;
    bool loaded_ = false;
    QList<TEntry> entries_;
    // Every programme's line folded as Normalize folds, in the order of
    // entries_, each ended by a line feed; starts_ holds where each begins,
    // and the end.
    QByteArray text_;
    QList<qsizetype> starts_;
    QByteArray folded_;   // while loading: the folded lines in the order read
    // While arranging: the order of the hits, how many are arranged, and the
    // entries so far in that order.
    std::vector<int> order_;
    qsizetype arranged_ = 0;
    bool reserved_ = false;   // room made for the whole week
    QList<TEntry> arranging_;
    // Of "aplp.dat", "times.dat" and each listing file, taken before it was
    // read, so a change during a load in parts is noticed too.
    QList<TStamp> stamps_;
};
