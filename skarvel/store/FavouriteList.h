#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A favourite: a few words that mark every matching programme of each week
// that arrives, optionally on some channels only.
struct TFavourite
{
    QString phrase;
    QStringList channels;   // display names; empty for every channel

    bool operator==(const TFavourite &o) const { return phrase == o.phrase && channels == o.channels; }
    // Limited to channels: the channel is one of them, letter case ignored.
    bool CoversChannel(const QString &channelName) const;
};

// The user's favourites in "favourites.dat" of the program directory, one a
// line: the phrase, then "|" and a channel name for each channel it is limited
// to. Windows-1251, CR LF, like the other files of the store.
namespace FavouriteList {

inline const char *FileName = "favourites.dat";

// A missing file is an empty list; an unreadable one fails with the error.
bool Read(QList<TFavourite> *favourites, QString *error);
bool Write(const QList<TFavourite> &favourites, QString *error);

// The phrase as it is kept: blanks run together, "|" (the field separator)
// read as a blank. Empty when nothing is left to look for.
QString CleanPhrase(const QString &phrase);
// Channel names typed as a comma-separated list, each trimmed, empty ones dropped.
QStringList SplitChannels(const QString &text);

// Adds the favourite unless the same phrase (letter case ignored) with the same
// channels is there already; false when it was there.
bool Add(QList<TFavourite> *favourites, const TFavourite &favourite);

} // namespace FavouriteList

// What favourites have marked in one week, kept in "favmarks.dat" of the week
// directory: a programme the user unmarks by hand is not marked again by the
// favourite that marked it. A line per mark: the day code, "|", the phrase,
// "|", the entry as the addition forms it without end time (its line breaks
// as tabs).
class TFavouriteMarks
{
public:
    static inline const char *FileName = "favmarks.dat";

    // A missing file is an empty record.
    bool Load(const QString &weekDir, QString *error);
    bool Save(QString *error) const;

    bool Contains(int day, const QString &phrase, const QString &entry) const;
    void Add(int day, const QString &phrase, const QString &entry);

private:
    struct TMark
    {
        int day;
        QString phrase;
        QString entry;
    };
    QString weekDir_;
    QList<TMark> marks_;
};
