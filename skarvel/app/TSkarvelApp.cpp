#include "skarvel/app/TSkarvelApp.h"

#include "common/Messages.h"
#include "common/ProductHome.h"
#include "common/ProgramFolders.h"
#include "common/SettingsKeys.h"
#include "common/TSettingsStore.h"
#include "common/TTextTable.h"
#include "skarvel/app/GuideCommand.h"
#include "skarvel/app/TSkarvelForm.h"
#include "skarvel/news/TNewsPageView.h"
#include "skarvel/store/ImportCommand.h"
#include "skarvel/widgets/TDialogs.h"
#include "skarvel/net/TInstanceBeacon.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

namespace {

// Qt's own window options, taken by the application itself; never listed.
const QStringList QtValueOptions = {
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"), QStringLiteral("display"), QStringLiteral("style"), QStringLiteral("stylesheet"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("geometry"), QStringLiteral("qwindowtitle"),
    QStringLiteral("qwindowicon"), QStringLiteral("session")};
const QStringList QtSwitches = {QStringLiteral("reverse")};

// Options that only say how --import works.
const QStringList ImportOnly = {QStringLiteral("time-zone"), QStringLiteral("day-start"), QStringLiteral("replace")};
// Options of the guide command, which takes its command line before this parser.
const QStringList GuideOnly = {QStringLiteral("add-guide"), QStringLiteral("every"), QStringLiteral("refresh"),
                               QStringLiteral("all")};

using Messages::Say;

QString Spelled(const TCommandOption &option)
{
    QStringList names;
    for (const QString &name : option.names)
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString text = names.join(QStringLiteral(", "));
    if (option.valueEnglish)
        text += QLatin1Char(' ') + Say(option.valueEnglish, option.valueRussian);
    return text;
}

// The executable's folder before an application object exists (the import
// runs with one of its own).
QString ExecutableFolder(const char *argv0)
{
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString target = self.symLinkTarget();
    if (!target.isEmpty())
        return QFileInfo(target).absolutePath();
    return QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
}

// Messages before the window exists speak the language the user chose last.
void UseStoredLanguage()
{
    const TSettingsStore settings;
    TTextTable::SetLanguageOffset(settings.ReadText(SettingsKeys::Lang) == QLatin1String("rus") ? TTextTable::Russian
                                                                                               : TTextTable::English);
}

// Makes the data folder the working directory of an installed program, so
// every stored file keeps its bare name; a portable folder stays as it is.
bool EnterDataFolder(const QString &programDir, QString *error)
{
    const ProgramFolders::TLayout folders = ProgramFolders::Resolve(programDir, QDir::currentPath());
    if (!ProgramFolders::Prepare(folders, error))
        return false;
    if (!QDir::setCurrent(folders.data)) {
        *error = Say("Cannot open the data folder \"%1\".", "Не удается открыть папку данных \"%1\".").arg(folders.data);
        return false;
    }
    ProgramFolders::SetCurrent(folders);
    if (!folders.portable)
        SetPageBrowserModulePath(QDir(folders.modules).filePath(QStringLiteral("skarvel_web.so")));
    return true;
}

// The command line with the guide of --import as an absolute path.
std::vector<QByteArray> WithAbsoluteGuide(int argc, char *argv[])
{
    auto absolute = [](const QByteArray &name) {
        return name.isEmpty() ? name : QFile::encodeName(QFileInfo(QFile::decodeName(name)).absoluteFilePath());
    };
    std::vector<QByteArray> arguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        const int equals = int(argument.indexOf('='));
        const QByteArray name = equals < 0 ? argument : argument.left(equals);
        const bool import = i > 0 && (name == "--import" || name == "-import");
        if (import && equals >= 0) {
            arguments.push_back(name + '=' + absolute(argument.mid(equals + 1)));
        } else if (import && i + 1 < argc) {
            arguments.push_back(argument);
            arguments.push_back(absolute(QByteArray(argv[++i])));
        } else {
            arguments.push_back(argument);
        }
    }
    return arguments;
}

int RunConsole(const TCommandLine &command)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    switch (command.action) {
    case TCommandLine::TAction::Help:
        out << UsageText() << Qt::flush;
        return 0;
    case TCommandLine::TAction::Version:
        out << "skarvel " << ProductHome::Version() << Qt::endl;
        return 0;
    default:
        err << "skarvel: " << command.error << Qt::endl << Qt::endl << UsageText() << Qt::flush;
        return 1;
    }
}

} // namespace

