/*
 * Writes the chosen channels' week as a JTV zip archive. WriteArchive first turns the channel
 * names into unique entry names. BuildChannelFiles then builds each channel's .pdt titles and .ndx
 * index in memory, and buildZip packs every entry through minizip, whose I/O callbacks read and
 * write a QBuffer. Only then does TextFile::WriteWhole put the whole archive on disk. One flag,
 * options.utf8Names, chooses between UTF-8 and code page 866 for the character check, the name
 * bytes and the zip's UTF-8 bit alike, so those three always agree. Each step returns false with a
 * message in *error, and nothing is written after a failure.
 */
#include "skarvel/export/JtvExport.h"

#include "common/Messages.h"
#include "common/TextFile.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <QBuffer>
#include <QDateTime>

#include <minizip/zip.h>

namespace JtvExport {

namespace {

// File times count 100 ns ticks, so a second holds 10,000,000; FileTimeOf multiplies milliseconds
// by 10,000.
constexpr qint64 TicksPerSecond = 10000000;
// The cap counts QChars and applies before SafeEntryNames adds " (2)" and before ".pdt" or ".ndx"
// are appended.
constexpr int MaxNameLength = 100;

// Low byte first: 0x0102 is written as the bytes 02 01.
void appendLe16(QByteArray *out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out->append(b, 2);
}

void appendLe64(QByteArray *out, quint64 v)
{
    char b[8];
    qToLittleEndian(v, b);
    out->append(b, 8);
}

// Readers that know only the DOS code page decode the names as 866.
const char *const NameCodePage = "IBM866";

// In UTF-8 mode any code unit passes except a surrogate half and U+FFFD. Iterating a QString
// splits characters beyond the BMP into two surrogates, so each such character becomes "__". In
// 866 mode a character passes only if it encodes without error and decodes back unchanged.
bool encodable(QChar c, bool utf8Names)
{
    if (utf8Names)
        return !c.isSurrogate() && c != QChar::ReplacementCharacter;
    QStringEncoder encode(NameCodePage);
    QStringDecoder decode(NameCodePage);
    const QByteArray bytes = encode(QString(c));
    return !encode.hasError() && QString(decode(bytes)) == QString(c);
}

bool isDeviceName(const QString &name)
{
    // Only the part before the first dot counts, trimmed and uppercased: "nul.txt" gives "NUL" and
    // matches.
    const QString base = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QSet<QString> fixed = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                        QStringLiteral("NUL")};
    if (fixed.contains(base))
        return true;
    // COM and LPT count only with one digit from 1 to 9: "COM1" matches, while "COM0" and "COM10"
    // do not.
    return base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base[3] >= QLatin1Char('1') && base[3] <= QLatin1Char('9');
}

// Works in steps: it replaces bad characters, trims the ends, cuts to 100 and trims again (the cut
// may leave a trailing blank or dot), turns an empty result into "_", and appends "_" to device
// names. For example "A/B." becomes "A_B" and "CON" becomes "CON_".
QString safeName(const QString &channelName, bool utf8Names)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(channelName.size());
    for (QChar c : channelName) {
        const bool bad = c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c) ||
                         c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                         !encodable(c, utf8Names);
        out.append(bad ? QLatin1Char('_') : c);
    }
    // Removes trailing blanks and dots but only leading blanks, so a leading dot stays.
    auto trimEnds = [](QString &s) {
        while (!s.isEmpty() && (s.back() == QLatin1Char(' ') || s.back() == QLatin1Char('.')))
            s.chop(1);
        while (!s.isEmpty() && s.front() == QLatin1Char(' '))
            s.remove(0, 1);
    };
    trimEnds(out);
    if (out.size() > MaxNameLength) {
        out.truncate(MaxNameLength);
        trimEnds(out);
    }
    if (out.isEmpty())
        out = QStringLiteral("_");
    if (isDeviceName(out))
        out.append(QLatin1Char('_'));
    return out;
}

QByteArray encodeName(const QString &name, bool utf8Names)
{
    // The same encoding that encodable checked, so every character kept by safeName survives the
    // conversion to bytes.
    if (utf8Names)
        return name.toUtf8();
    QStringEncoder encode(NameCodePage);
    return encode(name);
}

