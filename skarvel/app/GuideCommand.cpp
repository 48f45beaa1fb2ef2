/*
 * Runs the guide commands without the window. Requested scans the raw arguments. Run parses the
 * options drawn from the shared option table, accepts exactly one command with only its own
 * options, takes the window's instance lock and hands over to AddGuide or Refresh. Refresh first
 * finishes pending week switches, then downloads through a TTransferSession that reads its proxy
 * and timeout from the settings, and waits in a local event loop for Finished. Errors go to stderr
 * with a "skarvel: " prefix.
 */
#include "skarvel/app/GuideCommand.h"

#include "common/Messages.h"
#include "common/SettingsKeys.h"
#include "common/SingleInstance.h"
#include "common/TClock.h"
#include "common/TSettingsStore.h"
#include "common/TTextTable.h"
#include "skarvel/app/TSkarvelApp.h"
#include "skarvel/guides/GuideAddresses.h"
#include "skarvel/guides/TGuideRefresh.h"
#include "skarvel/net/TTransferSession.h"
#include "skarvel/settings/TSecretStore.h"
#include "skarvel/store/WeekStore.h"
#include "skarvel/store/XmltvGuide.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLockFile>
#include <QTextStream>
#include <cstring>

namespace GuideCommand {

namespace {

// The guide command's options; their spelling and help are the program's one
// option table, which --help lists.
const QStringList OptionNames = {QStringLiteral("add-guide"), QStringLiteral("time-zone"), QStringLiteral("day-start"),
                                 QStringLiteral("every"),     QStringLiteral("refresh"),   QStringLiteral("all")};

QString Usage()
{
    return Messages::Say(
        "Usage: skarvel --add-guide URL [--time-zone ZONE] [--day-start HOUR] [--every HOURS]\n"
        "       skarvel --refresh [--all]\n"
        "Run while Skarvel's window is closed.",
        "Использование: skarvel --add-guide АДРЕС [--time-zone ПОЯС] [--day-start ЧАС] [--every ЧАСОВ]\n"
        "               skarvel --refresh [--all]\n"
        "Запускайте, когда окно Skarvel закрыто.");
}

// The proxy of the Options panel, as the window keeps it: the fields in the
// settings file, the password in the desktop's secret store.
TProxyParameters ProxyOf(TSettingsStore &settings)
{
    TProxyParameters p;
    p.use = settings.ReadFlag(SettingsKeys::ProxyUse);
    p.host = settings.ReadText(SettingsKeys::ProxyHost);
    p.port = settings.ReadText(SettingsKeys::ProxyPort);
    p.passwordRequired = settings.ReadFlag(SettingsKeys::ProxyAuth);
    p.login = settings.ReadText(SettingsKeys::ProxyLogin);
    // The password is read only when the proxy is on, needs a password and the save flag is set.
    if (p.use && p.passwordRequired && settings.ReadFlag(SettingsKeys::ProxySave))
        TSecretStore::Read(TSecretStore::ProxyPasswordKey(), &p.password);
    return p;
}

int AddGuide(TSettingsStore &settings, const QCommandLineParser &parser, QTextStream &out, QTextStream &err)
{
    TGuideAddress a;
    a.url = parser.value(QStringLiteral("add-guide")).trimmed();
    a.zone = parser.value(QStringLiteral("time-zone")).trimmed();
    bool ok = true;
    // Each number is parsed only when its option is given. A non-number such as "6h" replaces
    // every other check with one message.
    if (parser.isSet(QStringLiteral("day-start")))
        a.dayStartHour = parser.value(QStringLiteral("day-start")).toInt(&ok);
    if (ok && parser.isSet(QStringLiteral("every")))
        a.everyHours = parser.value(QStringLiteral("every")).toInt(&ok);
    QString bad = ok ? GuideAddresses::CheckOptions(a)
                     : Messages::Say("--day-start and --every take whole numbers", "--day-start и --every принимают целые числа");
    QList<TGuideAddress> list = GuideAddresses::Load(settings);
    // A duplicate is an exact text match of the trimmed URL; the first error found is kept.
    for (const TGuideAddress &have : list)
        if (bad.isEmpty() && have.url == a.url)
            bad = Messages::Say("The address is in the list already: %1", "Адрес уже есть в списке: %1").arg(a.url);
    if (!bad.isEmpty()) {
        err << "skarvel: " << bad << Qt::endl;
        return 1;
    }
    list.append(a);
    // A failed write exits with 3 and prints the store's own error.
    if (!GuideAddresses::Save(settings, list)) {
        err << "skarvel: " << settings.LastError() << Qt::endl;
        return 3;
    }
    // Prints the hours stored in the new entry, whether given on the command line or left at the
    // default.
    out << Messages::Say("Guide address added: %1 (every %2 h)", "Адрес телепрограммы добавлен: %1 (каждые %2 ч)")
               .arg(a.url)
               .arg(a.everyHours)
        << Qt::endl;
    return 0;
}

int Refresh(TSettingsStore &settings, bool all, QTextStream &out, QTextStream &err)
{
    QString error;
    // Week switches must be finished first; if they cannot be, nothing is downloaded and the exit
    // code is 3.
    if (!WeekStore::FinishWeekSwitches(&error)) {
        err << "skarvel: " << error << Qt::endl;
        return 3;
    }
    TTransferSession transfer;
    // Both sources read the settings each time the session asks for a value.
    transfer.SetProxySource([&settings] { return ProxyOf(settings); });
    transfer.SetTimeoutSource([&settings] {
        // The timeout is 300 when the window has stored no value.
        return settings.ReadInteger(QLatin1String(SettingsKeys::FormStorageSection), QStringLiteral("RxSpinEdit11_Value"),
                                    300);
    });
    TGuideRefresh refresh(transfer, settings, TClock::Instance());
    // --all takes every address; otherwise only the due ones are taken. An empty list exits with 0
    // and a note.
    const QStringList urls = all ? refresh.All() : refresh.Due();
    if (urls.isEmpty()) {
        out << (all ? Messages::Say("No guide addresses; add one with --add-guide",
                                    "Адресов телепрограмм нет; добавьте адрес ключом --add-guide")
                    : Messages::Say("No guide address is due", "Ни одному адресу еще не время обновляться"))
            << Qt::endl;
        return 0;
    }
    QEventLoop loop;
    // Connected before Start; loop.exec then runs until the refresh reports Finished.
    QObject::connect(&refresh, &TGuideRefresh::Finished, &loop, &QEventLoop::quit);
    if (!refresh.Start(urls, &error)) {
        err << "skarvel: " << error << Qt::endl;
        return 2;
    }
    loop.exec();
    bool failed = false;
    // Each outcome is printed, failures to stderr; any failure makes the exit code 2.
    for (const TGuideRefresh::TOutcome &o : refresh.Outcomes()) {
        const bool bad = o.kind == TGuideRefresh::TOutcome::Kind::Failed;
        failed = failed || bad;
        (bad ? err : out) << TGuideRefresh::OutcomeText(o) << Qt::endl;
    }
    return failed ? 2 : 0;
}

} // namespace

bool Requested(int argc, char *argv[])
{
    // Runs before any Qt application exists; the 12 compared bytes are the "--add-guide=" prefix.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--refresh") == 0 || std::strcmp(argv[i], "--add-guide") == 0 ||
            std::strncmp(argv[i], "--add-guide=", 12) == 0)
            return true;
    return false;
}

