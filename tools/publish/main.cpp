// skarvel-publish: turns an XMLTV file into the directory a listings server
// offers to the receiving panel.
#include "skarvel/store/XmltvGuide.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("skarvel-publish"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a listings server directory (datas.dat and one ddmmyyyy/ folder per week with data.dat,\n"
        "files.dat and one Windows-1251 listing file per channel) from an XMLTV file (.xml or .xml.gz)."));
    parser.addHelpOption();
    QCommandLineOption zone({QStringLiteral("z"), QStringLiteral("time-zone")},
                            QStringLiteral("Time zone the listings are written in: an IANA name such as "
                                           "Europe/Moscow, UTC, or an offset such as +03:00. Default: the system's."),
                            QStringLiteral("zone"));
    QCommandLineOption dayStart({QStringLiteral("d"), QStringLiteral("day-start")},
                                QStringLiteral("Hour (0-23) at which a broadcast day starts; earlier programmes "
                                               "belong to the day before. Default: 6."),
                                QStringLiteral("hour"), QStringLiteral("6"));
    parser.addOption(zone);
    parser.addOption(dayStart);
    parser.addPositionalArgument(QStringLiteral("xmltv"), QStringLiteral("The XMLTV file to read."));
    parser.addPositionalArgument(QStringLiteral("directory"), QStringLiteral("The server directory to write."));
    // process() handles --help and unknown options by printing and exiting on its own, so the
    // checks below only see a parsed command line.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.size() != 2) {
        err << "skarvel-publish: expected an XMLTV file and an output directory (see --help)\n";
        return 1;
    }
    TXmltvGuide::TOptions options;
    // Without -z the zone stays as TOptions sets it; only a zone given on the command line is
    // checked, and an unrecognised one such as "Mars/Base" stops the run with exit code 1.
    if (parser.isSet(zone)) {
        options.zone = TXmltvGuide::ZoneFrom(parser.value(zone));
        if (!options.zone.isValid()) {
            err << "skarvel-publish: unknown time zone \"" << parser.value(zone) << "\"\n";
            return 1;
        }
    }
    bool ok = false;
    // The option's default is "6", so value() returns "6" when -d is absent and this check runs
    // every time; "-d 24" or "-d six" fail here with exit code 1.
    options.dayStartHour = parser.value(dayStart).toInt(&ok);
    if (!ok || options.dayStartHour < 0 || options.dayStartHour > 23) {
        err << "skarvel-publish: the day start must be an hour from 0 to 23\n";
        return 1;
    }

    QString error;
    TXmltvGuide publisher(options);
    // Exit codes separate the stages: 1 for a bad command line, 2 when the XMLTV file cannot be
    // read, 3 when the directory cannot be written.
    if (!publisher.ReadFile(args.at(0), &error)) {
        err << "skarvel-publish: " << error << "\n";
        return 2;
    }
    // Write runs only after a successful read, and reuses the same error string for its reason.
    if (!publisher.Write(args.at(1), &error)) {
        err << "skarvel-publish: " << error << "\n";
        return 3;
    }
    // The summary goes to standard output and errors go to standard error, so a caller can capture
    // them apart.
    out << "Wrote " << publisher.WeekCount() << " weeks, " << publisher.ChannelCount() << " channels, "
        << publisher.ProgrammeCount() << " programmes into " << args.at(1) << "\n";
    // The substitution note is printed only when at least one character was replaced.
    if (publisher.ReplacedCharacters() > 0)
        out << publisher.ReplacedCharacters()
            << " characters outside Windows-1251 were written as a near letter or \"?\": "
            << publisher.ReplacedSample() << "\n";
    return 0;
}
