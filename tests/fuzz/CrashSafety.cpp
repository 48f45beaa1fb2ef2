// Kills operations that rewrite files with SIGKILL at random moments and
// checks what they leave: every file holds its old or its new content (the
// download's index: whole lines of the new one; its two settings: each old or
// new), the next start reads the
// store, and the next run of the operation ends in exactly the state an
// uninterrupted run leaves, with no work file left behind.
//
//   crash_safety [--kills N] [--seed S]      the test (42 kills by default)
//   crash_safety --child OP DIR               one run of OP in DIR, after "go"
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/download/TListingsUpdater.h"
#include "skarvel/store/Administration.h"
#include "skarvel/store/TimeShift.h"
#include "skarvel/store/WeekStore.h"
#include "skarvel/store/TSelectionStore.h"
#include "skarvel/store/XmltvImport.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <signal.h>

namespace {

const QStringList Operations = {QStringLiteral("selection"), QStringLiteral("timeshift"),
                                QStringLiteral("download"),  QStringLiteral("channel"),
                                QStringLiteral("week"),      QStringLiteral("settings"),
                                QStringLiteral("import")};

using TSnapshot = QMap<QString, QByteArray>;

QByteArray Cp1251(const QString &text)
{
    return TextFile::Encode(text);
}

void put(const QString &dir, const QString &rel, const QByteArray &bytes)
{
    const QString path = dir + QLatin1Char('/') + rel;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
}

// The store every operation starts from.
void makeFixture(const QString &dir)
{
    put(dir, QStringLiteral("dats.dat"), Cp1251("29.12.2003\r\n05.01.2004\r\n"));
    put(dir, QStringLiteral("times.dat"), Cp1251("Первый|1|0\r\nК2|2|0\r\nТретий|3|0\r\n"));
    for (const char *week : {"29122003", "05012004"}) {
        const QString w = QLatin1String(week) + QLatin1Char('/');
        put(dir, w + QStringLiteral("aplp.dat"), Cp1251("Первый:k1.txt\r\nК2:k2.txt\r\nТретий:k3.txt\r\n"));
        for (int k = 1; k <= 3; ++k)
            put(dir, w + QStringLiteral("k%1.txt").arg(k),
                Cp1251(QStringLiteral("Шапка\r\n\r\n07:00 Утро %1\r\n\r\n20:00 Вечер\r\n").arg(k)));
        put(dir, w + QStringLiteral("selpn"), Cp1251("07:00 Утро 1 - Первый\r\n"));
    }
    put(dir, QStringLiteral("config/Plinvast/skarvel.conf"), "[Main]\nLang=eng\nlastdate=05.01.2004\n");
    // The offers of the next week, and a listing an earlier download wrote
    // but never indexed.
    put(dir, QStringLiteral("files.dat"), "K1:k1.txt\r\nK2:k2.txt\r\nK3:k3.txt\r\nK4:k4.txt");
    put(dir, QStringLiteral("12012004/k4.txt"), "orphan\r\n");
    // A guide for the last week: its three channels replaced and a fourth added.
    QByteArray guide = "<tv>\n";
    for (const char *id : {"k1", "k2", "k3", "k5"})
        guide += QByteArray("<channel id=\"") + id + "\"><display-name>" + id + "</display-name></channel>\n";
    for (int day = 5; day <= 11; ++day)
        for (const char *id : {"k1", "k2", "k3", "k5"})
            guide += QByteArray("<programme start=\"200401") + QByteArray::number(day).rightJustified(2, '0') +
                     "080000 +0000\" channel=\"" + id + "\"><title>News " + id + "</title></programme>\n";
    put(dir, QStringLiteral("guide.xml"), guide + "</tv>\n");
}


bool fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    return false;
}

