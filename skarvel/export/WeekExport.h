#pragma once

#include "skarvel/store/WeekStore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What the export dialog exports: the chosen channels of one week as dated
// programmes, read from the week store by the day view's rules.
namespace WeekExport {

// The converter's files, looked up in the program directory. The converter is
// built in here, so only its settings file decides whether export is offered;
// the library's name is kept for the installations that still carry it.
inline const char *ConverterLibraryFile = "txt2jtv.dll";
inline const char *ConverterSettingsFile = "txt2jtv.ini";

bool ExportOffered();

// The options of "txt2jtv.ini", section [JTV].
struct TExportOptions
{
    // XMLTV times carry the local offset of each moment, or this fixed one.
    bool localZone = true;
    int zoneOffsetSeconds = 0;
    // JTV entry names in UTF-8 (marked so in the archive) instead of code page 866.
    bool utf8Names = false;
};
// A missing file gives the defaults; a value the export cannot use is an error.
bool ReadExportOptions(const QString &path, TExportOptions *options, QString *error);

struct TProgramme
{
    // Wall-clock date and time as the listing states them after the channel's
    // correction, kept in a UTC QDateTime only so that arithmetic never meets
    // a daylight-saving gap.
    QDateTime start;
    QString title;
    // The lines without a leading time that follow the programme line.
    QString description;
};

struct TChannelWeek
{
    QString name;
    QString fileName;
    QList<TProgramme> programmes;
};

// The Monday of a week directory "ddmmyyyy/"; invalid when it names no date.
QDate WeekMondayOf(const QString &weekDir);

// One channel's programmes in listing order. Day block k is Monday + k; inside
// a block a time earlier than the one before means the listing has passed
// midnight, and from there on the programmes belong to the next date. The
// correction moves each start by its hours and minutes.
bool CollectChannel(const QString &weekDir, const QDate &monday, const WeekStore::TChannelIndexEntry &channel,
                    TChannelWeek *out, QString *error);

// A channel as a list shows it: its place among the entries of "aplp.dat" and
// its display name. Two channels may share a name; the place tells them apart.
struct TChannelRef
{
    int row = -1;
    QString name;
};

// The channels of the week in the order given. A reference whose place no
// longer holds its name (the index changed meanwhile) is refused rather than
// exporting another channel. Fails on the first channel that cannot be read.
bool CollectChannels(const QString &weekDir, const QList<TChannelRef> &channels, QList<TChannelWeek> *out,
                     QString *error);

// By display name alone: the n-th time a name is given it takes the n-th index
// entry of that name, so a name given twice exports both of its channels.
bool CollectChannels(const QString &weekDir, const QStringList &names, QList<TChannelWeek> *out, QString *error);

} // namespace WeekExport
