// What the listings server sends for the update check: the week list and a
// week's channel list, against the index of the last week. Promise: refused
// names write nothing; what is offered reads back from "files.dat" as it was
// parsed; a stored channel reads back through the week store's readers.
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/download/TListingsUpdater.h"
#include "skarvel/store/WeekStore.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The three parts are the week list, the channel list, and the index already in week 05012004.
    const QList<QByteArray> parts = SplitParts(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), 3);
    TFuzzProgramDir dir;
    dir.Write(QStringLiteral("05012004/aplp.dat"), parts.at(2));
    QString error;

    QStringList labels;
    FUZZ_CHECK(TListingsUpdater::PassWeekList(parts.at(0), &labels, &error), error);
    FUZZ_CHECK(labels == TextFile::DecodeLines(TListingsUpdater::SplitBodyLines(parts.at(0))), QString());
    // Passing the week list leaves none of its passing-week file behind.
    FUZZ_CHECK(!dir.Exists(QLatin1String(TListingsUpdater::PassingWeekFile)), QString());
    QString newWeek;
    // The first non-empty label the check accepts becomes the week to prepare; any later labels
    // are ignored.
    for (const QString &label : labels) {
        QString why;
        if (!label.isEmpty() && TListingsUpdater::CheckWeekLabel(label, &why)) {
            newWeek = label;
            break;
        }
    }

    const QList<TListingsUpdater::TChannelPair> pairs = TListingsUpdater::ParseChannelList(parts.at(1));
    // Index lines are "name:file", so a parsed pair carries no colon in either half, no CR or LF
    // in the name, and no LF in the file.
    for (const auto &p : pairs)
        FUZZ_CHECK(!p.name.contains('\r') && !p.name.contains('\n') && !p.file.contains('\n') &&
                       !p.name.contains(':') && !p.file.contains(':'),
                   TextFile::Decode(p.name + ':' + p.file));
    // The input size's parity picks the listing mode.
    const auto mode = size % 2 ? TListingsUpdater::ListingMode::NewWeek : TListingsUpdater::ListingMode::SameWeek;
    QList<TListingsUpdater::TOffer> offers;
    const auto result = TListingsUpdater::ListChannels(parts.at(1), mode, QStringLiteral("05012004/"), &offers, &error);
    FUZZ_CHECK(result != TListingsUpdater::Result::FileError, error);
    // A refused list writes no offers file.
    if (result == TListingsUpdater::Result::Refused) {
        FUZZ_CHECK(!dir.Exists(QLatin1String(TListingsUpdater::OffersFile)), QString());
        FUZZ_CHECK(dir.OutsideUntouched(), QString());
        return 0;
    }
    // Only in new-week mode is every parsed pair expected as an offer.
    if (mode == TListingsUpdater::ListingMode::NewWeek)
        FUZZ_CHECK(offers.size() == pairs.size(), QString());
    QString weekDir;
    // A week directory is prepared only when some label passed the check; otherwise weekDir stays
    // empty and nothing is stored.
    if (!newWeek.isEmpty()) {
        FUZZ_CHECK(TListingsUpdater::PrepareWeekDirectory(true, newWeek, &weekDir, &error) ==
                       TListingsUpdater::Result::Ok,
                   error);
    }
    QList<QByteArray> offerLines;
    FUZZ_CHECK(TListingsUpdater::ReadOffers(&offerLines, &error), error);
    for (int i = 0; i < offers.size(); ++i) {
        QByteArray line;
        QString fileName;
        const auto read = TListingsUpdater::ReadOffer(offerLines, i, &line, &fileName, &error);
        FUZZ_CHECK(read == TListingsUpdater::Result::Ok, error);
        // Each offer line, read back by its position, begins with the offer's name before its
        // first colon.
        FUZZ_CHECK(TextFile::Decode(line.left(line.indexOf(':'))) == offers.at(i).name, offers.at(i).name);
        // At most the first three offers are stored, each as a listing with an empty first line
        // and one timed line.
        if (weekDir.isEmpty() || i > 2)
            continue;
        const QByteArray body = "\r\n07:00 " + line + "\r\n";
        // Storing the listing and then committing its line must leave that channel as the last
        // entry of the week's index, under the same file name.
        FUZZ_CHECK(TListingsUpdater::StoreListing(weekDir, fileName, body, &error) &&
                       TListingsUpdater::CommitListings(weekDir, {line}, &error),
                   error);
        QList<WeekStore::TChannelIndexEntry> entries;
        FUZZ_CHECK(WeekStore::ReadChannelIndex(weekDir, &entries, &error), error);
        FUZZ_CHECK(!entries.isEmpty() && entries.last().name == offers.at(i).name &&
                       entries.last().fileName == fileName,
                   fileName);
        QStringList listing;
        FUZZ_CHECK(WeekStore::ReadListingLines(weekDir, fileName, &listing, &error), error);
        FUZZ_CHECK(listing == TextFile::DecodeLines(TextFile::SplitLines(body)), fileName);
    }
    FUZZ_CHECK(dir.OutsideUntouched(), QString());
    return 0;
}