// The operation itself, run in the child with the program directory as the
// working directory. 0 when it succeeded.
int runOperation(const QString &op)
{
    QString error;
    bool ok = false;
    if (op == QLatin1String("selection")) {
        TSelectionStore store;
        ok = store.LoadWeek(QStringLiteral("05012004/"), &error);
        store.SetLines(0, {QStringLiteral("07:00 Утро 1 - Первый"), QStringLiteral("20:00 Вечер - К2"),
                           QStringLiteral("21:00 Ночь - Третий")});
        ok = ok && store.SaveDay(0, &error);
    } else if (op == QLatin1String("timeshift")) {
        ok = TimeShift::StoreShift(QStringLiteral("К2"), -5, 30, &error);
    } else if (op == QLatin1String("download")) {
        // The check decides by "lastdate" whether the week is new; a new week
        // is fetched from its start: the folder with an emptied index, three
        // of the four offered channels (each listing before its index line),
        // then the week is registered.
        TSettingsStore settings;
        const QString week = QStringLiteral("12.01.2004");
        ok = settings.ReadText(QStringLiteral("Main"), QStringLiteral("lastdate")) == week;
        if (!ok) {
            QString weekDir;
            bool added = false;
            ok = TListingsUpdater::PrepareWeekDirectory(true, week, &weekDir, &error) == TListingsUpdater::Result::Ok &&
                 TListingsUpdater::RemoveOrphanListings(weekDir, &error);
            QList<QByteArray> index;
            for (int k = 1; ok && k <= 3; ++k) {
                ok = TListingsUpdater::StoreListing(weekDir, QStringLiteral("k%1.txt").arg(k),
                                                    QByteArray(4000 * k, 'x') + "\r\n", &error);
                index << "K" + QByteArray::number(k) + ":k" + QByteArray::number(k) + ".txt";
            }
            ok = ok && TListingsUpdater::CommitListings(weekDir, index, &error) &&
                 TListingsUpdater::FinishNewWeek(settings, week, &added, &error);
        }
    } else if (op == QLatin1String("channel")) {
        ok = Administration::DeleteChannel(QStringLiteral("05012004/"), QStringLiteral("К2"), nullptr, &error);
    } else if (op == QLatin1String("week")) {
        QStringList weeks;
        ok = WeekStore::ReadWeekList(&weeks, &error);
        const auto result = ok ? Administration::DeleteWeek(QStringLiteral("29.12.2003"), QStringLiteral("05.01.2004"),
                                                            &weeks, &error)
                               : Administration::TWeekDeletion::ListNotWritten;
        // Run again after a kill, the folder may already be gone.
        ok = result == Administration::TWeekDeletion::Deleted || result == Administration::TWeekDeletion::DirectoryFailed;
    } else if (op == QLatin1String("import")) {
        // An import that replaces a week's listings and adds a channel to its index.
        struct TReplaceAll : TXmltvImport::TOutputs
        {
            TXmltvImport::TAnswer AskReplace(const TXmltvImport::TWeekPlan &) override
            {
                return TXmltvImport::TAnswer::Replace;
            }
            bool Progress(int) override { return true; }
        } outputs;
        TXmltvGuide::TOptions options;
        options.zone = QTimeZone::utc();
        TXmltvImport import(options);
        ok = import.Run(QStringLiteral("guide.xml"), &outputs, &error) == TXmltvImport::TResult::Done;
    } else if (op == QLatin1String("settings")) {
        TSettingsStore settings;
        ok = settings.WriteText(QStringLiteral("Main"), QStringLiteral("Lang"), QStringLiteral("rus"));
        error = settings.LastError();
    } else if (op == QLatin1String("start")) {
        // What a start reads: the settings, the week list, the last week's
        // index and selections, each channel's correction; and the leftovers
        // of a killed replace it removes on the way.
        TSettingsStore settings;
        QStringList weeks;
        TextFile::RemoveReplaceLeftovers(QStringLiteral("."));
        ok = WeekStore::FinishWeekSwitches(&error) && WeekStore::ReadWeekList(&weeks, &error);
        const QString weekDir = WeekNaming::WeekDirectoryOf(weeks.value(weeks.size() - 1));
        TextFile::RemoveReplaceLeftovers(weekDir);
        QList<WeekStore::TChannelIndexEntry> entries;
        ok = ok && WeekStore::ReadChannelIndex(weekDir, &entries, &error);
        TSelectionStore store;
        ok = ok && store.LoadWeek(weekDir, &error);
        for (const auto &entry : entries) {
            WeekStore::TShift shift;
            QStringList lines;
            ok = ok && WeekStore::LookupShift(entry.name, &shift, &error) &&
                 WeekStore::ReadListingLines(weekDir, entry.fileName, &lines, &error);
        }
    }
    if (!ok)
        std::fprintf(stderr, "%s: %s\n", qPrintable(op), qPrintable(error));
    return ok ? 0 : 1;
}