const std::vector<TCommandOption> &CommandOptions()
{
    static const std::vector<TCommandOption> options = {
        {{QStringLiteral("import")}, "GUIDE", "ТЕЛЕГИД",
         "Open an XMLTV guide (.xml or .xml.gz) into the week store without a window.",
         "Открыть телегид XMLTV (.xml или .xml.gz) в хранилище недель без окна."},
        {{QStringLiteral("time-zone")}, "ZONE", "ПОЯС",
         "With --import or --add-guide: the time zone to show times in (default: the one last chosen).",
         "С --import или --add-guide: часовой пояс для времени передач (по умолчанию последний выбранный)."},
        {{QStringLiteral("day-start")}, "HOUR", "ЧАС",
         "With --import or --add-guide: the hour a TV day starts at, 0 to 23 (default: the one last chosen).",
         "С --import или --add-guide: час начала телевизионных суток, от 0 до 23 (по умолчанию последний "
         "выбранный)."},
        {{QStringLiteral("replace")}, nullptr, nullptr,
         "With --import: replace listings a week already holds without asking.",
         "С --import: заменять передачи, которые уже есть в неделе, без вопроса."},
        // Handled by the guide command before this table is read; listed here for --help.
        {{QStringLiteral("add-guide")}, "URL", "АДРЕС",
         "Add an XMLTV guide address (with --time-zone, --day-start, --every) without a window.",
         "Добавить адрес телегида XMLTV (с --time-zone, --day-start, --every) без окна."},
        {{QStringLiteral("every")}, "HOURS", "ЧАСОВ",
         "With --add-guide: refresh the address every so many hours (default 12).",
         "С --add-guide: обновлять адрес каждые столько часов (по умолчанию 12)."},
        {{QStringLiteral("refresh")}, nullptr, nullptr,
         "Refresh the guide addresses whose interval has passed, a line each, without a window.",
         "Обновить адреса телегидов, чей срок прошел, по строке на адрес, без окна."},
        {{QStringLiteral("all")}, nullptr, nullptr, "With --refresh: refresh every address.",
         "С --refresh: обновить все адреса."},
        {{QStringLiteral("h"), QStringLiteral("help")}, nullptr, nullptr, "Show this list and exit.",
         "Показать этот список и выйти."},
        {{QStringLiteral("v"), QStringLiteral("version")}, nullptr, nullptr, "Show the version and exit.",
         "Показать версию и выйти."},
    };
    return options;
}

TCommandLine ParseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Qt's window options are spelled with one dash ("-platform offscreen").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const TCommandOption &row : CommandOptions())
        parser.addOption(row.valueEnglish ? QCommandLineOption(row.names, QString(), QString::fromUtf8(row.valueEnglish))
                                          : QCommandLineOption(row.names));
    for (const QString &name : QtValueOptions)
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    for (const QString &name : QtSwitches)
        parser.addOption(QCommandLineOption(name));

    TCommandLine command;
    if (!parser.parse(arguments)) {
        command.action = TCommandLine::TAction::Error;
        const QStringList unknown = parser.unknownOptionNames();
        // Qt names the option that lacks its value between quotes.
        const QString text = parser.errorText();
        const QString option = text.section(QLatin1Char('\''), 1, 1);
        command.error = unknown.isEmpty()
                            ? Say("the option needs a value: %1", "параметру нужно значение: %1")
                                  .arg(option.isEmpty() ? text : option)
                            : Say("unknown option: %1", "неизвестный параметр: %1")
                                  .arg((unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) +
                                       unknown.first());
        return command;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        command.action = TCommandLine::TAction::Help;
        return command;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        command.action = TCommandLine::TAction::Version;
        return command;
    }
    if (!parser.positionalArguments().isEmpty()) {
        command.action = TCommandLine::TAction::Error;
        command.error = Say("unexpected argument: %1 (a guide is opened with --import)",
                            "лишний аргумент: %1 (телегид открывается с --import)")
                            .arg(parser.positionalArguments().first());
        return command;
    }
    if (parser.isSet(QStringLiteral("import"))) {
        command.action = TCommandLine::TAction::Import;
        return command;
    }
    for (const QString &name : ImportOnly)
        if (parser.isSet(name)) {
            command.action = TCommandLine::TAction::Error;
            command.error = Say("--%1 is used only with --import", "--%1 используется только с --import").arg(name);
            return command;
        }
    for (const QString &name : GuideOnly)
        if (parser.isSet(name)) {
            command.action = TCommandLine::TAction::Error;
            command.error = Say("--%1 is used only with --add-guide or --refresh",
                                "--%1 используется только с --add-guide или --refresh")
                                .arg(name);
            return command;
        }
    return command;
}

