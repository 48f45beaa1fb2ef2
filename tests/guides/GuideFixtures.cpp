/*
 * Builds the guide fixtures: a small XMLTV document, its gzip form, and files written along with
 * their folders. Guide gives two channels, each with a morning and an evening programme on seven
 * days. Only the evening title varies, so a changed guide can be told apart.
 */
#include "tests/guides/GuideFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zlib.h>

namespace GuideFixtures {

QByteArray Guide(const QString &title)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
                                 " <channel id=\"one.ru\"><display-name>Первый</display-name></channel>\n"
                                 " <channel id=\"two.ru\"><display-name>Второй</display-name></channel>\n");
    for (int day = 14; day <= 20; ++day)
        for (const char *channel : {"one.ru", "two.ru"}) {
            // The day is appended to 202612, giving stamps such as 20261214063000; every day in
            // the loop has two digits.
            const QString start = QStringLiteral("202612") + QString::number(day);
            const QString id = QLatin1String(channel);
            xml += QStringLiteral(" <programme start=\"") + start + QStringLiteral("063000 +0300\" channel=\"") + id +
                   QStringLiteral("\"><title>Утро</title></programme>\n <programme start=\"") + start +
                   QStringLiteral("200000 +0300\" channel=\"") + id + QStringLiteral("\"><title>") + title +
                   QStringLiteral("</title></programme>\n");
        }
    xml += QStringLiteral("</tv>\n");
    return xml.toUtf8();
}

QByteArray Gzip(const QByteArray &bytes)
{
    z_stream z{};
    // Adding 16 to MAX_WBITS makes zlib write a gzip header and trailer instead of a raw zlib
    // stream.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Sized from deflateBound plus slack so a single Z_FINISH call completes; the buffer is then
    // cut to the bytes written.
    QByteArray out(int(deflateBound(&z, uLong(bytes.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // An unwritable fixture stops the test binary at once through qFatal.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}


} // namespace GuideFixtures