int Run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("skarvel"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    TSettingsStore settings;
    const bool russian = settings.ReadText(SettingsKeys::Lang) == QLatin1String("rus");
    TTextTable::SetLanguageOffset(russian ? TTextTable::Russian : TTextTable::English);

    QCommandLineParser parser;
    // Only the rows whose last name is in OptionNames are added. A row with an English value name
    // takes a value; the rest are flags.
    for (const TCommandOption &row : CommandOptions())
        if (OptionNames.contains(row.names.last()))
            parser.addOption(row.valueEnglish
                                 ? QCommandLineOption(row.names, QString(), QString::fromUtf8(row.valueEnglish))
                                 : QCommandLineOption(row.names));
    // add is false when parsing fails, and errorText then rejects the command line below.
    const bool add = parser.parse(QCoreApplication::arguments()) && parser.isSet(QStringLiteral("add-guide"));
    const bool refresh = parser.isSet(QStringLiteral("refresh"));
    // One command at a time, and the refresh takes no options of the other.
    const bool addOnly = !parser.isSet(QStringLiteral("all"));
    const bool refreshOnly = !parser.isSet(QStringLiteral("time-zone")) && !parser.isSet(QStringLiteral("day-start")) &&
                             !parser.isSet(QStringLiteral("every"));
    // add == refresh rejects both commands together and neither command. --all belongs only to
    // --refresh; the zone, day-start and every options belong only to --add-guide; positional
    // arguments are refused.
    if (!parser.errorText().isEmpty() || add == refresh || (add && !addOnly) || (refresh && !refreshOnly) ||
        !parser.positionalArguments().isEmpty()) {
        if (!parser.errorText().isEmpty())
            err << parser.errorText() << Qt::endl;
        err << Usage() << Qt::endl;
        return 1;
    }

    QLockFile instance(InstanceLockPath(QStringLiteral("Skarvel24")));
    // With a stale time of 0, an existing lock is not taken over because of its age, and
    // tryLock(0) does not wait. The lock is held until Run returns.
    instance.setStaleLockTime(0);
    if (!instance.tryLock(0)) {
        err << Messages::Say("skarvel: the window is running; close it first (it keeps the week list in memory)",
                             "skarvel: окно программы открыто; сначала закройте его (оно держит список недель в памяти)")
            << Qt::endl;
        return 4;
    }
    return add ? AddGuide(settings, parser, out, err) : Refresh(settings, parser.isSet(QStringLiteral("all")), out, err);
}

} // namespace GuideCommand
