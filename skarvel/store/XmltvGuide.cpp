/*
 * Turns an XMLTV guide, plain or gzip, into per-week Windows-1251 listing files. TGuideSource
 * feeds the bytes to a streaming XML reader. Parse and ReadProgramme resolve each programme's
 * channel, turn its start into UTC seconds and a broadcast day, and append its finished lines to
 * the shared TText. FinishChannels must run once after parsing: it drops empty channels, assigns
 * unique file names and sorts programmes. Only after that may WeekChannels, ListingOf and Write,
 * which rely on the sorted programmes and file names, be called.
 */
#include "skarvel/store/XmltvGuide.h"

#include "common/Messages.h"
#include "common/TextFile.h"
#include "common/WeekNaming.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QBuffer>
#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <limits>
#include <cctype>
#include <cstring>
#include <zlib.h>

namespace {

// Windows-1251 byte of every UTF-16 unit, looked up directly: conversion
// runs once per character of the guide. 0 marks a character the code page
// lacks (U+0000 itself is byte 0, and never in XML).
struct TCp1251Table
{
    // Indexed by the UTF-16 unit itself, so any QChar can be looked up without a range check.
    std::array<uchar, 65536> byteOf{};

    // Each of the 256 bytes is decoded once; bytes the decoder maps to no single character, or to
    // the replacement character, leave their slot at 0.
    TCp1251Table()
    {
        QStringDecoder decoder("windows-1251");
        for (int b = 0; b < 256; ++b) {
            const QString s = decoder(QByteArray(1, char(b)));
            if (s.size() == 1 && s.at(0) != QChar::ReplacementCharacter)
                byteOf[s.at(0).unicode()] = uchar(b);
        }
    }
    // Byte 0 doubles as "absent", so U+0000 is the one character whose 0 means present.
    bool Has(char16_t c) const { return c == 0 || byteOf[c] != 0; }
};

// A function-local static, so the table is built on first use only and shared by every guide.
const TCp1251Table &cp1251Table()
{
    static const TCp1251Table table;
    return table;
}

constexpr qint64 SecondsPerDay = 86400;
// Julian day number of 1970-01-01; subtracting it turns a QDate's Julian day into days since the
// Unix epoch.
constexpr qint64 UnixEpochJulianDay = 2440588;

// Rounds toward negative infinity rather than zero: floorDiv(-1, 86400) is -1, where -1 / 86400
// alone would give 0. Moments before 1970 then still fall on the right day.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Digits of an XMLTV time; false unless all are ASCII digits.
bool digitsAt(QStringView text, qsizetype from, int count, int *value)
{
    // The caller must ensure from + count is within the text; it does so by checking sizes first.
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text.at(from + i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + int(c - u'0');
    }
    *value = v;
    return true;
}

struct TXmltvTime
{
    QDate date;
    QTime time;
    int offset = 0;   // seconds east of UTC
};

// "YYYYMMDDhhmm[ss] [+hhmm|-hhmm|UTC|GMT|Z]", blanks around it allowed.
bool parseXmltvTime(QStringView text, TXmltvTime *out)
{
    // The 12-character check guarantees all five fixed fields exist before digitsAt reads them.
    text = text.trimmed();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (text.size() < 12 || !digitsAt(text, 0, 4, &y) || !digitsAt(text, 4, 2, &mo) || !digitsAt(text, 6, 2, &d) ||
        !digitsAt(text, 8, 2, &h) || !digitsAt(text, 10, 2, &mi))
        return false;
    qsizetype at = 12;
    // Seconds are optional: "202401011200 +0300" has a blank at 12, so digitsAt fails, at stays 12
    // and sec stays 0.
    if (text.size() >= 14 && digitsAt(text, 12, 2, &sec))
        at = 14;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    const QStringView zone = text.mid(at);
    int offset = 0;
    // Example: "+0300" gives (3 * 3600 + 0) * 1 = 10800 seconds east; "-0530" gives -19800.
    if (zone.size() == 5 && (zone.at(0) == u'+' || zone.at(0) == u'-')) {
        int hh = 0, mm = 0;
        if (!digitsAt(zone, 1, 2, &hh) || !digitsAt(zone, 3, 2, &mm) || hh > 14 || mm > 59)
            return false;
        offset = (hh * 3600 + mm * 60) * (zone.at(0) == u'-' ? -1 : 1);
    } else if (!zone.isEmpty() && zone != u"UTC" && zone != u"GMT" && zone != u"Z") {
        return false;
    }
    out->date = QDate(y, mo, d);
    out->time = QTime(h, mi, sec);
    out->offset = offset;
    // QDate and QTime reject out-of-range fields such as month 13 or hour 25, so those fail here
    // rather than above.
    return out->date.isValid() && out->time.isValid();
}

// The guide file as the XML reader sees it: the bytes of the file, unpacked
// on the way when it is gzip, never more than the bound; each read reports
// progress on the file, which can stop it. Stopping ends the data, and the
// reason stays here for the message.
class TGuideSource : public QIODevice
{
public:
    // Why the data stopped early. None means the stream either ended normally or is still running.
    enum class TStop { None, Cancelled, TooLarge, Damaged, Unreadable };

