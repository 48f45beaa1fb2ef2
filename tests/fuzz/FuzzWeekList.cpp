// The week list "dats.dat", the label check and week deletion. Promise: every
// label that passes the check names a plain folder of the program directory;
// deleting a week removes its line and its folder only, keeps every other
// line byte for byte, and touches nothing outside the program directory.
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/store/Administration.h"
#include "skarvel/store/WeekStore.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = SplitParts(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), 2);
    TFuzzProgramDir dir;
    dir.Write(QStringLiteral("dats.dat"), parts.at(0));
    // A fixed times.dat that deleting a week must leave alone; it is checked at the end.
    dir.Write(QStringLiteral("times.dat"), "K|1|0\r\n");

    QStringList labels;
    QString error;
    FUZZ_CHECK(WeekStore::ReadWeekList(&labels, &error), error);
    const QList<QByteArray> raw = TextFile::SplitLines(parts.at(0));
    // The list must be exactly the file's lines, decoded one for one.
    FUZZ_CHECK(labels == TextFile::DecodeLines(raw), QString());
    QStringList folders;
    for (const QString &label : labels) {
        // A refused label gets an empty slot, so folders stays index-aligned with labels.
        if (label.isEmpty() || !WeekNaming::IsSafeWeekLabel(label)) {
            folders << QString();
            continue;
        }
        QString folder = WeekNaming::WeekDirectoryOf(label);
        // The folder must be one plain name plus '/': no other slash, no leading ':', and not "."
        // or "..". That makes it a direct child of the working directory.
        FUZZ_CHECK(folder.endsWith(QLatin1Char('/')), folder);
        folder.chop(1);
        FUZZ_CHECK(!folder.contains(QLatin1Char('/')) && !folder.startsWith(QLatin1Char(':')) && folder != ".." &&
                       folder != QLatin1String("."),
                   folder);
        folders << folder;
        // A folder that already exists, as for a repeated label, is left as it is.
        if (!QFileInfo::exists(folder)) {
            dir.Write(folder + QStringLiteral("/aplp.dat"), "K:k.txt\r\n");
            dir.Write(folder + QStringLiteral("/k.txt"), "\r\n07:00 A\r\n");
        }
        // What was made is what the program reads back through the same name.
        QList<WeekStore::TChannelIndexEntry> entries;
        FUZZ_CHECK(WeekStore::ReadChannelIndex(WeekNaming::WeekDirectoryOf(label), &entries, &error), error);
    }
    if (labels.isEmpty())
        return 0;

    // The week to delete comes from the input size; for example, size 7 with 3 labels picks index
    // 1.
    const int victim = int(size % labels.size());
    const QString lastDate = TextFile::Decode(parts.at(1));
    QStringList weeks = labels;
    const auto result = Administration::DeleteWeek(labels.at(victim), lastDate, &weeks, &error);
    // Deleting the week named as last downloaded is refused, and dats.dat keeps its exact bytes.
    if (labels.at(victim) == lastDate) {
        FUZZ_CHECK(result == Administration::TWeekDeletion::LastDownloaded, QString());
        FUZZ_CHECK(dir.Read(QStringLiteral("dats.dat")) == parts.at(0), QString());
    } else {
        FUZZ_CHECK(result != Administration::TWeekDeletion::ListNotWritten, error);
        QList<QByteArray> rest = raw;
        // indexOf finds the first line with that label, so with duplicates the first copy is the
        // one expected gone. folders is read at that same index.
        rest.removeAt(labels.indexOf(labels.at(victim)));
        QByteArray expected;
        // The rewritten list ends every line with CRLF, whatever endings the input had.
        for (const QByteArray &line : rest)
            expected += line + "\r\n";
        FUZZ_CHECK(dir.Read(QStringLiteral("dats.dat")) == expected, QStringLiteral("other lines changed"));
        const QString gone = folders.at(labels.indexOf(labels.at(victim)));
        if (!gone.isEmpty())
            FUZZ_CHECK(!QFileInfo::exists(gone), gone);
        for (int i = 0; i < labels.size(); ++i)
            if (!folders.at(i).isEmpty() && folders.at(i) != gone)
                FUZZ_CHECK(QFileInfo::exists(folders.at(i) + QStringLiteral("/aplp.dat")), folders.at(i));
    }
    FUZZ_CHECK(dir.Read(QStringLiteral("times.dat")) == "K|1|0\r\n", QString());
    FUZZ_CHECK(dir.OutsideUntouched(), QString());
    return 0;
}
