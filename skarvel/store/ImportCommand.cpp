/*
 * Runs an import without a window. It picks the text language from the saved setting, answers
 * --help before any parsing, then lets the parsed options override the saved import options for
 * this run only. It then takes the single-instance lock, finishes pending week switches and runs
 * TXmltvImport, with TConsoleOutputs answering the replace questions on the terminal. Each step
 * that fails returns its own exit code before the later steps run.
 */
#include "skarvel/store/ImportCommand.h"

#include "common/SingleInstance.h"
#include "common/TSettingsStore.h"
#include "skarvel/store/ImportTexts.h"
#include "skarvel/store/WeekStore.h"
#include "skarvel/store/XmltvImport.h"
#include "common/TTextTable.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLockFile>
#include <QTextStream>
#include <cstring>
#include <unistd.h>

namespace ImportCommand {

namespace {

using ImportTexts::Id;
using ImportTexts::Text;

class TConsoleOutputs : public TXmltvImport::TOutputs
{
public:
    TConsoleOutputs(bool replace, QTextStream &out) : replace_(replace), out_(out) {}

    // With --replace, every week is answered Replace without printing; otherwise the question goes
    // to stdout.
    TXmltvImport::TAnswer AskReplace(const TXmltvImport::TWeekPlan &week) override
    {
        const QString question = ImportTexts::AskReplace(week.label, week.presentNames);
        if (replace_)
            return TXmltvImport::TAnswer::Replace;
        // Without a terminal to answer on, the listings the store holds stay.
        if (!isatty(STDIN_FILENO)) {
            // The question is printed with the answer given, so a log shows what was decided for
            // each week.
            out_ << question << " -> " << "no (--replace)" << Qt::endl;
            return TXmltvImport::TAnswer::Keep;
        }
        out_ << question << " [y/N] " << Qt::flush;
        QTextStream in(stdin);
        // Only an answer starting with "y" or the Russian letter replaces; an empty line or end of
        // input keeps the listings.
        const QString answer = in.readLine().trimmed().toLower();
        const bool yes = answer.startsWith(QLatin1Char('y')) || answer.startsWith(QChar(0x434)); // "д"
        return yes ? TXmltvImport::TAnswer::Replace : TXmltvImport::TAnswer::Keep;
    }

    bool Progress(int percent) override { return true; }

private:
    bool replace_;
    QTextStream &out_;
};

} // namespace

namespace {

// Scans the raw arguments before the parser runs, so "-h" or "--help" anywhere, even beside
// invalid options, prints the usage and exits with 0.
bool HelpAsked(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

} // namespace

int Run(int argc, char *argv[])
{
    // The application object exists and is named before the settings store is created and before
    // the parser reads QCoreApplication::arguments().
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("skarvel"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    TSettingsStore settings;
    // Any value other than "rus", a missing setting included, selects English.
    TTextTable::SetLanguageOffset(settings.ReadText(QStringLiteral("Main"), QStringLiteral("Lang")) ==
                                          QLatin1String("rus")
                                      ? TTextTable::Russian
                                      : TTextTable::English);

    // What the command line can ask, said on the terminal rather than by opening the window.
    if (HelpAsked(argc, argv)) {
        out << Text(Id::Usage) << Qt::endl;
        return 0;
    }

    QCommandLineParser parser;
    const QCommandLineOption import(QStringLiteral("import"), QStringLiteral("The XMLTV guide to open."),
                                    QStringLiteral("guide"));
    const QCommandLineOption zone(QStringLiteral("time-zone"),
                                  QStringLiteral("Time zone of the guide's times (default: the one last chosen)."),
                                  QStringLiteral("zone"));
    const QCommandLineOption dayStart(QStringLiteral("day-start"),
                                      QStringLiteral("Hour a TV day starts at (default: the one last chosen)."),
                                      QStringLiteral("hour"));
    const QCommandLineOption replace(QStringLiteral("replace"),
                                     QStringLiteral("Replace listings a week already holds without asking."));
    parser.addOptions({import, zone, dayStart, replace});
    // Exit 1 for an unknown option, a missing or empty --import, or any positional argument. In
    // the last two cases parse() succeeded and errorText() is empty, so only the usage line says
    // what is wrong.
    if (!parser.parse(QCoreApplication::arguments()) || parser.value(import).isEmpty() ||
        !parser.positionalArguments().isEmpty()) {
        err << parser.errorText() << Qt::endl << Text(Id::Usage) << Qt::endl;
        return 1;
    }

    // Options given here serve this run only; the remembered ones are the window's.
    TXmltvGuide::TOptions options = TXmltvImport::LoadOptions(settings);
    if (parser.isSet(zone)) {
        // An unrecognised zone yields an invalid zone, which is reported here rather than passed
        // to the import.
        options.zone = TXmltvGuide::ZoneFrom(parser.value(zone));
        if (!options.zone.isValid()) {
            err << "skarvel: unknown time zone \"" << parser.value(zone) << "\"" << Qt::endl;
            return 1;
        }
    }
    if (parser.isSet(dayStart)) {
        bool ok = false;
        options.dayStartHour = parser.value(dayStart).toInt(&ok);
        // Text that is not a number, or an hour outside 0 to 23 such as "24", ends the run with
        // exit 1.
        if (!ok || options.dayStartHour < 0 || options.dayStartHour > 23) {
            err << "skarvel: the day start must be an hour from 0 to 23" << Qt::endl;
            return 1;
        }
    }

    QLockFile instance(InstanceLockPath(QStringLiteral("Skarvel24")));
    // A stale time of 0 means the lock is never dropped for its age alone, and tryLock(0) tries
    // once without waiting; a held lock gives exit 4.
    instance.setStaleLockTime(0);
    if (!instance.tryLock(0)) {
        err << Text(Id::Running) << Qt::endl;
        return 4;
    }

    QString error;
    // Unfinished week switches are completed first; if that fails, nothing is imported and the
    // exit code is 3.
    if (!WeekStore::FinishWeekSwitches(&error)) {
        err << Text(Id::Failed).arg(error) << Qt::endl;
        return 3;
    }
    TXmltvImport importer(options);
    TConsoleOutputs outputs(parser.isSet(replace), out);
    switch (importer.Run(parser.value(import), &outputs, &error)) {
    case TXmltvImport::TResult::Done: {
        const TXmltvImport::TSummary &s = importer.Summary();
        out << ImportTexts::Done(s.weeks, s.newWeeks, s.added, s.replaced, s.kept) << Qt::endl;
        return 0;
    }
    case TXmltvImport::TResult::Cancelled:
        out << Text(Id::Cancelled) << Qt::endl;
        return 5;
    case TXmltvImport::TResult::Unreadable:
        err << Text(Id::Failed).arg(error) << Qt::endl << Text(Id::NothingWritten) << Qt::endl;
        return 2;
    case TXmltvImport::TResult::WriteFailed:
        // A write failure leaves the switch and is reported below, together with what had already
        // been written.
        break;
    }
    // The summary still counts the weeks written before the failure; it goes to stdout after the
    // error on stderr, and only when at least one week was written.
    const TXmltvImport::TSummary &s = importer.Summary();
    err << Text(Id::Failed).arg(error) << Qt::endl;
    if (s.weeks > 0)
        out << ImportTexts::Done(s.weeks, s.newWeeks, s.added, s.replaced, s.kept) << Qt::endl;
    return 3;
}

} // namespace ImportCommand