    TGuideSource(QIODevice *in, qint64 limit, const TXmltvGuide::TProgress &progress)
        : in_(in), limit_(limit), progress_(progress)
    {
    }
    ~TGuideSource() override
    {
        if (packed_)
            inflateEnd(&z_);
    }

    // Must be called before the XML reader reads; peek leaves the first two bytes in the file so
    // an unpacked guide is read from its start.
    bool Begin()
    {
        // The gzip magic, whatever the name ends in.
        const QByteArray head = in_->peek(2);
        if (head.size() == 2 && uchar(head.at(0)) == 0x1f && uchar(head.at(1)) == 0x8b) {
            // 16 + MAX_WBITS tells zlib to expect a gzip header and trailer rather than a raw zlib
            // stream.
            if (inflateInit2(&z_, 16 + MAX_WBITS) != Z_OK)
                return false;
            packed_ = true;
        }
        return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool Packed() const { return packed_; }
    TStop Stopped() const { return stop_; }
    bool isSequential() const override { return true; }

    // Reads what is left, so a packed guide is checked to its end marker.
    void Drain()
    {
        char sink[64 * 1024];
        // Only the side effects matter: readData records a stop reason if the gzip stream turns
        // out damaged or truncated.
        while (read(sink, sizeof sink) > 0) {
        }
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Once stopped or ended, every further read returns 0, so the XML reader sees the data end
        // there.
        if (stop_ != TStop::None || ended_)
            return 0;
        // Inflated output per call is capped at 1 MiB, which also keeps the uInt conversion in
        // Inflate in range.
        const qint64 n = packed_ ? Inflate(data, qMin<qint64>(maxSize, 1 << 20)) : in_->read(data, maxSize);
        if (n < 0) {
            if (stop_ == TStop::None)
                stop_ = TStop::Unreadable;
            return 0;
        }
        // A plain read of 0 is the end of the file; Inflate returns 0 only after the gzip end
        // marker.
        if (n == 0)
            ended_ = true;
        unpacked_ += n;
        // The bound counts unpacked bytes across all reads, so a small gzip that inflates past it
        // is cut off with TooLarge.
        if (unpacked_ > limit_) {
            stop_ = TStop::TooLarge;
            return 0;
        }
        // Progress is given as the position in the raw file against its size, so it tracks the
        // compressed bytes for a gzip guide.
        if (progress_ && !progress_(in_->pos(), in_->size())) {
            stop_ = TStop::Cancelled;
            return 0;
        }
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Up to maxSize unpacked bytes; 0 after the stream's end marker, -1 when
    // the stream is damaged or cut short.
    qint64 Inflate(char *data, qint64 maxSize)
    {
        // After the end marker, nothing more is read, so any bytes following the first gzip member
        // are ignored.
        if (streamEnd_)
            return 0;
        z_.next_out = reinterpret_cast<Bytef *>(data);
        z_.avail_out = uInt(maxSize);
        // Loops until some output is produced, because readData would take a 0 return as the end
        // of data.
        while (z_.avail_out == uInt(maxSize)) {
            if (z_.avail_in == 0) {
                const qint64 got = in_->read(input_, sizeof input_);
                if (got <= 0) {
                    // Running out of input before the end marker means the gzip was cut short; a
                    // read error is reported as Unreadable instead.
                    stop_ = got < 0 ? TStop::Unreadable : TStop::Damaged;
                    return -1;
                }
                z_.next_in = reinterpret_cast<Bytef *>(input_);
                z_.avail_in = uInt(got);
            }
            const int rc = inflate(&z_, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                streamEnd_ = true;
                break;
            }
            // Z_BUF_ERROR is normal only when all input is used up and more is needed; with input
            // still pending it means no progress is possible.
            if ((rc != Z_OK && rc != Z_BUF_ERROR) || (rc == Z_BUF_ERROR && z_.avail_in != 0)) {
                stop_ = TStop::Damaged;
                return -1;
            }
        }
        return maxSize - z_.avail_out;
    }

    QIODevice *in_;
    qint64 limit_;
    TXmltvGuide::TProgress progress_;
    bool packed_ = false;
    bool streamEnd_ = false;
    bool ended_ = false;
    z_stream z_{};
    char input_[64 * 1024];
    qint64 unpacked_ = 0;
    TStop stop_ = TStop::None;
};

// Letters that have no decomposition into a Windows-1251 letter.
QString nearEquivalent(char16_t c)
{
    // Checked before NFKD decomposition, because these characters do not decompose into anything
    // the code page holds.
    switch (c) {
    case u'ł': return QStringLiteral("l");
    case u'Ł': return QStringLiteral("L");
    case u'ø': return QStringLiteral("o");
    case u'Ø': return QStringLiteral("O");
    case u'ß': return QStringLiteral("ss");
    case u'æ': return QStringLiteral("ae");
    case u'Æ': return QStringLiteral("AE");
    case u'œ': return QStringLiteral("oe");
    case u'Œ': return QStringLiteral("OE");
    case u'đ': case u'ð': return QStringLiteral("d");
    case u'Đ': case u'Ð': return QStringLiteral("D");
    case u'ı': return QStringLiteral("i");
    case u'þ': return QStringLiteral("th");
    case u'Þ': return QStringLiteral("Th");
    case u'−': case u'‐': case u'‑': case u'‒': return QStringLiteral("-");
    case u'′': return QStringLiteral("'");
    case u'″': return QStringLiteral("\"");
    case u'→': return QStringLiteral("->");
    case u'←': return QStringLiteral("<-");
    default: return QString();
    }
}

// Two blanks in front of a leading digit keep a line that is no programme
// from ever looking like one ("7.30 ..." in a description).
QByteArray notATime(const QByteArray &line)
{
    // A listing line that starts with a digit gets two leading blanks; empty lines are left
    // unchanged.
    return !line.isEmpty() && std::isdigit(uchar(line.at(0))) ? QByteArray("  ") + line : line;
}

QString oneLine(const QString &text)
{
    // Collapses runs of whitespace, line breaks included, into single spaces and trims the ends,
    // so a text can never span two listing lines.
    return text.simplified();
}

// Cyrillic letters of channel ids, spelled in Latin for file names.
QString transliterate(QChar c)
{
    // Indexed by the lower-case letter minus U+0430, covering U+0430 to U+044F in order; U+0451 is
    // handled separately below.
    static const char *const lower[] = {"a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
                                        "r", "s", "t", "u", "f", "h", "ts", "ch", "sh", "sch", "", "y", "", "e", "yu", "ya"};
    const char16_t u = c.toLower().unicode();
    if (u >= 0x430 && u <= 0x44f)
        return QLatin1String(lower[u - 0x430]);
    if (u == 0x451)
        return QStringLiteral("e");
    return QString();
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return TextFile::WriteWhole(path, bytes, error);
}

} // namespace


// Programme positions in TText are quint32, so the bound on kept text may not exceed what 32 bits
// can address.
TXmltvGuide::TXmltvGuide(const TOptions &options) : options_(options)
{
    // Positions in the text are 32 bits.
    options_.maxGuideBytes = qMin<qint64>(options_.maxGuideBytes, std::numeric_limits<quint32>::max());
}

bool TXmltvGuide::ReadFile(const QString &path, QString *error, const TProgress &progress)
{
    QFile file;
    // Refuses anything other than a regular file, with the same bound checked on the file's own
    // size.
    if (!TextFile::OpenRegularFile(path, options_.maxGuideBytes, &file, error))
        return false;
    TGuideSource source(&file, options_.maxGuideBytes, progress);
    if (!source.Begin()) {
        *error = Messages::Say("cannot read %1", "не удается прочитать %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // An initial progress call of (0, size) gives the caller a chance to cancel before any parsing
    // starts.
    if (progress && !progress(0, file.size())) {
        cancelled_ = true;
        *error = QStringLiteral("cancelled");
        return false;
    }
    QString why;
    bool ok = Parse(&source, &why);
    // A successful parse may stop before the gzip trailer, so draining is the only way a truncated
    // archive is caught.
    if (ok && source.Packed())
        source.Drain();
    const QString name = QDir::toNativeSeparators(path);
    // A stop reason overrides the parse result: when data was cut off, the XML error it caused is
    // not the message shown.
    switch (source.Stopped()) {
    case TGuideSource::TStop::None:
        if (!ok)
            *error = QStringLiteral("%1:%2").arg(name, why);
        return ok;
    case TGuideSource::TStop::Cancelled:
        cancelled_ = true;
        *error = QStringLiteral("cancelled");
        break;
    case TGuideSource::TStop::TooLarge:
        *error = Messages::Say("%1 is larger than %2 MB of XML, more than a TV guide can be",
                               "%1 больше %2 МБ XML, больше, чем бывает телегид")
                     .arg(name)
                     .arg(options_.maxGuideBytes / (1024 * 1024));
        break;
    case TGuideSource::TStop::Damaged:
        *error = Messages::Say("%1 is a damaged gzip file", "%1 - поврежденный файл gzip").arg(name);
        break;
    case TGuideSource::TStop::Unreadable:
        *error = Messages::Say("cannot read %1: %2", "не удается прочитать %1: %2").arg(name, file.errorString());
        break;
    }
    return false;
}

bool TXmltvGuide::Read(const QByteArray &xml, QString *error, const TProgress &progress)
{
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    TGuideSource source(&buffer, options_.maxGuideBytes, progress);
    if (!source.Begin()) {
        *error = QStringLiteral("cannot read the guide");
        return false;
    }
    if (progress && !progress(0, xml.size())) {
        cancelled_ = true;
        *error = QStringLiteral("cancelled");
        return false;
    }
    const bool ok = Parse(&source, error);
    // Unlike ReadFile, there is no drain here, and every stop except cancellation gets one generic
    // message.
    if (source.Stopped() == TGuideSource::TStop::Cancelled) {
        cancelled_ = true;
        *error = QStringLiteral("cancelled");
        return false;
    }
    if (source.Stopped() != TGuideSource::TStop::None) {
        *error = QStringLiteral("the guide is damaged or too large");
        return false;
    }
    return ok;
}

QByteArray TXmltvGuide::ToCp1251(QStringView text)
{
    const TCp1251Table &table = cp1251Table();
    QByteArray out;
    out.reserve(text.size());
    // Usually one output byte per UTF-16 unit, which is why the buffer is reserved at the text's
    // length.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (table.Has(c.unicode())) {
            out += char(table.byteOf[c.unicode()]);
            continue;
        }
        // Counts once per missing character, with a surrogate pair counted as one.
        ++replaced_;
        QString original(c);
        // A surrogate pair is kept together as one sample entry and becomes a single "?" below,
        // not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            original += text.at(++i);
        // The sample keeps at most 20 distinct characters, for the caller's report.
        if (replacedSample_.size() < 20 && !replacedSample_.contains(original))
            replacedSample_ += original;

        QString near = nearEquivalent(c.unicode());
        // NFKD splits an accented letter into its base letter and non-spacing marks; the marks are
        // dropped and base letters the code page holds are kept.
        if (near.isEmpty() && original.size() == 1) {
            for (QChar part : original.normalized(QString::NormalizationForm_KD))
                if (part.category() != QChar::Mark_NonSpacing && table.Has(part.unicode()))
                    near += part;
        }
        if (near.isEmpty())
            near = QStringLiteral("?");
        // A near form may still contain characters outside the code page, and each of those
        // becomes "?".
        for (QChar n : near)
            out += table.Has(n.unicode()) ? char(table.byteOf[n.unicode()]) : '?';
    }
    return out;
}

QTimeZone TXmltvGuide::ZoneFrom(const QString &text)
{
    // Accepts "+03:00" and "+0300" forms: "-05:00" gives (5 * 3600 + 0) * -1 = -18000 seconds.
    static const QRegularExpression offset(QStringLiteral("^([+-])(\\d{2}):?(\\d{2})$"));
    const QRegularExpressionMatch m = offset.match(text);
    if (m.hasMatch()) {
        const int seconds = (m.captured(2).toInt() * 3600 + m.captured(3).toInt() * 60) *
                            (m.captured(1) == QLatin1String("-") ? -1 : 1);
        return QTimeZone(seconds);
    }
    // Anything else is tried as an IANA id; an unknown id gives an invalid zone.
    return QTimeZone(text.toUtf8());
}

QDateTime TXmltvGuide::ParseXmltvTime(QStringView text)
{
    TXmltvTime t;
    if (!parseXmltvTime(text, &t))
        return QDateTime();
    // The result keeps the guide's own offset rather than being converted to UTC or local time.
    return QDateTime(t.date, t.time, Qt::OffsetFromUTC, t.offset);
}

QString TXmltvGuide::FileNameFor(const QString &id)
{
    QString base;
    // Letters are lowered before the test, so "ABC" and "abc" produce the same readable base.
    for (QChar c : id) {
        const QChar l = c.toLower();
        if ((l >= QLatin1Char('a') && l <= QLatin1Char('z')) || (l >= QLatin1Char('0') && l <= QLatin1Char('9')) ||
            l == QLatin1Char('-') || l == QLatin1Char('.'))
            base += l;
        else if (const QString t = transliterate(c); !t.isEmpty())
            base += t;
        else if (!base.endsWith(QLatin1Char('_')))
            base += QLatin1Char('_');
    }
    // No leading dots (hidden files, "..") and no dots at the end before ".txt".
    while (base.startsWith(QLatin1Char('.')) || base.startsWith(QLatin1Char('_')))
        base.remove(0, 1);
    while (base.endsWith(QLatin1Char('.')) || base.endsWith(QLatin1Char('_')))
        base.chop(1);
    // Only an id made of the name's own characters is its own name ("_" is
    // not one of them); every other id, whose name alone could be another
    // id's, is told apart by a digest. Names never differ by case alone.
    if (base == id && base.size() <= 60 && !id.contains(QLatin1Char('_')))
        return base + QStringLiteral(".txt");
    base = base.left(60);
    if (base.isEmpty())
        base = QStringLiteral("channel");
    // The first 16 hex digits of SHA-256 over the exact id give names like "bbc_one_<16 hex>.txt",
    // which ReadableName strips back off.
    const QByteArray digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return base + QLatin1Char('_') + QLatin1String(digest) + QStringLiteral(".txt");
}

int TXmltvGuide::ChannelIndexOf(QStringView id)
{
    // Guides list a channel's programmes together: most lookups are the last one.
    if (lastChannel_ >= 0 && channels_.at(lastChannel_).id == id)
        return lastChannel_;
    const QString key = id.toString();
    auto it = byId_.constFind(key);
    // An unseen id creates a channel whose name is the id itself, until a display-name replaces
    // it. Programmes may therefore come before their <channel>.
    if (it == byId_.constEnd()) {
        it = byId_.insert(key, int(channels_.size()));
        channels_.append({key, key, QString(), {}});
    }
    lastChannel_ = *it;
    return lastChannel_;
}

int TXmltvGuide::OffsetAt(qint64 utcSeconds)
{
    // The initial range from 1 up to 0 is empty, so the first call always misses and fills the
    // cache.
    if (utcSeconds >= offsetFrom_ && utcSeconds < offsetUntil_)
        return offset_;
    // A zone's offset changes only at its transitions: one lookup serves
    // every programme up to the next one.
    const QTimeZone &zone = options_.zone;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC);
    offset_ = zone.offsetFromUtc(at);
    offsetFrom_ = utcSeconds;
    offsetUntil_ = utcSeconds + 1;
    // A fixed-offset zone never changes, so one lookup covers all time.
    if (!zone.hasTransitions()) {
        offsetFrom_ = std::numeric_limits<qint64>::min();
        offsetUntil_ = std::numeric_limits<qint64>::max();
        return offset_;
    }
    // Looking one second ahead makes a transition at exactly utcSeconds count as the start of this
    // range.
    const QTimeZone::OffsetData before = zone.previousTransition(at.addSecs(1));
    const QTimeZone::OffsetData after = zone.nextTransition(at);
    offsetFrom_ = before.atUtc.isValid() ? before.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    offsetUntil_ = after.atUtc.isValid() ? after.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    // If the zone's answers do not bracket the moment, the cache covers just this second, so a
    // later call looks up again.
    if (offsetFrom_ > utcSeconds || offsetUntil_ <= utcSeconds) {
        offsetFrom_ = utcSeconds;
        offsetUntil_ = utcSeconds + 1;
    }
    return offset_;
}

bool TXmltvGuide::Parse(QIODevice *device, QString *error)
{
    QXmlStreamReader reader(device);
    auto fail = [&](const QString &why) {
        *error = QStringLiteral("%1:%2: %3").arg(reader.lineNumber()).arg(reader.columnNumber()).arg(why);
        return false;
    };

    // The first start element must be <tv>; anything before it that is not an element is skipped
    // by the reader.
    if (!reader.readNextStartElement())
        return fail(reader.hasError() ? reader.errorString() : QStringLiteral("empty document"));
    if (reader.name() != QLatin1String("tv"))
        return fail(QStringLiteral("the root element is <%1>, not <tv>").arg(reader.name()));

    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("channel")) {
            const QString id = reader.attributes().value(QLatin1String("id")).toString();
            if (id.isEmpty())
                return fail(QStringLiteral("<channel> without an id"));
            const int channel = ChannelIndexOf(id);
            bool named = false;
            while (reader.readNextStartElement()) {
                // The first non-blank display-name wins; later ones, and blank ones, are skipped.
                if (reader.name() == QLatin1String("display-name") && !named) {
                    const QString name = oneLine(reader.readElementText());
                    if (!name.isEmpty()) {
                        channels_[channel].name = name;
                        named = true;
                    }
                } else {
                    reader.skipCurrentElement();
                }
            }
        } else if (reader.name() == QLatin1String("programme")) {
            QString why;
            if (!ReadProgramme(reader, &why))
                return fail(why.isEmpty() ? reader.errorString() : why);
        } else {
            reader.skipCurrentElement();
        }
    }
    if (reader.hasError())
        return fail(reader.errorString());
    // A well-formed guide with no programmes is still refused, so an empty import is never
    // written.
    if (programmeCount_ == 0)
        return fail(QStringLiteral("no <programme> in the file"));
    // Only reached on success; a failed parse leaves the channels unsorted and unnamed.
    FinishChannels();
    return true;
}

