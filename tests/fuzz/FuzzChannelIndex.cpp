// A week's channel index "aplp.dat": the reader, and channel deletion over
// it. Promise: every line reads back as name and file; deleting a channel
// leaves every other line byte for byte in its place, deletes only listing
// files inside the week directory, and never the store's own files.
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/store/Administration.h"
#include "skarvel/store/WeekStore.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = SplitParts(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), 2);
    const QByteArray index = parts.at(0);
    TFuzzProgramDir dir;
    const QString week = QStringLiteral("05012004/");
    dir.Write(week + QStringLiteral("aplp.dat"), index);
    dir.Write(week + QStringLiteral("selpn"), "20:00 keep\r\n");

    QList<WeekStore::TChannelIndexEntry> entries;
    QString error;
    FUZZ_CHECK(WeekStore::ReadChannelIndex(week, &entries, &error), error);
    const QList<QByteArray> raw = TextFile::SplitLines(index);
    FUZZ_CHECK(entries.size() == raw.size(), QString());
    for (int i = 0; i < entries.size(); ++i) {
        const auto &e = entries.at(i);
        const QString line = TextFile::Decode(raw.at(i));
        FUZZ_CHECK(!e.name.contains(QLatin1Char(':')), e.name);
        FUZZ_CHECK((e.hasFile ? e.name + QLatin1Char(':') + e.fileName : e.name) == line, line);
        // Listing files the index names, where a name may be one.
        if (e.hasFile && WeekNaming::IsSafeName(e.fileName))
            dir.Write(week + e.fileName, "listing of " + raw.at(i));
    }

    const QString name = !parts.at(1).isEmpty() || entries.isEmpty() ? TextFile::Decode(parts.at(1))
                                                                      : entries.at(int(size % entries.size())).name;
    const QByteArray key = TextFile::Encode(name);
    QList<QByteArray> kept;
    QSet<QString> gone, stay;
    for (const QByteArray &line : raw) {
        const qsizetype colon = line.indexOf(':');
        QByteArray file = colon < 0 ? QByteArray() : line.mid(colon + 1);
        if ((colon < 0 ? line : line.left(colon)) == key) {
            file.replace(":", "");
            if (colon >= 0 && WeekNaming::IsSafeName(TextFile::Decode(file)))
                gone.insert(TextFile::Decode(file));
        } else {
            kept.append(line);
            if (colon >= 0)
                stay.insert(TextFile::Decode(file));
        }
    }
    QStringList notes;
    FUZZ_CHECK(Administration::DeleteChannel(week, name, &notes, &error), error);
    QByteArray expected;
    for (const QByteArray &line : kept)
        expected += line + "\r\n";
    FUZZ_CHECK(dir.Read(week + QStringLiteral("aplp.dat")) == expected, name);
    FUZZ_CHECK(dir.Exists(week + QStringLiteral("selpn")), QString());
    FUZZ_CHECK(!dir.Exists(week + QStringLiteral("aplp.tmp")), QString());
    for (const QString &file : gone)
        FUZZ_CHECK(!dir.Exists(week + file), file);
    for (const QString &file : stay)
        if (!gone.contains(file) && WeekNaming::IsSafeName(file))
            FUZZ_CHECK(dir.Exists(week + file), file);
    FUZZ_CHECK(dir.OutsideUntouched(), QString());
    return 0;
}