// minizip (zlib's own zip writer) rather than libzip: libzip brings OpenSSL's
// libcrypto into every start of the program for its encrypted archives, which
// these never are. The archive is built in memory, so the file on disk is
// written once, whole.
namespace zipio {

// minizip hands back whatever open returns as the stream of every later call. Here that is the
// QBuffer pointer passed as opaque, and the file name is ignored.
voidpf open(voidpf opaque, const void *, int)
{
    return opaque;
}

uLong read(voidpf, voidpf stream, void *buf, uLong size)
{
    // A negative QIODevice result is reported to minizip as 0 bytes, which it takes as a failed
    // read.
    const qint64 got = static_cast<QBuffer *>(stream)->read(static_cast<char *>(buf), qint64(size));
    return got < 0 ? 0 : uLong(got);
}

uLong write(voidpf, voidpf stream, const void *buf, uLong size)
{
    const qint64 put = static_cast<QBuffer *>(stream)->write(static_cast<const char *>(buf), qint64(size));
    return put < 0 ? 0 : uLong(put);
}

ZPOS64_T tell(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<QBuffer *>(stream)->pos());
}

long seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *buffer = static_cast<QBuffer *>(stream);
    qint64 to = qint64(offset);
    // Converts to an absolute position: SEEK_CUR adds the current position, SEEK_END adds the
    // size, and SEEK_SET keeps the offset as it is. The return of 0 or -1 follows minizip's
    // convention.
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        to += buffer->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        to += buffer->size();
    return buffer->seek(to) ? 0 : -1;
}

int close(voidpf, voidpf)
{
    // Nothing to close: the buffer belongs to buildZip's frame and closes with it.
    return 0;
}

int error(voidpf, voidpf)
{
    return 0;
}

} // namespace zipio

bool buildZip(const QList<QPair<QByteArray, QByteArray>> &entries, bool utf8Names, QByteArray *zipBytes,
              QString *error)
{
    QBuffer buffer(zipBytes);
    // Truncate empties the target array, so a reused zipBytes does not keep old bytes.
    buffer.open(QIODevice::ReadWrite | QIODevice::Truncate);
    zlib_filefunc64_def io = {zipio::open, zipio::read, zipio::write, zipio::tell,
                              zipio::seek, zipio::close, zipio::error, &buffer};
    zipFile archive = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &io);
    if (!archive) {
        *error = Messages::Say("The archive cannot be created.", "Архив не создаётся.");
        return false;
    }
    zip_fileinfo info = {};
    const QDateTime now = QDateTime::currentDateTime();
    // tm_zip takes seconds, minutes, hours, day, a month counted from 0 (hence the -1) and the
    // year. Every entry shares this one moment.
    info.tmz_date = {uInt(now.time().second()), uInt(now.time().minute()), uInt(now.time().hour()),
                     uInt(now.date().day()),    uInt(now.date().month() - 1), uInt(now.date().year())};
    // Made "by DOS" (the upper byte 0), as the archives of the format's own
    // tools are, so readers take unmarked names in the DOS code page; bit 11
    // marks UTF-8 names.
    const uLong madeByDos20 = 20;
    // Bit 11 of the general-purpose flags, 0x800, is set only for UTF-8 names.
    const uLong flags = utf8Names ? (1u << 11) : 0;
    int code = ZIP_OK;
    // Stops at the first failing open, write or close step; zipClose still runs so the archive is
    // released, and the entry's own error code wins over the close code in the message.
    for (const auto &entry : entries) {
        code = zipOpenNewFileInZip4_64(archive, entry.first.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                       Z_DEFAULT_STRATEGY, nullptr, 0, madeByDos20, flags, 0);
        if (code == ZIP_OK)
            code = zipWriteInFileInZip(archive, entry.second.constData(), unsigned(entry.second.size()));
        if (code == ZIP_OK)
            code = zipCloseFileInZip(archive);
        if (code != ZIP_OK)
            break;
    }
    const int closed = zipClose(archive, nullptr);
    if (code != ZIP_OK || closed != ZIP_OK) {
        *error = Messages::Say("The archive cannot be created (error %1).", "Архив не создаётся (ошибка %1).").arg(code != ZIP_OK ? code : closed);
        return false;
    }
    return true;
}

} // namespace

