#pragma once

#include "tests/support/TestSupport.h"

#include <QMap>
#include <QString>
#include <QStringList>

// Writes a small week store into a temporary program directory, in the files'
// own formats (Windows-1251, CR LF):
//   TStoreBuilder(dir).Markers().Week("05.01.2004").Channel("Канал 1", "k1.txt", lines).Selection("sr", {...});
class TStoreBuilder
{
public:
    explicit TStoreBuilder(const TTempProgramDir &dir);

    // Both first-run markers ("dats.dat", "ag_news.dat"): the window starts as on any later day.
    TStoreBuilder &Markers();
    // Adds the week label to "dats.dat"; the next channels and selections go to its directory.
    TStoreBuilder &Week(const QString &label);
    // A line "name:file" in the week's "aplp.dat" and the channel's listing file.
    TStoreBuilder &Channel(const QString &name, const QString &file, const QStringList &lines);
    // A line in the week's "aplp.dat" whose listing file is missing.
    TStoreBuilder &MissingChannel(const QString &name, const QString &file);
    // The week's selection file of a day code ("sr" writes "selsr").
    TStoreBuilder &Selection(const QString &dayCode, const QStringList &lines);
    // The time-shift table "times.dat".
    TStoreBuilder &Shifts(const QStringList &lines);

private:
    const TTempProgramDir &dir_;
    QStringList weeks_;
    QString weekDir_;
    QMap<QString, QStringList> indexes_;
};
