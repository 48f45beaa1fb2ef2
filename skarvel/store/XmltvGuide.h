#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimeZone>
#include <functional>

class QIODevice;

// An XMLTV guide turned into the program's listings: per broadcast week, one
// Windows-1251 listing file per channel with its channel index line. The same
// conversion writes a listings server directory (skarvel-publish) and fills
// the week store directly (TXmltvImport), so both give the same files.
//
// The guide is read as a stream: only the programmes' finished lines are
// kept, already in Windows-1251, so memory follows the listings written, not
// the size of the XML.
class TXmltvGuide
{
public:
    // What a guide may unpack to: three times the largest guides published
    // (about 300 MB), and all the import holds of it stays well below that.
    static constexpr qint64 MaxGuideBytes = qint64(1) << 30;

    struct TOptions
    {
        QTimeZone zone = QTimeZone::systemTimeZone();
        int dayStartHour = 6;
        // Bytes of XML read at most, after unpacking; a guide past it is refused.
        qint64 maxGuideBytes = MaxGuideBytes;
    };

    // One channel of one week, as the week directory holds it.
    struct TWeekChannel
    {
        QByteArray indexLine;   // display name ":" file name, Windows-1251
        QString fileName;
        int channel = -1;       // for ListingOf
        // The name the channel's file had before names told ids apart by
        // more than their readable form.
        QString earlierFileName;
    };

    // Called now and then while reading with the file's bytes read so far and
    // its size; returning false stops the reading.
    using TProgress = std::function<bool(qint64 done, qint64 total)>;

    explicit TXmltvGuide(const TOptions &options);

    // Reads the guide file, a gzip-compressed one (.xml.gz) unpacked on the
    // way. Only a regular file is read. False with a message naming the file
    // (and "line:column: reason" for a broken guide), or with Cancelled() set
    // when the progress callback stopped it.
    bool ReadFile(const QString &path, QString *error, const TProgress &progress = {});
    // The same from bytes in memory; the message is "line:column: reason".
    bool Read(const QByteArray &xml, QString *error, const TProgress &progress = {});
    bool Cancelled() const { return cancelled_; }

    // Writes the server directory; false with the reason when a file cannot be written.
    bool Write(const QString &outDir, QString *error);

    // The Mondays of the weeks with programmes, oldest first.
    QList<QDate> Mondays() const { return weeks_.keys(); }
    // The channels with programmes in the week of that Monday, in guide order.
    QList<TWeekChannel> WeekChannels(const QDate &monday);
    // The channel's listing file for that week, every line ended with CR LF.
    QByteArray ListingOf(const TWeekChannel &channel, const QDate &monday);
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
    static QDateTime ParseXmltvTime(QStringView text);
    // A safe ASCII file name from a channel id, the same for the same id in
    // every guide, and different for different ids even where letter case
    // is all that differs: an id that is a plain lower-case name keeps it,
    // any other gets a readable form of it and a digest of the exact id.
    static QString FileNameFor(const QString &id);
    // Windows-1251 bytes of the text; characters outside the code page become
    // a near equivalent or "?", and are counted.
    QByteArray ToCp1251(QStringView text);

private:
    // A programme as the listing writes it: its line "HH:mm title" and its
    // description line (empty for none), each ended by "\n", which neither
    // can hold, kept in the guide's text.
    struct TProgramme
    {
        qint64 start;   // seconds since 1970 UTC: the order within the channel
        qint32 day;     // the broadcast day, as a Julian day
        quint32 at;     // where its lines start in the text
    };

    struct TChannel
    {
        QString id;
        QString name;
        QString fileName;
        QList<TProgramme> programmes;
    };

    // The programmes' lines, one after the other in blocks that never move
    // or grow: the text takes what it needs and no more while the guide is
    // read. Smaller than the XML it comes from, so positions fit 32 bits
    // within the guide's bound.
    class TText
    {
    public:
        quint32 Append(QByteArrayView bytes);
        // The bytes from the position up to the next "\n"; scratch holds
        // them when they cross a block.
        QByteArrayView LineAt(quint32 at, QByteArray *scratch) const;
        qint64 Size() const { return size_; }

    private:
        static constexpr qsizetype BlockSize = 1 << 20;
        QList<QByteArray> blocks_;
        qint64 size_ = 0;
    };

    bool Parse(QIODevice *device, QString *error);
    bool ReadProgramme(class QXmlStreamReader &reader, QString *why);
    void FinishChannels();
    int ChannelIndexOf(QStringView id);
    // The offset from UTC of the listings' zone at that moment, seconds.
    int OffsetAt(qint64 utcSeconds);
    static QString ReadableName(const QString &fileName);
    // The channel's name as written: never blank, so never a separator line.
    QByteArray NameBytes(const TChannel &channel);

    TOptions options_;
    QList<TChannel> channels_;
    TText text_;
    QHash<QString, int> byId_;
    int lastChannel_ = -1;
    QMap<QDate, bool> weeks_;   // Mondays of the weeks with programmes
    int programmeCount_ = 0;
    int replaced_ = 0;
    QString replacedSample_;
    bool cancelled_ = false;
    // The zone's offset holds from offsetFrom_ up to offsetUntil_ (UTC seconds).
    qint64 offsetFrom_ = 1;
    qint64 offsetUntil_ = 0;
    int offset_ = 0;
};
