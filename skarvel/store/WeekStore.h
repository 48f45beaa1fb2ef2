#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

// The on-disk week store, read side. Every file lives in the working
// directory, which is the program directory; week directories are "ddmmyyyy".
namespace WeekStore {

inline const char *WeekListFile = "dats.dat";
inline const char *ChannelIndexFile = "aplp.dat";
inline const char *TimeShiftFile = "times.dat";

// Whether files can be created in the working directory, the store's home
// (tried, not guessed from permission bits, which an administrator ignores).
bool StoreFolderWritable();

// The lines of "dats.dat" in file order.
bool ReadWeekList(QStringList *labels, QString *error);

// "dats.dat" lists the weeks newest last, whatever order they arrive in.
// The Monday a week label names ("dd.mm.yyyy"); invalid when it names none.
QDate WeekLabelDate(const QString &label);
// Where the label goes so that the list stays in date order: before the first
// line of a later date (after lines of the same date). Lines that name no date
// are passed over and keep their places.
qsizetype WeekInsertPosition(const QStringList &labels, const QString &label);
// The place of the newest week of the list (the last of equal dates); lines
// that name no date count as older than any; -1 for an empty list.
qsizetype NewestWeek(const QStringList &labels);
// Registers a week in "dats.dat" at its place in date order, unless a line
// already holds the label; the file is rewritten whole, so it is never
// half-written. added: whether the label was new.
bool InsertWeek(const QString &label, bool *added, QString *error);

// One line of "aplp.dat": the display name before the first ":", the listing
// file name after it. A line without ":" is a name without a file.
struct TChannelIndexEntry
{
    QString name;
    QString fileName;
    bool hasFile = false;
};
TChannelIndexEntry SplitIndexLine(const QString &line);

// The entries of the week directory's "aplp.dat" (weekDir as WeekDirectoryOf
// gives it, "" for the program directory itself).
bool ReadChannelIndex(const QString &weekDir, QList<TChannelIndexEntry> *entries, QString *error);

// A listing split into the header and the seven day blocks; each block starts
// with its separator line (empty or a single blank).
struct TChannelListing
{
    QStringList header;
    std::array<QStringList, 7> days;
};
bool IsSeparatorLine(const QString &line);
TChannelListing SplitListing(const QStringList &lines);

// The path of a listing file, or empty with an error when the file name would
// leave the week directory.
QString ListingPath(const QString &weekDir, const QString &fileName, QString *error);
bool ReadListingLines(const QString &weekDir, const QString &fileName, QStringList *lines, QString *error);
bool ReadChannelListing(const QString &weekDir, const QString &fileName, TChannelListing *listing, QString *error);

// A channel's correction from "times.dat": the last line whose key (the text
// before the first "|") equals the name, case significant; 0/0 without one.
struct TShift
{
    int hours = 0;
    int minutes = 0;
    bool IsZero() const { return hours == 0 && minutes == 0; }
};
// A matching line without two whole numbers is passed over. False with an
// error only when the file cannot be read.
bool LookupShift(const QString &channelName, TShift *shift, QString *error);

// "times.dat" read once for an operation that corrects many channels; Lookup
// answers as LookupShift would have at the moment of Read. Not kept between
// operations: the user may edit the file by hand at any time.
class TTimeShiftTable
{
public:
    // A missing file is an empty table. False with an error when it cannot be read.
    bool Read(QString *error);
    TShift Lookup(const QString &channelName) const;

private:
    QHash<QString, TShift> shifts_;
};

// The seven day views of a channel: the display name, then the day block with
// corrected times. False with an error when the listing cannot be read.
bool LoadChannelWeekLines(const QString &weekDir, const TChannelIndexEntry &channel,
                          std::array<QStringList, 7> *days, QString *error);

// The day blocks of a listing with the correction applied to every timed line;
// lines before the first block are left out, and so is an eighth block.
std::array<QStringList, 7> ShiftedDayBlocks(const QStringList &lines, const TShift &shift);

// A week's listing files and its index switched as one step, so a process
// killed at any moment leaves the week as it was or as the new files make it.
// The new files are staged in the week's ".switch" folder; a journal written
// once they are all on disk lists them; then each is renamed into place. A
// killed switch is finished (journal written) or undone (no journal) by
// FinishWeekSwitch, which every start runs. Selections are never touched.
inline const char *WeekSwitchFolder = ".switch";

// fileNames are listing files of the week (checked as ListingPath does);
// contentOf(i) gives the bytes of fileNames[i]; index, when not null, is the
// new "aplp.dat". progress gets the number of files staged so far.
bool SwitchWeek(const QString &weekDir, const QStringList &fileNames,
                const std::function<QByteArray(qsizetype)> &contentOf, const QList<QByteArray> *index,
                QString *error, const std::function<void(qsizetype)> &progress = {});
// Finishes or undoes what a killed switch left in the week directory.
bool FinishWeekSwitch(const QString &weekDir, QString *error);
// FinishWeekSwitch for every week directory of the program directory.
bool FinishWeekSwitches(QString *error);

} // namespace WeekStore
