// A channel listing file as the server delivers it: the reader, the day
// blocks, the leading-time rules and the corrected times. Promise: the day
// views hold exactly the file's blocks, each line corrected by the rule, and
// nothing outside the program directory is touched.
#include "common/TextFile.h"
#include "skarvel/store/TimeText.h"
#include "skarvel/store/WeekStore.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
// Prefixes the whole line, its own time still in it, with the corrected time and a space; no valid
// leading time or a zero shift leaves the line as it is. The sum is wrapped into 0..1439 twice,
// because C++ keeps the sign of a negative remainder: "00:10" shifted by -1 hour gives 10 - 60 =
// -50, then -50 + 1440 = 1390, so the result is "23:10 00:10 ...".
QString referenceShift(const QString &line, int hours, int minutes)
{
    const QString time = TimeText::ExtractLeadingTime(line);
    if (!TimeText::IsTimeText(time) || (hours == 0 && minutes == 0))
        return line;
    const qint64 total = ((qint64(TimeText::MinutesOf(time)) + 60LL * hours + minutes) % 1440 + 1440) % 1440;
    return QStringLiteral("%1:%2 ").arg(total / 60, 2, 10, QLatin1Char('0')).arg(total % 60, 2, 10, QLatin1Char('0')) +
           line;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Hours run -23..23 from the size and minutes -59..59 from the first byte; empty input gives
    // zero minutes.
    const int hours = int(size % 47) - 23;
    const int minutes = size > 0 ? int(data[0] % 119) - 59 : 0;
    TFuzzProgramDir dir;
    dir.Write(QStringLiteral("05012004/k1.txt"), bytes);
    dir.Write(QStringLiteral("05012004/aplp.dat"), "K:k1.txt\r\n");
    // Gives channel K the same hour and minute shift that the reference checks apply below.
    dir.Write(QStringLiteral("times.dat"), QByteArray("K|") + QByteArray::number(hours) + '|' +
                                              QByteArray::number(minutes) + "\r\n");

    QStringList lines;
    QString error;
    FUZZ_CHECK(WeekStore::ReadListingLines(QStringLiteral("05012004/"), QStringLiteral("k1.txt"), &lines, &error),
               error);
    FUZZ_CHECK(lines == TextFile::DecodeLines(TextFile::SplitLines(bytes)), QString());

    const WeekStore::TChannelListing listing = WeekStore::SplitListing(lines);
    QStringList joined = listing.header;
    for (const QString &h : listing.header)
        FUZZ_CHECK(!WeekStore::IsSeparatorLine(h), h);
    for (const QStringList &day : listing.days) {
        FUZZ_CHECK(day.isEmpty() || WeekStore::IsSeparatorLine(day.first()), day.first());
        for (int i = 1; i < day.size(); ++i)
            FUZZ_CHECK(!WeekStore::IsSeparatorLine(day.at(i)), day.at(i));
        joined += day;
    }
    // Header and day blocks together must be a leading run of the file's lines.
    FUZZ_CHECK(joined == lines.mid(0, joined.size()), QString());
    // Lines are left over only once all seven blocks are used, and then the first of them is a
    // separator.
    if (joined.size() < lines.size())
        FUZZ_CHECK(WeekStore::IsSeparatorLine(lines.at(joined.size())) && !listing.days[6].isEmpty(), QString());

    std::array<QStringList, 7> days;
    WeekStore::TChannelIndexEntry channel{QStringLiteral("K"), QStringLiteral("k1.txt"), true};
    FUZZ_CHECK(WeekStore::LoadChannelWeekLines(QStringLiteral("05012004/"), channel, &days, &error), error);
    for (int d = 0; d < 7; ++d) {
        // Each day view opens with the channel name, followed by that block's lines, each one
        // corrected.
        QStringList expected{QStringLiteral("K")};
        for (const QString &line : listing.days[d]) {
            const QString shown = TimeText::ApplyShift(line, hours, minutes);
            FUZZ_CHECK(shown == referenceShift(line, hours, minutes), line);
            FUZZ_CHECK(TimeText::ApplyShift(line, 0, 0) == line, line);
            expected << shown;
        }
        FUZZ_CHECK(days[d] == expected, QString::number(d));
    }
    FUZZ_CHECK(dir.OutsideUntouched(), QString());
    return 0;
}
