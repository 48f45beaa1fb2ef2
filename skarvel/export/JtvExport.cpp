#include "skarvel/export/JtvExport.h"

#include "common/TextFile.h"

#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtEndian>

#include <zip.h>

#include <memory>

namespace JtvExport {

namespace {

constexpr qint64 TicksPerSecond = 10000000;
constexpr int MaxNameLength = 100;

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
    const QString base = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QSet<QString> fixed = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                        QStringLiteral("NUL")};
    if (fixed.contains(base))
        return true;
    return base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base[3] >= QLatin1Char('1') && base[3] <= QLatin1Char('9');
}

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
    if (utf8Names)
        return name.toUtf8();
    QStringEncoder encode(NameCodePage);
    return encode(name);
}

// The archive's bytes, built in memory by libzip so that the file on disk is
// written once, whole.
struct ZipSourceFree
{
    void operator()(zip_source_t *s) const { zip_source_free(s); }
};
using ZipSource = std::unique_ptr<zip_source_t, ZipSourceFree>;

bool buildZip(const QList<QPair<QByteArray, QByteArray>> &entries, bool utf8Names, QByteArray *zipBytes,
              QString *error)
{
    zip_error_t zerr;
    zip_error_init(&zerr);
    ZipSource buffer(zip_source_buffer_create(nullptr, 0, 0, &zerr));
    zip_t *archive = buffer ? zip_open_from_source(buffer.get(), ZIP_CREATE | ZIP_TRUNCATE, &zerr) : nullptr;
    if (!archive) {
        *error = QStringLiteral("Архив не создаётся: %1").arg(QString::fromLocal8Bit(zip_error_strerror(&zerr)));
        zip_error_fini(&zerr);
        return false;
    }
    zip_error_fini(&zerr);
    // zip_close frees the archive and would free the buffer with it.
    zip_source_keep(buffer.get());

    const zip_flags_t nameFlags = utf8Names ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437;
    for (const auto &entry : entries) {
        zip_source_t *data = zip_source_buffer(archive, entry.second.constData(), zip_uint64_t(entry.second.size()), 0);
        const zip_int64_t index = data ? zip_file_add(archive, entry.first.constData(), data, nameFlags) : -1;
        // Made "by DOS", as the archives of the format's own tools are, so
        // readers take unmarked names in the DOS code page.
        if (index < 0 || zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_DOS, 0) < 0) {
            *error = QStringLiteral("Архив не создаётся: %1").arg(QString::fromLocal8Bit(zip_strerror(archive)));
            if (data && index < 0)
                zip_source_free(data);
            zip_discard(archive);
            return false;
        }
    }
    if (zip_close(archive) < 0) {
        *error = QStringLiteral("Архив не создаётся: %1").arg(QString::fromLocal8Bit(zip_strerror(archive)));
        zip_discard(archive);
        return false;
    }

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(buffer.get(), &st) < 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(buffer.get()) < 0) {
        *error = QStringLiteral("Архив не создаётся: буфер не читается.");
        return false;
    }
    zipBytes->resize(qsizetype(st.size));
    const zip_int64_t got = zip_source_read(buffer.get(), zipBytes->data(), st.size);
    zip_source_close(buffer.get());
    if (got != zip_int64_t(st.size)) {
        *error = QStringLiteral("Архив не создаётся: буфер не читается.");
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
    const QDateTime naive(wallClock.date(), wallClock.time(), Qt::UTC);
    return epoch.msecsTo(naive) * (TicksPerSecond / 1000);
}

bool BuildChannelFiles(const WeekExport::TChannelWeek &channel, QByteArray *pdt, QByteArray *ndx, QString *error)
{
    if (channel.programmes.size() > 0xFFFF) {
        *error = QStringLiteral("Канал \"%1\": больше 65535 передач не помещается в JTV.").arg(channel.name);
        return false;
    }
    *pdt = PdtHeader();
    ndx->clear();
    appendLe16(ndx, quint16(channel.programmes.size()));
    for (const WeekExport::TProgramme &p : channel.programmes) {
        if (pdt->size() > 0xFFFF) {
            *error = QStringLiteral("Канал \"%1\": названия передач не помещаются в 64 КБ файла JTV.").arg(channel.name);
            return false;
        }
        const quint16 offset = quint16(pdt->size());
        QByteArray title = TextFile::Encode(p.title);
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
    const QStringList entryNames = SafeEntryNames(names, options.utf8Names);

    QList<QPair<QByteArray, QByteArray>> entries;
    for (int i = 0; i < channels.size(); ++i) {
        QByteArray pdt, ndx;
        if (!BuildChannelFiles(channels[i], &pdt, &ndx, error))
            return false;
        const QByteArray name = encodeName(entryNames[i], options.utf8Names);
        entries.append({name + ".pdt", pdt});
        entries.append({name + ".ndx", ndx});
    }
    QByteArray zipBytes;
    if (!buildZip(entries, options.utf8Names, &zipBytes, error))
        return false;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(zipBytes) != zipBytes.size() || !file.commit()) {
        *error = QStringLiteral("Не удалось записать \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace JtvExport
