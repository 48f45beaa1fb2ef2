#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TSettingsStore;

// The file work of the update check and the channel download. Names that arrive from
// the listings server are checked here before they become paths.
class TListingsUpdater
{
public:
    static constexpr const char *OffersFile = "files.dat";
    static constexpr const char *PassingWeekFile = "ttt.txt";
    static constexpr const char *ErrorLogFile = "error.dat";

    enum class Result { Ok, Refused, FileError };

    // The body's lines, ended by CR LF, LF or CR.
    static QList<QByteArray> SplitBodyLines(const QByteArray &body);
    // The week list goes through "ttt.txt": written, read back and deleted.
    static bool PassWeekList(const QByteArray &body, QStringList *labels, QString *error);

    // False with the reason when the label would lead outside the program directory.
    static bool CheckWeekLabel(const QString &label, QString *why);
    // The server's date of a week ("data.dat"): its first line without the line end.
    static QString ServerDateOf(const QByteArray &body);
    // A week label from the server must name a week directory of its own: an
    // empty or blank label would make the program directory the week directory.
    static bool CheckServerDate(const QString &label, QString *why);
    // A name as it goes into a request path: its Windows-1251 bytes, every byte
    // outside unreserved ASCII percent-encoded ("#", "?", "%" and blanks included).
    static QString RequestPathOf(const QByteArray &name);
    // The server week path ("05012004/") the same way.
    static QString RequestPathOfWeek(const QString &serverWeekPath);

    struct TChannelPair
    {
        QByteArray name;
        QByteArray file;
    };
    // The (display name, file name) pairs of a server channel list, in order.
    static QList<TChannelPair> ParseChannelList(const QByteArray &body);

    enum class ListingMode { NewWeek, SameWeek };
    struct TOffer
    {
        QString name;
        bool marked = false;
    };
    // An entry of the server's channel list that is left out, with the reason.
    struct TRefusal
    {
        QByteArray entry;  // name + ":" + file name as the server sent them
        QString reason;
    };
    // The channel list without the entries whose file name would leave the
    // week directory or take the name of a file of the program; each entry
    // left out is added to refused. The others keep their order.
    static QByteArray WithoutRefusedEntries(const QByteArray &body, QList<TRefusal> *refused);
    // Lists the channels of a server channel list against the index of the
    // last week directory and writes "files.dat". Refused (nothing written)
    // when a file name would leave the week directory.
    static Result ListChannels(const QByteArray &body, ListingMode mode, const QString &lastWeekDir,
                               QList<TOffer> *offers, QString *error);

    // The lines of "files.dat", read once for a pass over many channels.
    static bool ReadOffers(QList<QByteArray> *offers, QString *error);
    // Line i of those lines, split at its first ":".
    static Result ReadOffer(const QList<QByteArray> &offers, int index, QByteArray *line, QString *fileName,
                            QString *error);

    // The week directory of the download; created with an emptied index for a
    // new week, the last week's directory with its index kept otherwise (made
    // again when it has gone from the disk).
    static Result PrepareWeekDirectory(bool newWeek, const QString &label, QString *weekDir, QString *error);

    // Stores a received listing byte for byte, replaced whole but not yet on
    // disk for good: it counts once CommitListings has named it in the index.
    static bool StoreListing(const QString &weekDir, const QString &fileName, const QByteArray &body,
                             QString *error);
    // Puts the listings stored so far on disk, then appends their lines to the
    // week's index and puts that on disk too: the index never names a file
    // that a crash could leave empty. Files a crash leaves unnamed are removed
    // by the next download (RemoveOrphanListings).
    static bool CommitListings(const QString &weekDir, const QList<QByteArray> &indexLines, QString *error);

    // Puts the label into "dats.dat" at its place in date order unless a line
    // already holds it (WeekStore::InsertWeek); added tells which.
    static bool RegisterWeek(const QString &label, bool *added, QString *error);
    // After a complete pass over a new week: registers it, clears "new", then
    // makes it "lastdate". Any crash on the way leaves a state the
    // next check and download finish.
    static bool FinishNewWeek(TSettingsStore &settings, const QString &label, bool *added, QString *error);
    // Registers "lastdate" when its week directory is there but "dats.dat"
    // does not list it (left by a crash of an older version).
    static bool RepairWeekList(const QString &lastDate, bool *added, QString *error);
    // Deletes the listing files of this week's offers ("files.dat") that the
    // week's index does not name, written by a download killed before its
    // index lines, and the temporary files of a write killed before its
    // rename. No other file is touched.
    static bool RemoveOrphanListings(const QString &weekDir, QString *error);
    static bool RemoveOffers(QString *error);

    // Appends one entry (separator, header text, body) to "error.dat".
    static bool LogTransferError(const QByteArray &header, const QByteArray &body, QString *error);
};
