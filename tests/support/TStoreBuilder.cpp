/*
 * Writes the week store's files into the temp directory it holds by reference, and each call
 * rewrites a whole file from lists the builder accumulates. weeks_ collects every label, so
 * "dats.dat" lists all weeks given so far. weekDir_ is the directory of the most recent Week, and
 * Channel, MissingChannel and Selection write there, so Week comes first.
 */
#include "tests/support/TStoreBuilder.h"

#include "common/WeekNaming.h"
#include "tests/support/TestSupport.h"

#include <QFile>

TStoreBuilder::TStoreBuilder(const TTempProgramDir &dir) : dir_(dir)
{
}

TStoreBuilder &TStoreBuilder::Markers()
{
    // An existing "dats.dat" is kept so weeks written earlier survive, while "ag_news.dat" is
    // rewritten empty on each call.
    if (!QFile::exists(dir_.FilePath(QStringLiteral("dats.dat"))))
        dir_.Write(QStringLiteral("dats.dat"), QByteArray());
    dir_.Write(QStringLiteral("ag_news.dat"), QByteArray());
    return *this;
}

TStoreBuilder &TStoreBuilder::Week(const QString &label)
{
    weeks_.append(label);
    dir_.WriteLines(QStringLiteral("dats.dat"), weeks_);
    weekDir_ = WeekNaming::WeekDirectoryOf(label);
    return *this;
}

TStoreBuilder &TStoreBuilder::Channel(const QString &name, const QString &file, const QStringList &lines)
{
    // Each week directory keeps its own index lines. Before any Week, weekDir_ is empty and the
    // index goes to a plain "aplp.dat".
    QStringList &index = indexes_[weekDir_];
    index.append(name + QLatin1Char(':') + file);
    dir_.WriteLines(weekDir_ + QStringLiteral("aplp.dat"), index);
    dir_.WriteLines(weekDir_ + file, lines);
    return *this;
}

TStoreBuilder &TStoreBuilder::MissingChannel(const QString &name, const QString &file)
{
    QStringList &index = indexes_[weekDir_];
    index.append(name + QLatin1Char(':') + file);
    dir_.WriteLines(weekDir_ + QStringLiteral("aplp.dat"), index);
    return *this;
}

TStoreBuilder &TStoreBuilder::Selection(const QString &dayCode, const QStringList &lines)
{
    // The file name is the prefix plus the code, so "sr" gives weekDir_ + "selsr".
    dir_.WriteLines(weekDir_ + QStringLiteral("sel") + dayCode, lines);
    return *this;
}

TStoreBuilder &TStoreBuilder::Shifts(const QStringList &lines)
{
    dir_.WriteLines(QStringLiteral("times.dat"), lines);
    return *this;
}
