/*
 * Turns collected channel weeks into an XMLTV document. WriteGuide first gets one id per channel
 * from ChannelIds, writes every channel element, then each channel's programmes in listing order,
 * timing them with XmltvTime and passing every text through xmlText. The document is built whole
 * in a memory buffer and only then handed to TextFile::WriteWhole, so the output path is not
 * opened until the XML is complete.
 */
#include "skarvel/export/XmltvExport.h"

#include "common/TextFile.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QSet>
#include <QXmlStreamWriter>

namespace XmltvExport {

namespace {

// Every display-name, title and desc element carries this language tag.
const QString Language = QStringLiteral("ru");

// Listing text may carry bytes XML 1.0 cannot hold at all; they are dropped.
QString xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // A high surrogate directly followed by a low one is copied as a pair and the index skips the
    // low half. A lone surrogate, a control below 0x20 other than tab, newline and carriage
    // return, and U+FFFE or U+FFFF are dropped, so "A\x01B" becomes "AB".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append(c);
            out.append(text[++i]);
            continue;
        }
        const char16_t u = c.unicode();
        const bool allowed = (u >= 0x20 || u == 0x09 || u == 0x0A || u == 0x0D) && !c.isSurrogate() &&
                             u != 0xFFFE && u != 0xFFFF;
        if (allowed)
            out.append(c);
    }
    return out;
}

QString idPart(const QString &text)
{
    QString out;
    // Characters are replaced one for one and none is removed, so "ТВ 3" gives "___3".
    for (QChar c : text) {
        const bool keep = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                          (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                          (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                          c == QLatin1Char('_') || c == QLatin1Char('.');
        out.append(keep ? c : QLatin1Char('_'));
    }
    return out;
}

} // namespace

QString XmltvTime(const QDateTime &wallClock, const WeekExport::TExportOptions &options)
{
    // With localZone the stored wall-clock date and time are rebuilt as local time. The offset is
    // then the one the system zone has at that date, so summer and winter programmes can differ.
    // The digits before the offset come straight from wallClock, without conversion. An offset of
    // -12600 s gives 210 minutes, written " -0330".
    int offset = options.zoneOffsetSeconds;
    if (options.localZone)
        offset = QDateTime(wallClock.date(), wallClock.time(), Qt::LocalTime).offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    return wallClock.toString(QStringLiteral("yyyyMMddhhmmss")) +
           QStringLiteral(" %1%2%3")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QStringList ChannelIds(const QList<WeekExport::TChannelWeek> &channels)
{
    QStringList out;
    QSet<QString> taken;
    for (const WeekExport::TChannelWeek &c : channels) {
        QString base = c.fileName;
        // Only the last extension is cut, and only when the dot is not the first character:
        // "news.txt" gives "news", while ".txt" is kept whole.
        const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
        if (dot > 0)
            base.truncate(dot);
        base = idPart(base);
        if (base.isEmpty())
            base = QStringLiteral("channel");
        base += QLatin1String(".skarvel");
        QString id = base;
        for (int n = 2; taken.contains(id); ++n)
            id = base.left(base.size() - 8) + QStringLiteral("-%1.skarvel").arg(n);
        taken.insert(id);
        out.append(id);
    }
    return out;
}

bool WriteGuide(const QString &path, const QList<WeekExport::TChannelWeek> &channels,
                const WeekExport::TExportOptions &options, QString *error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter xml(&buffer);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE tv SYSTEM \"xmltv.dtd\">"));
    xml.writeStartElement(QStringLiteral("tv"));
    // trimmed() drops the trailing space that an empty application version would leave.
    xml.writeAttribute(QStringLiteral("generator-info-name"),
                       QStringLiteral("Skarvel %1").arg(QCoreApplication::applicationVersion()).trimmed());

    // ids[i] belongs to channels[i]; the programme loop relies on the same order.
    const QStringList ids = ChannelIds(channels);
    for (int i = 0; i < channels.size(); ++i) {
        xml.writeStartElement(QStringLiteral("channel"));
        xml.writeAttribute(QStringLiteral("id"), ids[i]);
        xml.writeStartElement(QStringLiteral("display-name"));
        xml.writeAttribute(QStringLiteral("lang"), Language);
        xml.writeCharacters(xmlText(channels[i].name));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    for (int i = 0; i < channels.size(); ++i) {
        const QList<WeekExport::TProgramme> &programmes = channels[i].programmes;
        for (int k = 0; k < programmes.size(); ++k) {
            const WeekExport::TProgramme &p = programmes[k];
            xml.writeStartElement(QStringLiteral("programme"));
            xml.writeAttribute(QStringLiteral("start"), XmltvTime(p.start, options));
            // A stop is written only when the next programme starts strictly later. Each channel's
            // last programme gets none, and so does one followed by an equal or earlier start. The
            // starts are compared as UTC values, so a daylight-saving change cannot reorder them.
            if (k + 1 < programmes.size() && programmes[k + 1].start > p.start)
                xml.writeAttribute(QStringLiteral("stop"), XmltvTime(programmes[k + 1].start, options));
            xml.writeAttribute(QStringLiteral("channel"), ids[i]);
            xml.writeStartElement(QStringLiteral("title"));
            xml.writeAttribute(QStringLiteral("lang"), Language);
            xml.writeCharacters(xmlText(p.title));
            xml.writeEndElement();
            // An empty description gives no desc element at all.
            if (!p.description.isEmpty()) {
                xml.writeStartElement(QStringLiteral("desc"));
                xml.writeAttribute(QStringLiteral("lang"), Language);
                xml.writeCharacters(xmlText(p.description));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
    }
    xml.writeEndElement();
    xml.writeEndDocument();

    const QByteArray bytes = buffer.data();
    // Whether the file gets written depends only on this call; building the XML itself reports no
    // failure.
    return TextFile::WriteWhole(path, bytes, error);
}

} // namespace XmltvExport
