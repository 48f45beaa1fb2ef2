#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>

// Turns an XMLTV file into the directory a listings server offers: the week
// list "datas.dat", and per week "ddmmyyyy/" with "data.dat", "files.dat" and
// one Windows-1251 listing file per channel.
class TXmltvPublisher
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

    explicit TXmltvPublisher(const TOptions &options) : options_(options) {}

    // False with "line:column: reason" when the file is not a readable XMLTV file.
    bool Read(const QByteArray &xml, QString *error);
    // Writes the server directory; false with the reason when a file cannot be written.
    bool Write(const QString &outDir, QString *error);

    int WeekCount() const { return int(weeks_.size()); }
    int ChannelCount() const { return int(channels_.size()); }
    int ProgrammeCount() const { return programmeCount_; }
    // Characters Windows-1251 cannot hold, written as a near letter or "?".
    int ReplacedCharacters() const { return replaced_; }
    QString ReplacedSample() const { return replacedSample_; }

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
    QByteArray ListingFor(const TChannel &channel, const QDate &monday);

    TOptions options_;
    QList<TChannel> channels_;
    QMap<QDate, bool> weeks_;   // Mondays of the weeks with programmes
    int programmeCount_ = 0;
    int replaced_ = 0;
    QString replacedSample_;
};
