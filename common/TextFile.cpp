#include "common/TextFile.h"

#include "common/Messages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TextFile {

QList<QByteArray> SplitLines(const QByteArray &data)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = data.size();
    while (start < n) {
        qsizetype lf = data.indexOf('\n', start);
        if (lf < 0) {
            lines.append(data.mid(start));
            break;
        }
        qsizetype end = lf;
        if (end > start && data.at(end - 1) == '\r')
            --end;
        lines.append(data.mid(start, end - start));
        start = lf + 1;
    }
    return lines;
}

static QString describe(const QString &path, const QString &what)
{
    return QStringLiteral("%1: \"%2\"").arg(what, path);
}

QString CannotWrite(const QString &path)
{
    return describe(path, Messages::Say("Cannot write file", "Не удается записать файл"));
}

static bool readAll(const QString &path, QByteArray *data, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = describe(path, f.exists() ? Messages::Say("Cannot read file", "Не удается прочитать файл")
                                               : Messages::Say("File not found", "Файл не найден"));
        return false;
    }
    *data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = describe(path, Messages::Say("Cannot read file", "Не удается прочитать файл"));
        return false;
    }
    return true;
}

bool ReadWhole(const QString &path, QByteArray *data, QString *error)
{
    return readAll(path, data, error);
}

bool ReadLines(const QString &path, QList<QByteArray> *lines, QString *error)
{
    QByteArray data;
    if (!readAll(path, &data, error))
        return false;
    *lines = SplitLines(data);
    return true;
}

bool OpenRegularFile(const QString &path, qint64 maxBytes, QFile *file, QString *error)
{
    // Non-blocking, so opening a FIFO returns at once and fstat can refuse it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = describe(path, errno == ENOENT ? Messages::Say("File not found", "Файл не найден")
                                                    : Messages::Say("Cannot read file", "Не удается прочитать файл"));
        return false;
    }
    struct stat st = {};
    QString why;
    if (::fstat(fd, &st) != 0)
        why = Messages::Say("Cannot read file", "Не удается прочитать файл");
    else if (!S_ISREG(st.st_mode))
        why = Messages::Say("Cannot read file, it is not a regular file",
                            "Не удается прочитать файл, это не обычный файл");
    else if (st.st_size > maxBytes)
        why = Messages::Say("Cannot read file larger than %1 bytes", "Не удается прочитать файл больше %1 байт")
                  .arg(maxBytes);
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
             !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        why = Messages::Say("Cannot read file", "Не удается прочитать файл");
    if (why.isEmpty())
        return true;
    if (!file->isOpen())
        ::close(fd);
    if (error)
        *error = describe(path, why);
    return false;
}

bool ReadRegularFile(const QString &path, qint64 maxBytes, QByteArray *data, QString *error)
{
    QFile f;
    if (!OpenRegularFile(path, maxBytes, &f, error))
        return false;
    QByteArray bytes;
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = f.read(chunk, sizeof chunk);
        if (n < 0) {
            if (error)
                *error = describe(path, Messages::Say("Cannot read file", "Не удается прочитать файл"));
            return false;
        }
        if (n == 0)
            break;
        if (bytes.size() + n > maxBytes) {
            if (error)
                *error = describe(path, Messages::Say("Cannot read file larger than %1 bytes",
                                                      "Не удается прочитать файл больше %1 байт")
                                            .arg(maxBytes));
            return false;
        }
        bytes.append(chunk, qsizetype(n));
    }
    *data = bytes;
    return true;
}

bool ReadDecodedLines(const QString &path, QStringList *lines, QString *error)
{
    QByteArray data;
    if (!readAll(path, &data, error))
        return false;
    const QString text = Decode(data);
    lines->clear();
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        const qsizetype lf = text.indexOf(QLatin1Char('\n'), start);
        if (lf < 0) {
            lines->append(text.mid(start));
            break;
        }
        qsizetype end = lf;
        if (end > start && text.at(end - 1) == QLatin1Char('\r'))
            --end;
        lines->append(text.mid(start, end - start));
        start = lf + 1;
    }
    return true;
}

bool WriteWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    // Rename over a read-only or foreign-owned file is refused on purpose elsewhere;
    // here the directory decides, as with any replace.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = CannotWrite(path);
        return false;
    }
    return true;
}