bool TXmltvGuide::ReadProgramme(QXmlStreamReader &reader, QString *why)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    const QStringView id = attributes.value(QLatin1String("channel"));
    if (id.isEmpty()) {
        *why = QStringLiteral("<programme> without a channel");
        return false;
    }
    const QStringView startText = attributes.value(QLatin1String("start"));
    TXmltvTime start;
    if (!parseXmltvTime(startText, &start)) {
        *why = QStringLiteral("<programme> with an unreadable start time \"%1\"").arg(startText);
        return false;
    }
    // Example: "20240101120000 +0300" is day 19723 since 1970, so 19723 * 86400 + 43200 - 10800
    // gives 12:00 local as 09:00 UTC.
    const qint64 utc = (start.date.toJulianDay() - UnixEpochJulianDay) * SecondsPerDay +
                       start.time.msecsSinceStartOfDay() / 1000 - start.offset;
    const int channelIndex = ChannelIndexOf(id);

    QString title;
    QString desc;
    // Only the first title and the first desc are kept; repeats, such as other languages, are
    // skipped.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("title") && title.isEmpty())
            title = oneLine(reader.readElementText());
        else if (reader.name() == QLatin1String("desc") && desc.isEmpty())
            desc = oneLine(reader.readElementText());
        else
            reader.skipCurrentElement();
    }
    if (reader.hasError())
        return false;

    // Shown in the listings' zone; the broadcast day runs from its morning
    // hour to the same hour of the next day.
    const qint64 local = utc + OffsetAt(utc);
    const qint64 dayStartShift = qint64(options_.dayStartHour) * 3600;
    const qint64 broadcastUtc = utc - dayStartShift;
    const qint64 day = floorDiv(broadcastUtc + OffsetAt(broadcastUtc), SecondsPerDay) + UnixEpochJulianDay;
    // The time of day comes from the unshifted local time, wrapped into 0 to 86399 even before
    // 1970.
    const qint64 secondOfDay = local - floorDiv(local, SecondsPerDay) * SecondsPerDay;

    const int hh = int(secondOfDay / 3600);
    const int mm = int(secondOfDay % 3600 / 60);
    // Always writes two-digit "HH:mm" followed by a space, since secondOfDay is below 86400.
    const char time[] = {char('0' + hh / 10), char('0' + hh % 10), ':', char('0' + mm / 10), char('0' + mm % 10), ' '};
    QByteArray lines(time, sizeof time);
    lines += title.isEmpty() ? QByteArray("-") : ToCp1251(title);
    lines += '\n';
    // A description must never read as a separator or a programme line.
    const QByteArray descBytes = ToCp1251(desc);
    if (!descBytes.trimmed().isEmpty())
        lines += notATime(descBytes);
    lines += '\n';
    // Entities a guide declares can make text longer than the XML it stands
    // in; what is kept stays within the guide's bound all the same.
    if (text_.Size() + lines.size() > options_.maxGuideBytes) {
        *why = Messages::Say("the programmes' texts come to more than %1 MB",
                             "тексты передач занимают больше %1 МБ")
                   .arg(options_.maxGuideBytes / (1024 * 1024));
        return false;
    }
    TChannel &channel = channels_[channelIndex];
    // Appended bytes never move, so the stored position stays valid for ListingOf.
    const TProgramme p{utc, qint32(day), text_.Append(lines)};
    channel.programmes.append(p);

    // Each Monday is recorded once; the map keeps weeks ordered oldest first.
    const QDate monday = WeekNaming::MondayOf(QDate::fromJulianDay(day));
    if (!weeks_.contains(monday))
        weeks_.insert(monday, true);
    ++programmeCount_;
    return true;
}

