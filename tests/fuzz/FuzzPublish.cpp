// The listings publisher's XMLTV input, read back through the program's own
// readers. Promise: every week is one the program accepts; every offered
// channel has its file; every listing has a header of name and dates (never
// a separator), exactly seven day blocks, and its day blocks hold exactly one
// timed line per programme; nothing is written outside the output folder.
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/download/TListingsUpdater.h"
#include "skarvel/store/TimeText.h"
#include "skarvel/store/WeekStore.h"
#include "tests/fuzz/FuzzSupport.h"
#include "skarvel/store/XmltvGuide.h"

#include <QFile>

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    TXmltvGuide::TOptions options;
    options.zone = QTimeZone(3 * 3600);
    options.dayStartHour = int(size % 24);
    TXmltvGuide publisher(options);
    QString error;
    if (!publisher.Read(xml, &error))
        return 0;
    // Real listings span a few weeks; an input that spreads over centuries
    // only slows the search down.
    if (publisher.WeekCount() > 60)
        return 0;
    TFuzzProgramDir dir;
    const QString out = dir.Path() + QStringLiteral("/www/");
    FUZZ_CHECK(publisher.Write(out, &error), error);

    const QList<QByteArray> labels = TListingsUpdater::SplitBodyLines(readAll(out + QStringLiteral("datas.dat")));
    FUZZ_CHECK(labels.size() == publisher.WeekCount(), QString());
    int timed = 0;
    for (const QByteArray &label : labels) {
        QString why;
        FUZZ_CHECK(TListingsUpdater::CheckWeekLabel(QString::fromLatin1(label), &why), why);
        const QString week = out + WeekNaming::WeekDirectoryOf(QString::fromLatin1(label));
        FUZZ_CHECK(readAll(week + QStringLiteral("data.dat")) == label, QString::fromLatin1(label));
        const auto pairs = TListingsUpdater::ParseChannelList(readAll(week + QStringLiteral("files.dat")));
        FUZZ_CHECK(!pairs.isEmpty(), QString::fromLatin1(label));
        for (const auto &pair : pairs) {
            const QString file = TextFile::Decode(pair.file);
            FUZZ_CHECK(WeekNaming::IsSafeName(file, &why), file + QLatin1Char(' ') + why);
            FUZZ_CHECK(!pair.name.isEmpty() && !pair.name.contains('|'), TextFile::Decode(pair.name));
            const QStringList lines = TextFile::DecodeLines(TextFile::SplitLines(readAll(week + file)));
            const WeekStore::TChannelListing listing = WeekStore::SplitListing(lines);
            FUZZ_CHECK(listing.header.size() == 2, file);
            FUZZ_CHECK(!WeekStore::IsSeparatorLine(listing.header.value(0)), file);
            int separators = 0;
            for (const QString &line : lines)
                separators += WeekStore::IsSeparatorLine(line);
            FUZZ_CHECK(separators == 7, file);
            // Every line counts, header included: the Now view reads them all.
            for (const QString &line : lines)
                timed += !TimeText::LeadingTimeOf(line).isEmpty();
        }
    }
    FUZZ_CHECK(timed == publisher.ProgrammeCount(), QStringLiteral("%1 timed lines for %2 programmes")
                                                        .arg(timed)
                                                        .arg(publisher.ProgrammeCount()));
    FUZZ_CHECK(dir.OutsideUntouched(), QString());
    return 0;
}
