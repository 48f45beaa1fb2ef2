#pragma once

#include "skarvel/store/XmltvGuide.h"

#include <QList>
#include <QString>
#include <QStringList>

class TSettingsStore;

// Opens an XMLTV guide straight into the week store of the working directory:
// per week the guide covers, the week directory, its listing files, "aplp.dat"
// and the line in "dats.dat", as a download of the same guide published by
// skarvel-publish leaves them. A week that exists is updated like a same-week
// download: new channels are appended, listings it already holds are replaced
// only when the user agrees, and nothing else in the directory (selections)
// is touched.
//
// Three steps, so a window can run the slow ones off its thread and ask its
// questions in between: Read (parse and convert), Plan (compare with the
// store), Write. Run does all three for the command line and tests.
class TXmltvImport
{
public:
    // Settings of the import, remembered in section Main.
    static TXmltvGuide::TOptions LoadOptions(TSettingsStore &settings);
    static bool SaveOptions(TSettingsStore &settings, const QString &zoneText, int dayStartHour);
    static QString ZoneText(TSettingsStore &settings);

    struct TWeekPlan
    {
        QDate monday;
        QString label;       // "dd.mm.yyyy", as the publisher labels it
        QString weekDir;     // "ddmmyyyy/"
        bool registered = false;   // "dats.dat" already names the week
        bool hasIndex = false;     // the directory already has an "aplp.dat"
        QList<QByteArray> indexLines;                   // the index as it is now
        QList<TXmltvGuide::TWeekChannel> added;         // channels the week lacks
        QList<TXmltvGuide::TWeekChannel> present;       // channels it already holds (same file)
        QStringList presentNames;                       // their names as the index has them
        bool replacePresent = false;
    };

    enum class TAnswer { Replace, Keep, Cancel };

    // What an import asks and reports; the receiving panel and the command
    // line implement it.
    class TOutputs
    {
    public:
        virtual ~TOutputs() = default;
        // Asked, before anything is written, for each week that already holds
        // listings of some of the guide's channels.
        virtual TAnswer AskReplace(const TWeekPlan &week) = 0;
        // 0..100 over the whole import; false stops it.
        virtual bool Progress(int percent) = 0;
    };

    struct TSummary
    {
        int weeks = 0;          // weeks written
        int newWeeks = 0;       // of them, weeks added to "dats.dat"
        int added = 0;          // channels appended to a week's index
        int replaced = 0;       // listings replaced
        int kept = 0;           // listings left as they were at the user's word
        QStringList registered; // labels added to "dats.dat", in that order
    };

    // Unreadable: the guide could not be read and nothing was written.
    // WriteFailed: a file could not be written; the weeks finished before it
    // (Summary) stay complete.
    enum class TResult { Done, Cancelled, Unreadable, WriteFailed };

    explicit TXmltvImport(const TXmltvGuide::TOptions &options) : guide_(options) {}

    // Reads and converts the file (.xml or .xml.gz, a regular file only), as
    // a stream. False with a message naming the file, and line and column for
    // a broken guide; Cancelled() when the progress callback stopped it.
    bool Read(const QString &path, QString *error, const TXmltvGuide::TProgress &progress = {});
    bool Cancelled() const { return cancelled_; }
    const TXmltvGuide &Guide() const { return guide_; }

    // Compares the guide's weeks with the store; reads only.
    bool Plan(QList<TWeekPlan> *plans, QString *error);

    // Writes the planned weeks, oldest first, each complete before the next:
    // listing files, then the index, then "dats.dat". progress gets the files
    // written and the total; returning false stops before the next week.
    bool Write(const QList<TWeekPlan> &plans, QString *error, const TXmltvGuide::TProgress &progress = {});
    const TSummary &Summary() const { return summary_; }

    TResult Run(const QString &path, TOutputs *outputs, QString *error);

private:
    TXmltvGuide guide_;
    TSummary summary_;
    bool cancelled_ = false;
};