bool WriteWholeDeferred(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile always syncs on commit; this is its temporary-file-and-rename
    // without that wait. The temporary name sits beside the file, so the
    // rename never crosses file systems and replaces the old file at once; it
    // is created new (never an existing file) with the permissions a new file
    // gets, or the replaced file's own.
    auto fail = [&] {
        if (error)
            *error = CannotWrite(path);
        return false;
    };
    QFile f;
    for (int attempt = 0; attempt < 16 && !f.isOpen(); ++attempt) {
        f.setFileName(path + QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        // Another name only when this one is taken; any other failure is final.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFile::exists(f.fileName()))
            return fail();
    }
    if (!f.isOpen())
        return fail();
    bool written = f.write(bytes) == bytes.size() && f.flush() &&
                   (!QFile::exists(path) || f.setPermissions(QFile::permissions(path)));
    f.close();
    // A network file system may report a failed write only when the file closes.
    written = written && f.error() == QFileDevice::NoError;
    if (!written || std::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        f.remove();
        return fail();
    }
    return true;
}

void RemoveReplaceLeftovers(const QString &dir)
{
    static const QRegularExpression deferred(QStringLiteral("^.+\\.[0-9a-f]{8}\\.part$"));
    // QSaveFile's six random letters and digits; a suffix of small letters
    // alone (".backup") is taken for a name someone gave and kept.
    static const QRegularExpression saved(
        QStringLiteral("^(.+\\.dat|sel[a-z]{2})\\.(?=[A-Za-z0-9]*[A-Z0-9])[A-Za-z0-9]{6}$"));
    // Runs at every start on a week of hundreds of listings: names are read
    // unsorted, and only those with a leftover's ending go to the patterns.
    const QDir folder(dir);
    QDirIterator it(dir, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        const QString name = it.nextFileInfo().fileName();
        const bool maybeDeferred = name.endsWith(QLatin1String(".part"));
        const bool maybeSaved = name.size() > 7 && name.at(name.size() - 7) == QLatin1Char('.');
        if (!maybeDeferred && !maybeSaved)
            continue;
        const QRegularExpressionMatch s = maybeSaved ? saved.match(name) : QRegularExpressionMatch();
        if ((maybeDeferred && deferred.match(name).hasMatch()) || (s.hasMatch() && folder.exists(s.captured(1))))
            QFile::remove(folder.filePath(name));
    }
}

bool SyncFileSystemOf(const QString &dir, QString *error)
{
    const QByteArray name = QFile::encodeName(QFileInfo(dir).absoluteFilePath());
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool synced = fd >= 0;
#ifdef __linux__
    // One call for the whole pass: syncing each file would wait for the disk once per file.
    synced = synced && ::syncfs(fd) == 0;
#else
    synced = synced && ::fsync(fd) == 0;
    if (synced)
        ::sync();
#endif
    const int code = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced && error)
        *error = describe(dir, Messages::Say("Cannot write to disk", "Не удается записать на диск")) +
                 QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(code)) + QLatin1Char(')');
    return synced;
}

bool WriteLines(const QString &path, const QList<QByteArray> &lines, QString *error)
{
    QByteArray data;
    for (const QByteArray &line : lines) {
        data += line;
        data += "\r\n";
    }
    return WriteWhole(path, data, error);
}

bool AppendLine(const QString &path, const QByteArray &line, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) {
        if (error)
            *error = CannotWrite(path);
        return false;
    }
    // A hand-edited file may end without a line end: close its last line
    // first, so the new line never runs into it.
    QByteArray data;
    const qint64 size = f.size();
    char last = '\n';
    if (size > 0 && (!f.seek(size - 1) || !f.getChar(&last))) {
        if (error)
            *error = describe(path, Messages::Say("Cannot read file", "Не удается прочитать файл"));
        return false;
    }
    if (last != '\n')
        data += "\r\n";
    data += line + "\r\n";
    if (!f.seek(size) || f.write(data) != data.size() || !f.flush()) {
        if (error)
            *error = CannotWrite(path);
        return false;
    }
    return true;
}

bool CreateEmptyIfMissing(const QString &path, QString *error)
{
    if (QFile::exists(path))
        return true;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (QFile::exists(path))
            return true;
        if (error)
            *error = describe(path, Messages::Say("Cannot create file", "Не удается создать файл"));
        return false;
    }
    return true;
}

namespace {
// Windows-1251 is an 8-bit code page without state: one character per byte.
// The table is filled once from Qt's own decoder, so the text is exactly what
// it gives, at the cost of a lookup per byte instead of a converter call per line.
// One decoder for all 256 bytes: opening the converter is what costs, at start.
const std::array<char16_t, 256> &windows1251()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        char bytes[256];
        for (int b = 0; b < 256; ++b)
            bytes[b] = char(b);
        QStringDecoder decoder("windows-1251");
        const QString all = decoder(QByteArrayView(bytes, 256));
        for (int b = 0; b < 256; ++b)
            t[b] = all.size() == 256 ? all.at(b).unicode() : char16_t(QChar::ReplacementCharacter);
        return t;
    }();
    return table;
}
} // namespace

QString Decode(const QByteArray &bytes)
{
    const std::array<char16_t, 256> &table = windows1251();
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(table[uchar(byte)]);
    return text;
}

QByteArray Encode(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    QByteArray out = encoder(text);
    if (!encoder.hasError())
        return out;
    // Rare path: encode character by character so each unmappable one becomes "?".
    out.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        QStringEncoder one("windows-1251");
        QByteArray b = one(QStringView(text).mid(i, len));
        out += one.hasError() ? QByteArray("?") : b;
        i += len - 1;
    }
    return out;
}

QStringList DecodeLines(const QList<QByteArray> &lines)
{
    QStringList out;
    out.reserve(lines.size());
    for (const QByteArray &l : lines)
        out.append(Decode(l));
    return out;
}

QList<QByteArray> EncodeLines(const QStringList &lines)
{
    QList<QByteArray> out;
    out.reserve(lines.size());
    for (const QString &l : lines)
        out.append(Encode(l));
    return out;
}

} // namespace TextFile
