#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>
#include <functional>

// An XMLTV guide turned into the program's listings: per broadcast week, one
// Windows-1251 listing file per channel with its channel index line. The same
// conversion writes a listings server directory (skarvel-publish) and fills
// the week store directly (TXmltvImport), so both give the same files.
class TXmltvGuide
{
public:
    struct TOptions
    {
        QTimeZone zone = QTimeZone::systemTimeZone();
        int dayStartHour = 6;
    };

    struct TProgramme
    {
        QDateTime start;   // in the listings' time zone
        QDate day;         // the broadcast day it belongs to
        QString title;
        QString desc;
    };

    struct TChannel
    {
        QString id;
        QString name;
        QString fileName;
        QList<TProgramme> programmes;
    };

    // One channel of one week, as the week directory holds it.
    struct TWeekChannel
    {
        QByteArray indexLine;   // display name ":" file name, Windows-1251
        QString fileName;
        QList<QByteArray> listing;   // the listing file's lines, each written with CR LF
    };

    // Called now and then while reading with the bytes read so far and the
    // total; returning false stops the reading.
    using TProgress = std::function<bool(qint64 done, qint64 total)>;

    explicit TXmltvGuide(const TOptions &options) : options_(options) {}

    // The file's bytes; a gzip-compressed guide (.xml.gz) is unpacked. False
    // with a message naming the file when it cannot be read.
    static bool ReadFile(const QString &path, QByteArray *xml, QString *error);

    // False with "line:column: reason" when the file is not a readable XMLTV
    // file, or with Cancelled() set when the progress callback stopped it.
    bool Read(const QByteArray &xml, QString *error, const TProgress &progress = {});
    bool Cancelled() const { return cancelled_; }

    // Writes the server directory; false with the reason when a file cannot be written.
    bool Write(const QString &outDir, QString *error);

    // The Mondays of the weeks with programmes, oldest first.
    QList<QDate> Mondays() const { return weeks_.keys(); }
    // The channels with programmes in the week of that Monday, in guide order.
    QList<TWeekChannel> WeekChannels(const QDate &monday);
    // "dd.mm.yyyy" of a Monday.
    static QString WeekLabel(const QDate &monday);

    int WeekCount() const { return int(weeks_.size()); }
    int ChannelCount() const { return int(channels_.size()); }
    int ProgrammeCount() const { return programmeCount_; }
    // Characters Windows-1251 cannot hold, written as a near letter or "?".
    int ReplacedCharacters() const { return replaced_; }
    QString ReplacedSample() const { return replacedSample_; }

    // An IANA name ("Europe/Moscow", "UTC") or an offset ("+03:00", "-0500");
    // invalid when it is neither.
    static QTimeZone ZoneFrom(const QString &text);
    // "YYYYMMDDhhmm[ss] [+hhmm|-hhmm|UTC|Z]"; no zone means UTC.
    static QDateTime ParseXmltvTime(const QString &text);
    // A safe, stable ASCII file name from a channel id.
    static QString FileNameFor(const QString &id);
    // Windows-1251 bytes of the text; characters outside the code page become
    // a near equivalent or "?", and are counted.
    QByteArray ToCp1251(const QString &text);

private:
    QDate BroadcastDate(const QDateTime &start) const;
    // The channel's name as written: never blank, so never a separator line.
    QByteArray NameBytes(const TChannel &channel);
    QList<QByteArray> ListingFor(const TChannel &channel, const QDate &monday);

    TOptions options_;
    QList<TChannel> channels_;
    QMap<QDate, bool> weeks_;   // Mondays of the weeks with programmes
    int programmeCount_ = 0;
    int replaced_ = 0;
    QString replacedSample_;
    bool cancelled_ = false;
};