QByteArray PdtHeader()
{
    return QByteArrayLiteral("JTV 3.x TV Program Data\n\n\n");
}

qint64 FileTimeOf(const QDateTime &wallClock)
{
    static const QDateTime epoch(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
    // The wall-clock date and time are relabelled as UTC, so no zone or daylight-saving conversion
    // moves them. For example 1601-01-01 00:00:01 gives 10,000,000.
    const QDateTime naive(wallClock.date(), wallClock.time(), Qt::UTC);
    return epoch.msecsTo(naive) * (TicksPerSecond / 1000);
}

// The .ndx file is a 2-byte count followed by 12 bytes per programme (2 zero bytes, the 8-byte
// start and the 2-byte title offset), so 3 programmes take 2 + 36 = 38 bytes. Each title goes into
// the .pdt after the header as a 2-byte length followed by its bytes.
bool BuildChannelFiles(const WeekExport::TChannelWeek &channel, QByteArray *pdt, QByteArray *ndx, QString *error)
{
    if (channel.programmes.size() > 0xFFFF) {
        *error = Messages::Say("Channel \"%1\": JTV holds no more than 65535 programmes.",
                              "Канал \"%1\": больше 65535 передач не помещается в JTV.").arg(channel.name);
        return false;
    }
    *pdt = PdtHeader();
    ndx->clear();
    appendLe16(ndx, quint16(channel.programmes.size()));
    for (const WeekExport::TProgramme &p : channel.programmes) {
        // Checked before each title, because its offset must fit 16 bits; a title that starts at
        // or below 0xFFFF may still run past 64 KB.
        if (pdt->size() > 0xFFFF) {
            *error = Messages::Say("Channel \"%1\": the programme titles do not fit into the 64 KB of a JTV file.",
                                  "Канал \"%1\": названия передач не помещаются в 64 КБ файла JTV.").arg(channel.name);
            return false;
        }
        const quint16 offset = quint16(pdt->size());
        QByteArray title = TextFile::Encode(p.title);
        // Cut so that its length fits the 2-byte prefix.
        if (title.size() > 0xFFFF)
            title.truncate(0xFFFF);
        appendLe16(pdt, quint16(title.size()));
        pdt->append(title);

        appendLe16(ndx, 0);
        appendLe64(ndx, quint64(FileTimeOf(p.start)));
        appendLe16(ndx, offset);
    }
    return true;
}

QStringList SafeEntryNames(const QStringList &channelNames, bool utf8Names)
{
    QStringList out;
    QSet<QString> taken;
    for (const QString &name : channelNames) {
        const QString base = safeName(name, utf8Names);
        QString candidate = base;
        // Collisions are compared case-folded, so "News", "NEWS" and "news" become "News", "NEWS
        // (2)" and "news (3)". Suffixes go on after the 100-character cut, so a suffixed name may
        // be longer than that.
        for (int n = 2; taken.contains(candidate.toCaseFolded()); ++n)
            candidate = base + QStringLiteral(" (%1)").arg(n);
        taken.insert(candidate.toCaseFolded());
        out.append(candidate);
    }
    return out;
}

bool WriteArchive(const QString &path, const QList<WeekExport::TChannelWeek> &channels,
                  const WeekExport::TExportOptions &options, QString *error)
{
    QStringList names;
    for (const WeekExport::TChannelWeek &c : channels)
        names.append(c.name);
    // Index-aligned with channels: entryNames[i] names channels[i].
    const QStringList entryNames = SafeEntryNames(names, options.utf8Names);

    QList<QPair<QByteArray, QByteArray>> entries;
    for (int i = 0; i < channels.size(); ++i) {
        QByteArray pdt, ndx;
        // All channels are built before anything is packed or written, so a channel too large for
        // the format stops the export with no file touched.
        if (!BuildChannelFiles(channels[i], &pdt, &ndx, error))
            return false;
        const QByteArray name = encodeName(entryNames[i], options.utf8Names);
        entries.append({name + ".pdt", pdt});
        entries.append({name + ".ndx", ndx});
    }
    QByteArray zipBytes;
    if (!buildZip(entries, options.utf8Names, &zipBytes, error))
        return false;

    return TextFile::WriteWhole(path, zipBytes, error);
}

} // namespace JtvExport