QString UsageText()
{
    QStringList lines;
    lines << Say("Usage: skarvel [OPTION]...", "Запуск: skarvel [ПАРАМЕТР]...")
          << Say("Without options, opens the main window.", "Без параметров открывает главное окно.") << QString();
    int width = 0;
    for (const TCommandOption &row : CommandOptions())
        width = std::max(width, int(Spelled(row).size()));
    for (const TCommandOption &row : CommandOptions())
        lines << QStringLiteral("  ") + Spelled(row).leftJustified(width + 2) + Say(row.helpEnglish, row.helpRussian);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void SetUpSkarvelApplication()
{
    QApplication::setApplicationName(QStringLiteral("skarvel"));
    // The task bar shows the window caption on Linux desktops; a display name
    // would be appended to it, so the application title stays a version tag.
    QApplication::setApplicationVersion(ProductHome::Version());
    QApplication::setDesktopFileName(QStringLiteral("skarvel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/skarvel.svg")));
}

int RunSkarvel(int argc, char *argv[])
{
    // The guide address commands (--add-guide, --refresh) run without a window.
    if (GuideCommand::Requested(argc, argv)) {
        // The addresses and the weeks they bring live in the data folder.
        UseStoredLanguage();
        QString error;
        if (!EnterDataFolder(ExecutableFolder(argv[0]), &error)) {
            QTextStream(stderr) << "skarvel: " << error << Qt::endl;
            return 3;
        }
        return GuideCommand::Run(argc, argv);
    }

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    TCommandLine command = ParseCommandLine(arguments);
    // What is said on the terminal is said in the language the user chose
    // last; the window reads the settings only once it holds the lock.
    if (command.action != TCommandLine::TAction::Window) {
        UseStoredLanguage();
        command = ParseCommandLine(arguments);
    }
    const QString programDir = ExecutableFolder(argv[0]);

    if (command.action == TCommandLine::TAction::Import) {
        // The guide is named from where the user is, not from the data folder.
        std::vector<QByteArray> importArguments = WithAbsoluteGuide(argc, argv);
        QString error;
        if (!EnterDataFolder(programDir, &error)) {
            QTextStream(stderr) << "skarvel: " << error << Qt::endl;
            return 3;
        }
        std::vector<char *> pointers;
        for (QByteArray &argument : importArguments)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        return ImportCommand::Run(int(importArguments.size()), pointers.data());
    }
    if (command.action != TCommandLine::TAction::Window)
        return RunConsole(command);

    // Taken before anything else exists, so a second start ends without a
    // window and without writing anything. Held until the process ends.
    const QString instanceName = QStringLiteral("Skarvel24");
    const auto instance = TakeInstanceLock(instanceName);
    if (!instance) {
        // The running window is asked to come forward; this start still ends
        // silently, whether it answers or not.
        QCoreApplication app(argc, argv);
        TInstanceBeacon::AskToShow(instanceName);
        return 0;
    }

    // Qt::AA_ShareOpenGLContexts is left unset on purpose, although WebEngine
    // asks for it: it makes the application open an OpenGL context at start,
    // which cost more than the rest of the start together. The page area
    // opens the shared context itself, just before it loads the browser.
    QApplication app(argc, argv);
    SetUpSkarvelApplication();

    UseStoredLanguage();
    QString error;
    if (!EnterDataFolder(programDir, &error)) {
        TDialogs::Error(nullptr, error);
        return 3;
    }

    // The application owns the settings; the window and its panels borrow them.
    TSettingsStore settings;
    TSkarvelForm form(settings);
    TInstanceBeacon beacon;
    QObject::connect(&beacon, &TInstanceBeacon::ShowRequested, &form, [&form] {
        form.setWindowState(form.windowState() & ~Qt::WindowMinimized);
        form.show();
        form.raise();
        form.activateWindow();
    });
    beacon.Listen(instanceName);
    form.show();
    return app.exec();
}