void TXmltvGuide::FinishChannels()
{
    // Channels without programmes are not offered; names stay stable and unique.
    byId_.clear();
    lastChannel_ = -1;
    channels_.erase(std::remove_if(channels_.begin(), channels_.end(),
                                   [](const TChannel &c) { return c.programmes.isEmpty(); }),
                    channels_.end());
    QSet<QString> used;
    for (TChannel &c : channels_) {
        QString name = FileNameFor(c.id);
        // Different ids never share a name; should two digests still meet,
        // the later channel is numbered rather than lose its listings.
        for (int n = 2; used.contains(name.toLower()); ++n)
            name = FileNameFor(c.id).chopped(4) + QStringLiteral("_%1.txt").arg(n);
        used.insert(name.toLower());
        c.fileName = name;
        // The name is the listing's first line: an id of blanks or line breaks
        // without a display name would make it a separator line and shift every day.
        c.name = oneLine(c.name);
        if (c.name.isEmpty())
            c.name = ReadableName(name);
        // A stable sort keeps guide order for programmes with equal starts, and sorted starts give
        // the non-decreasing days ListingOf walks.
        std::stable_sort(c.programmes.begin(), c.programmes.end(),
                         [](const TProgramme &a, const TProgramme &b) { return a.start < b.start; });
        c.programmes.squeeze();
    }
}

