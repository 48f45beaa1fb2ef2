// The listing file names an import gives channel ids, one id per input line.
// Promise: every name is a safe plain name ending in ".txt", the same for the
// same id every time, and no two different ids share a name, letter case
// ignored; a guide of those ids gives each of its channels a file of its own.
#include "common/WeekNaming.h"
#include "skarvel/store/XmltvGuide.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QHash>
#include <QSet>

namespace {

// What an XML attribute can carry and give back as written.
QString attributeSafe(const QString &id)
{
    QString out;
    for (QChar c : id)
        if (c.unicode() >= 0x20 && !c.isSurrogate() && c.unicode() < 0xfffe)
            out += c;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList ids =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(QLatin1Char('\n'));
    QHash<QString, QString> idOfName;
    QSet<QString> written;
    QByteArray xml = "<tv>";
    for (const QString &id : ids) {
        const QString name = TXmltvGuide::FileNameFor(id);
        QString why;
        FUZZ_CHECK(WeekNaming::IsSafeName(name, &why), name + QLatin1Char(' ') + why);
        FUZZ_CHECK(name.endsWith(QLatin1String(".txt")), name);
        FUZZ_CHECK(name == TXmltvGuide::FileNameFor(id), name);
        const QString key = name.toLower();
        FUZZ_CHECK(!idOfName.contains(key) || idOfName.value(key) == id, id + QStringLiteral(" / ") + idOfName.value(key));
        idOfName.insert(key, id);

        const QString safe = attributeSafe(id).trimmed();
        if (safe.isEmpty() || written.contains(safe))
            continue;
        written.insert(safe);
        xml += "<programme start=\"20040105070000 +0300\" channel=\"" + safe.toHtmlEscaped().toUtf8() +
               "\"><title>x</title></programme>";
    }
    xml += "</tv>";
    TXmltvGuide::TOptions options;
    options.zone = QTimeZone(3 * 3600);
    TXmltvGuide guide(options);
    QString error;
    if (!guide.Read(xml, &error))
        return 0;
    QSet<QString> files;
    for (const QDate &monday : guide.Mondays())
        for (const TXmltvGuide::TWeekChannel &c : guide.WeekChannels(monday))
            files.insert(c.fileName.toLower());
    FUZZ_CHECK(files.size() == guide.ChannelCount(),
               QStringLiteral("%1 files for %2 channels").arg(files.size()).arg(guide.ChannelCount()));
    return 0;
}
