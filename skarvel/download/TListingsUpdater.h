#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The file work of the update check and the channel download. Names that arrive from
// the listings server are checked here before they become paths.
class TListingsUpdater
{
public:
    static constexpr const char *OffersFile = "files.dat";
    static constexpr const char *PassingWeekFile = "ttt.txt";
    static constexpr const char *ErrorLogFile = "error.dat";

    // Address of the listings directory when the settings hold none: the
    // local demo server.
    static QString DefaultListingsUrl();
    // The address with a final "/" added when it lacks one; empty with an error
    // when it is not an http:// address with a host.
    static QString NormalizeBaseUrl(const QString &text, QString *error);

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
    // An entry of the server's channel list that is not offered, with the reason.
    struct TRefusal
    {
        QByteArray entry;  // name + ":" + file name as the server sent them
        QString reason;
    };
    // Lists the channels of a server channel list against the index of the
    // last week directory and writes "files.dat". An entry whose file name
    // would leave the week directory or take the name of a file of the program
    // is left out and returned in refused; the others are offered.
    static Result ListChannels(const QByteArray &body, ListingMode mode, const QString &lastWeekDir,
                               QList<TOffer> *offers, QList<TRefusal> *refused, QString *error);

    // Line i of "files.dat", split at its first ":".
    static Result ReadOffer(int index, QByteArray *line, QString *fileName, QString *error);

    // The week directory of the download; created with an emptied index for a
    // new week, the last week's directory with its index kept otherwise (made
    // again when it has gone from the disk).
    static Result PrepareWeekDirectory(bool newWeek, const QString &label, QString *weekDir, QString *error);

    // Stores a received listing byte for byte and appends its line to the index.
    static bool StoreChannel(const QString &weekDir, const QString &fileName, const QByteArray &body,
                             const QByteArray &offerLine, QString *error);

    static bool RegisterWeek(const QString &label, QString *error);
    static bool RemoveOffers(QString *error);

    // Appends one entry (separator, header text, body) to "error.dat".
    static bool LogTransferError(const QByteArray &header, const QByteArray &body, QString *error);
};