QString TXmltvGuide::ReadableName(const QString &fileName)
{
    // The file name without ".txt" and without its digest.
    QString name = fileName.chopped(4);
    // Strips "_<16 hex>" and an optional "_n" collision number, so "bbc_one_<16 hex>_2.txt" reads
    // as "bbc_one".
    static const QRegularExpression digest(QStringLiteral("_[0-9a-f]{16}(_\\d+)?$"));
    name.remove(digest);
    return name;
}

QByteArray TXmltvGuide::NameBytes(const TChannel &channel)
{
    // Decided on the written bytes: a character outside the code page may
    // become a blank, ":" or a digit only there.
    QByteArray name = ToCp1251(channel.name);
    // Falls back to the ASCII file name when conversion leaves only blanks.
    if (name.trimmed().isEmpty())
        name = ReadableName(channel.fileName).toLatin1();
    return name;
}

QByteArray TXmltvGuide::ListingOf(const TWeekChannel &week, const QDate &monday)
{
    const TChannel &channel = channels_.at(week.channel);
    QByteArray out;
    auto put = [&out](QByteArrayView line) {
        out += line;
        out += "\r\n";
    };
    // Only programme lines may read as a time: the Now view reads every line
    // of a listing, header included, and "14.12.2026" would be 14:12 to it.
    put(notATime(NameBytes(channel)));
    put(notATime(ToCp1251(QStringLiteral("%1 - %2").arg(monday.toString(QStringLiteral("dd.MM.yyyy")),
                                                          monday.addDays(6).toString(QStringLiteral("dd.MM.yyyy"))))));
    // Programmes are sorted by start, so their broadcast days never go back.
    auto p = channel.programmes.cbegin();
    const qint64 first = monday.toJulianDay();
    for (qint64 day = first; day < first + 7; ++day) {
        put(QByteArrayView());
        while (p != channel.programmes.cend() && p->day < day)
            ++p;
        for (; p != channel.programmes.cend() && p->day == day; ++p) {
            QByteArray scratch;
            // The title line may be a view into scratch, so it is put into the output before the
            // next LineAt reuses scratch.
            const QByteArrayView line = text_.LineAt(p->at, &scratch);
            put(line);
            // The description starts just past the title line's "\n"; an empty view means the
            // programme has none.
            const QByteArrayView desc = text_.LineAt(p->at + quint32(line.size()) + 1, &scratch);
            if (!desc.isEmpty())
                put(desc);
        }
    }
    return out;
}