int child(const QString &op, const QString &dir)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + QStringLiteral("/config")));
    QDir::setCurrent(dir);
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    const int rc = runOperation(op);
    std::cout << "done" << std::endl;
    return rc;
}

struct TChild
{
    QProcess process;
    bool Start(const QString &op, const QString &dir)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), op, dir});
        if (!process.waitForStarted(10000))
            return false;
        while (!process.canReadLine())
            if (!process.waitForReadyRead(10000))
                return false;
        return process.readLine().trimmed() == "ready";
    }
    void Go() { process.write("go\n"), process.waitForBytesWritten(1000); }
};

// Runs the operation to its end; false when it fails or does not end.
bool runToEnd(const QString &op, const QString &dir, qint64 *micros = nullptr)
{
    TChild c;
    if (!c.Start(op, dir))
        return fail(QStringLiteral("%1 does not start").arg(op));
    QElapsedTimer t;
    t.start();
    c.Go();
    while (!c.process.canReadLine() && c.process.waitForReadyRead(30000)) {
    }
    if (micros)
        *micros = t.nsecsElapsed() / 1000;
    c.process.closeWriteChannel();
    if (!c.process.waitForFinished(30000))
        return fail(QStringLiteral("%1 does not end").arg(op));
    return c.process.exitStatus() == QProcess::NormalExit && c.process.exitCode() == 0;
}

// Work files an interrupted operation may leave until its next run.
bool isWorkFile(const QString &rel)
{
    // A replace's temporary file beside its target, or a channel deletion's
    // note of the files it removes, which the next run of the same operation
    // removes (the last check below holds it to that).
    static const QRegularExpression temporary(QStringLiteral(
        "(\\.tmp|\\.[A-Za-z0-9]{6}|\\.[0-9a-f]{8}\\.part|/deleting\\.dat|skarvel\\.conf\\.lock)$"));
    // A week switch stages its files in the week's own folder until the next start.
    return temporary.match(rel).hasMatch() || rel.contains(QLatin1String("/.switch/"));
}

bool linesPrefix(const QByteArray &part, const QByteArray &whole)
{
    return whole.startsWith(part) && (part.isEmpty() || part.endsWith("\r\n"));
}

bool checkKilled(const QString &op, const TSnapshot &before, const TSnapshot &after, const TSnapshot &now)
{
    QSet<QString> names;
    for (const TSnapshot *s : {&before, &after, &now})
        for (auto it = s->cbegin(); it != s->cend(); ++it)
            names.insert(it.key());
    bool ok = true;
    for (const QString &name : names) {
        const bool inNow = now.contains(name);
        if (inNow && isWorkFile(name) && !before.contains(name) && !after.contains(name))
            continue;
        const QByteArray value = now.value(name);
        const bool old = inNow == before.contains(name) && (!inNow || value == before.value(name));
        const bool fresh = inNow == after.contains(name) && (!inNow || value == after.value(name));
        // The download appends the index line by line: whole lines only.
        const bool growing = op == QLatin1String("download") && name.endsWith(QLatin1String("aplp.dat")) && inNow &&
                             linesPrefix(value, after.value(name));
        // It also sets two settings, one write each: every line old or new.
        bool stepwise = op == QLatin1String("download") && name.endsWith(QLatin1String("skarvel.conf")) && inNow;
        for (const QByteArray &line : value.split('\n'))
            stepwise = stepwise && (before.value(name).split('\n').contains(line) ||
                                    after.value(name).split('\n').contains(line));
        if (!old && !fresh && !growing && !stepwise)
            ok = fail(QStringLiteral("%1: \"%2\" is neither old nor new: %3")
                          .arg(op, name, QString::fromLatin1(value.left(80).toPercentEncoding(" "))));
    }
    return ok;
}

