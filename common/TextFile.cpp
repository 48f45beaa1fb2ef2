#include "common/TextFile.h"

#include "common/Messages.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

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

bool ReadLines(const QString &path, QList<QByteArray> *lines, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = describe(path, f.exists() ? Messages::Say("Cannot read file", "Не удается прочитать файл")
                                               : Messages::Say("File not found", "Файл не найден"));
        return false;
    }
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = describe(path, Messages::Say("Cannot read file", "Не удается прочитать файл"));
        return false;
    }
    *lines = SplitLines(data);
    return true;
}

bool WriteWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    // Rename over a read-only or foreign-owned file is refused on purpose elsewhere;
    // here the directory decides, as with any replace.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = describe(path, Messages::Say("Cannot write file", "Не удается записать файл"));
        return false;
    }
    return true;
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
            *error = describe(path, Messages::Say("Cannot write file", "Не удается записать файл"));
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
            *error = describe(path, Messages::Say("Cannot write file", "Не удается записать файл"));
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

QString Decode(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1251");
    return decoder(bytes);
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
    QStringDecoder decoder("windows-1251");
    for (const QByteArray &l : lines)
        out.append(decoder(l));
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
