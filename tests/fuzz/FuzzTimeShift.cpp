// The time-shift table "times.dat": its reader and its writer. Promise: the
// reader never fails on a readable file; a stored correction reads back; every
// line of other channels stays byte for byte in its place, and so do their
// corrections; a refused name changes nothing.
#include "common/TextFile.h"
#include "skarvel/store/TimeShift.h"
#include "skarvel/store/WeekStore.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QMap>

namespace {
// The channel key is the text before the first '|', or the whole line when there is none.
QByteArray keyOf(const QByteArray &line)
{
    const qsizetype bar = line.indexOf('|');
    return bar < 0 ? line : line.left(bar);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = SplitParts(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), 2);
    const QByteArray table = parts.at(0);
    const QString name = TextFile::Decode(parts.at(1));
    // Both values follow the input sizes, in -23..23 and -59..59. Size 50 gives 50 % 47 - 23 =
    // -20, and a 10-byte table gives 10 - 59 = -49 minutes.
    const int hours = int(size % 47) - 23;
    const int minutes = int(table.size() % 119) - 59;
    TFuzzProgramDir dir;
    dir.Write(QStringLiteral("times.dat"), table);

    const QList<QByteArray> raw = TextFile::SplitLines(table);
    QMap<QString, WeekStore::TShift> before;
    QString error;
    // Every line's key, malformed ones too, must look up without error. The results are the
    // corrections other channels must keep.
    for (const QByteArray &line : raw) {
        const QString key = TextFile::Decode(keyOf(line));
        WeekStore::TShift shift;
        FUZZ_CHECK(WeekStore::LookupShift(key, &shift, &error), error);
        before.insert(key, shift);
    }

    const bool storable = TimeShift::IsStorableName(name);
    const bool stored = TimeShift::StoreShift(name, hours, minutes, &error);
    FUZZ_CHECK(stored == storable, error);
    // No times.tmp may stay in the program directory, whether the name was stored or refused.
    FUZZ_CHECK(!dir.Exists(QStringLiteral("times.tmp")), QString());
    if (!stored) {
        FUZZ_CHECK(dir.Read(QStringLiteral("times.dat")) == table, name);
        FUZZ_CHECK(dir.OutsideUntouched(), QString());
        return 0;
    }
    WeekStore::TShift shift;
    FUZZ_CHECK(WeekStore::LookupShift(name, &shift, &error), error);
    FUZZ_CHECK(shift.hours == hours && shift.minutes == minutes, name);

    // Comparison is on raw bytes, so other channels' lines must keep their exact bytes and order,
    // not just their meaning.
    const QByteArray key = TextFile::Encode(name);
    QList<QByteArray> othersBefore, othersAfter;
    for (const QByteArray &line : raw)
        if (keyOf(line) != key)
            othersBefore << line;
    for (const QByteArray &line : TextFile::SplitLines(dir.Read(QStringLiteral("times.dat"))))
        if (keyOf(line) != key)
            othersAfter << line;
    FUZZ_CHECK(othersBefore == othersAfter, name);
    // before holds one entry per key; a repeated key keeps the lookup of its last line.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() == name)
            continue;
        FUZZ_CHECK(WeekStore::LookupShift(it.key(), &shift, &error), error);
        FUZZ_CHECK(shift.hours == it->hours && shift.minutes == it->minutes, it.key());
    }
    FUZZ_CHECK(dir.OutsideUntouched(), QString());
    return 0;
}