quint32 TXmltvGuide::TText::Append(QByteArrayView bytes)
{
    const quint32 at = quint32(size_);
    while (!bytes.isEmpty()) {
        // Each block is reserved at full size and filled only up to it, so its data is never
        // reallocated and views into it stay valid.
        if (blocks_.isEmpty() || blocks_.last().size() == BlockSize) {
            blocks_.append(QByteArray());
            blocks_.last().reserve(BlockSize);
        }
        QByteArray &block = blocks_.last();
        const qsizetype n = qMin(bytes.size(), BlockSize - block.size());
        block.append(bytes.first(n));
        bytes = bytes.sliced(n);
        size_ += n;
    }
    return at;
}

QByteArrayView TXmltvGuide::TText::LineAt(quint32 at, QByteArray *scratch) const
{
    // Positions are global byte offsets: block = at / BlockSize and offset = at % BlockSize, as
    // Append laid them out.
    qsizetype block = qsizetype(at / BlockSize);
    qsizetype from = qsizetype(at % BlockSize);
    const QByteArray &first = blocks_.at(block);
    const qsizetype end = first.indexOf('\n', from);
    if (end >= 0)
        return QByteArrayView(first).sliced(from, end - from);
    // The line goes on in the next blocks.
    scratch->clear();
    // Every stored line ends with "\n", so the loop stops at some block.
    for (;; ++block, from = 0) {
        const QByteArray &b = blocks_.at(block);
        const qsizetype stop = b.indexOf('\n', from);
        scratch->append(QByteArrayView(b).sliced(from, (stop < 0 ? b.size() : stop) - from));
        if (stop >= 0)
            return *scratch;
    }
}

