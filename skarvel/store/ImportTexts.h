#pragma once

#include <QString>
#include <QStringList>

// The texts of opening a guide and of the programme search, in the language in
// force (TTextTable's offset). Kept here rather than in the main text table,
// whose ids are fixed.
namespace ImportTexts {

enum class Id {
    OpenButton,        // receiving panel button
    ChooserTitle,      // file chooser caption
    ChooserFilter,     // file chooser filter
    ZoneLabel,         // "time zone" option
    ZoneSystem,        // the system zone entry
    DayStartLabel,     // "day starts at" option
    UnknownZone,       // %1 the zone typed
    CancelButton,
    Reading,           // %1 file name
    Writing,           // %1 week label
    AskReplace,        // %1 week, %2 count, %3 names
    Done,              // through Done(): %1 weeks, %2 new weeks, %3 channels added, %4 replaced, %5 kept
    Cancelled,
    Failed,            // %1 reason
    NothingWritten,
    Running,           // command line: the window holds the store
    Usage,             // command line
    SearchPlaceholder,
    SearchName,        // accessible name of the search field
    ResultsName,       // accessible name of the result list
    NothingFound,
    FoundCount,        // %1 number of programmes
    MoreFound,         // %1 programmes listed, %2 found
    ReadingWeek,       // the find reads the week first
    DayNames,          // seven short day names separated by "|"
};

QString Text(Id id);

// The summary of an opened guide (Id::Done) with its counts filled in.
QString Done(int weeks, int newWeeks, int added, int replaced, int kept);

// The question before a week's listings are replaced, naming a few of them.
QString AskReplace(const QString &weekLabel, const QStringList &names);

} // namespace ImportTexts