// After the next start a week an import was switching is all old or all new.
bool weekWhole(const QString &op, const TSnapshot &before, const TSnapshot &after, const TSnapshot &now)
{
    if (op != QLatin1String("import"))
        return true;
    int olds = 0, news = 0;
    for (const char *name : {"05012004/k1.txt", "05012004/k2.txt", "05012004/k3.txt", "05012004/k5.txt",
                             "05012004/aplp.dat"}) {
        const QString rel = QLatin1String(name);
        olds += now.contains(rel) == before.contains(rel) && now.value(rel) == before.value(rel);
        news += now.contains(rel) == after.contains(rel) && now.value(rel) == after.value(rel);
    }
    if (olds == 5 || news == 5)
        return true;
    return fail(QStringLiteral("import: after the next start the week is half old (%1 of 5 files), half new (%2)")
                    .arg(olds)
                    .arg(news));
}

int test(int kills, quint32 seed)
{
    QRandomGenerator random(seed);
    std::printf("seed %u\n", seed);
    QTemporaryDir root;
    // Each operation once, whole: the new state and how long it takes.
    QMap<QString, TSnapshot> before, after;
    QMap<QString, qint64> micros;
    for (const QString &op : Operations) {
        const QString dir = root.filePath(QStringLiteral("whole-") + op);
        makeFixture(dir);
        before[op] = FolderSnapshot(dir);
        if (!runToEnd(op, dir, &micros[op]))
            return fail(QStringLiteral("%1 fails even without a kill").arg(op)), 1;
        after[op] = FolderSnapshot(dir);
        if (op == QLatin1String("download") && after[op].contains(QStringLiteral("12012004/k4.txt")))
            return fail(QStringLiteral("download: the listing no index names is still there")), 1;
        std::printf("%-10s %6lld us\n", qPrintable(op), static_cast<long long>(micros[op]));
    }

    int failures = 0;
    for (int i = 0; i < kills; ++i) {
        const QString op = Operations.at(i % Operations.size());
        const QString dir = root.filePath(QStringLiteral("kill-%1").arg(i));
        makeFixture(dir);
        TChild c;
        if (!c.Start(op, dir))
            return fail(QStringLiteral("%1 does not start").arg(op)), 1;
        // Anywhere from before the first write to just after the last.
        const qint64 delay = qint64(random.bounded(quint32(micros[op] * 5 / 4 + 1)));
        c.Go();
        QElapsedTimer t;
        t.start();
        while (t.nsecsElapsed() / 1000 < delay) {
        }
        ::kill(pid_t(c.process.processId()), SIGKILL);
        c.process.waitForFinished(10000);

        bool ok = checkKilled(op, before[op], after[op], FolderSnapshot(dir));
        ok = (runToEnd(QStringLiteral("start"), dir) || fail(op + QStringLiteral(": the next start fails"))) && ok;
        ok = weekWhole(op, before[op], after[op], FolderSnapshot(dir)) && ok;
        ok = (runToEnd(op, dir) || fail(op + QStringLiteral(": the next run fails"))) && ok;
        const TSnapshot end = FolderSnapshot(dir);
        if (end != after[op]) {
            QStringList differing;
            for (const QString &name : QSet<QString>(end.keyBegin(), end.keyEnd()) +
                                           QSet<QString>(after[op].keyBegin(), after[op].keyEnd()))
                if (end.value(name) != after[op].value(name) || end.contains(name) != after[op].contains(name))
                    differing << name;
            ok = fail(op + QStringLiteral(": the next run does not end in the state of a whole run (") +
                      differing.join(QStringLiteral(", ")) + QLatin1Char(')'));
        }
        if (!ok) {
            ++failures;
            std::fprintf(stderr, "kill %d (%s after %lld us) failed; seed %u\n", i, qPrintable(op),
                         static_cast<long long>(delay), seed);
        }
        QDir(dir).removeRecursively();
    }
    std::printf("%d kills, %d failed\n", kills, failures);
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--child"))
        return child(args.at(2), args.at(3));
    int kills = 42;
    quint32 seed = QRandomGenerator::global()->generate();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--kills"))
            kills = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--seed"))
            seed = args.at(i + 1).toUInt();
    }
    return test(kills, seed);
}