QString TXmltvGuide::WeekLabel(const QDate &monday)
{
    return monday.toString(QStringLiteral("dd.MM.yyyy"));
}

QList<TXmltvGuide::TWeekChannel> TXmltvGuide::WeekChannels(const QDate &monday)
{
    QList<TWeekChannel> out;
    const qint64 first = monday.toJulianDay();
    for (int i = 0; i < channels_.size(); ++i) {
        const TChannel &c = channels_.at(i);
        // A linear scan over each channel's programmes per week; the sort order is not used here.
        const bool inWeek = std::any_of(c.programmes.cbegin(), c.programmes.cend(), [&](const TProgramme &p) {
            return p.day >= first && p.day < first + 7;
        });
        if (!inWeek)
            continue;
        // ":" ends the name in a channel list and the index; "|" would keep
        // the channel from ever getting a time correction.
        QByteArray name = NameBytes(c);
        name.replace(':', '-');
        name.replace('|', '/');
        // The index line is "name:fileName". The earlier name is the readable form without the
        // digest, plus ".txt".
        out.append({name + ':' + c.fileName.toLatin1(), c.fileName, i, ReadableName(c.fileName) + QStringLiteral(".txt")});
    }
    return out;
}

bool TXmltvGuide::Write(const QString &outDir, QString *error)
{
    QDir dir(outDir);
    if (!dir.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot create %1").arg(outDir);
        return false;
    }
    QByteArray weekList;
    const QList<QDate> mondays = weeks_.keys();
    // The newest week first: it is the one the chooser offers first.
    for (auto it = mondays.crbegin(); it != mondays.crend(); ++it) {
        const QDate monday = *it;
        const QString label = WeekLabel(monday);
        // Each week's directory is named by its Monday as "ddMMyyyy".
        const QString weekDir = monday.toString(QStringLiteral("ddMMyyyy"));
        if (!dir.mkpath(weekDir)) {
            *error = QStringLiteral("cannot create %1").arg(dir.filePath(weekDir));
            return false;
        }
        QByteArray offers;
        for (const TWeekChannel &c : WeekChannels(monday)) {
            // files.dat is every index line, each followed by ':', all run together with no line
            // breaks.
            offers += c.indexLine + ':';
            if (!writeFile(dir.filePath(weekDir + QLatin1Char('/') + c.fileName), ListingOf(c, monday), error))
                return false;
        }
        if (!writeFile(dir.filePath(weekDir + QStringLiteral("/files.dat")), offers, error) ||
            !writeFile(dir.filePath(weekDir + QStringLiteral("/data.dat")), label.toLatin1(), error))
            return false;
        // datas.dat lists one "dd.MM.yyyy" label per week, newest first, each ended with CR LF.
        weekList += label.toLatin1() + "\r\n";
    }
    return writeFile(dir.filePath(QStringLiteral("datas.dat")), weekList, error);
}
