/*
 * Builds the text of the two printouts as one flat list of lines, with the positions of the
 * heading lines kept beside it. The selected printout is a title, then each weekday caption
 * followed by that day's selection lines, then the next Monday's lines. The week printout reads
 * the week's channel index, then each ticked channel's listing, cuts the listing into seven
 * time-corrected day blocks, and gathers them by day. It then writes out only the ticked days. Any
 * read failure stops the build, returns false and leaves the message in error.
 */
#include "skarvel/print/ReportText.h"

#include "common/Messages.h"

#include "skarvel/store/TimeText.h"
#include "skarvel/store/WeekStore.h"
#include "skarvel/store/TSelectionStore.h"

namespace ReportText {

TReportText BuildSelectedPrintout(const TSelectionStore &selections, const std::array<QString, 7> &weekdayCaptions)
{
    TReportText text;
    text.AddHeading(QString::fromUtf8(SelectedTitle));
    text.lines << QString();
    for (int d = 0; d < 7; ++d) {
        text.AddHeading(weekdayCaptions[d]);
        text.lines << QString();
        text.lines << selections.Lines(d);
        text.lines << QString();
    }
    text.AddHeading(QString::fromUtf8(NextMondayTitle));
    text.lines << QString();
    text.lines << selections.Lines(WeekNaming::NextMonday);
    return text;
}

bool BuildWeekPrintout(const QString &weekDir, const QList<bool> &tickedChannels,
                       const std::array<bool, 7> &tickedDays, const std::array<QString, 7> &weekdayCaptions,
                       TReportText *text, QString *error)
{
    *text = TReportText();
    // Each day's text, with the positions of its channel names.
    std::array<QStringList, 7> days;
    // For each day, the offsets of the channel-name lines within that day's gathered text. They
    // are turned into absolute heading positions only when the day is written out.
    std::array<QList<int>, 7> channelHeadings;
    QList<WeekStore::TChannelIndexEntry> channels;
    if (!WeekStore::ReadChannelIndex(weekDir, &channels, error))
        return false;
    // Read once, when the first ticked channel needs it.
    WeekStore::TTimeShiftTable corrections;
    bool correctionsRead = false;
    for (int i = 0; i < channels.size(); ++i) {
        // Channels past the end of tickedChannels count as unticked.
        if (i >= tickedChannels.size() || !tickedChannels[i])
            continue;
        const WeekStore::TChannelIndexEntry &channel = channels[i];
        if (!channel.hasFile) {
            if (error)
                *error = Messages::Say("The channel \"%1\" has no listing file in \"%2%3\".",
                                           "У канала \"%1\" нет файла телепрограммы в \"%2%3\".")
                             .arg(channel.name, weekDir, QLatin1String(WeekStore::ChannelIndexFile));
            return false;
        }
        QStringList lines;
        if (!WeekStore::ReadListingLines(weekDir, channel.fileName, &lines, error))
            return false;
        for (int d = 0; d < 7; ++d) {
            // The heading offset is one past the current size because a blank line goes in before
            // the name. For example, with 5 lines already gathered for a day, the blank lands at 5
            // and the name at 6.
            channelHeadings[d].append(int(days[d].size()) + 1);
            days[d] << QString() << channel.name;
        }
        // The correction table is read lazily, and only once. If no channel is ticked, the table
        // is never read.
        if (!correctionsRead && !corrections.Read(error))
            return false;
        correctionsRead = true;
        const std::array<QStringList, 7> blocks =
            WeekStore::ShiftedDayBlocks(lines, corrections.Lookup(channel.name));
        for (int d = 0; d < 7; ++d)
            days[d] << blocks[d];
    }
    text->AddHeading(QString::fromUtf8(WeekTitle));
    text->lines << QString();
    for (int d = 0; d < 7; ++d) {
        if (!tickedDays[d])
            continue;
        text->AddHeading(weekdayCaptions[d]);
        text->lines << QString();
        // The day's channel offsets are shifted by where its lines start. For example, if start is
        // 10 and a name sits at offset 1, heading 11 is added, so headings stay ascending.
        const int start = int(text->lines.size());
        for (int at : channelHeadings[d])
            text->headings.append(start + at);
        text->lines << days[d];
        // No blank line follows Sunday's block.
        if (d < 6)
            text->lines << QString();
    }
    return true;
}

} // namespace ReportText
