// Opening an XMLTV guide into the week store: the same store a download of the
// published guide leaves, updates of existing weeks, broken and packed files,
// progress and cancel.
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/download/TListingsUpdater.h"
#include "skarvel/listings/NowView.h"
#include "skarvel/store/WeekStore.h"
#include "skarvel/store/XmltvImport.h"
#include "tests/support/TestSupport.h"

#include <QDirIterator>
#include <QSet>
#include <QThread>
#include <QProcess>
#include <QtTest>
#include <atomic>
#include <sys/stat.h>
#include <zlib.h>

namespace {

// Two broadcast weeks (day start 06:00, listings at +03:00): a morning and an
// evening every day, Monday's and Sunday's nights run past midnight, the
// latter into the next calendar week; one channel has no programmes and one
// title holds characters Windows-1251 lacks.
QByteArray makeGuide()
{
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<tv generator-info-name="skarvel test">
  <channel id="one.ru"><display-name>Первый</display-name></channel>
  <channel id="kino"><display-name>Кино: ТВ</display-name></channel>
  <channel id="silent"><display-name>Тишина</display-name></channel>
  <programme start="20261214233000 +0300" channel="one.ru"><title>Поздний фильм</title></programme>
  <programme start="20261215013000 +0300" channel="one.ru"><title>Ночной эфир</title><desc>1.30 ночи</desc></programme>
  <programme start="20261220230000 +0300" channel="one.ru"><title>Воскресенье</title></programme>
  <programme start="20261221004000 +0300" channel="one.ru"><title>Полночь</title></programme>
  <programme start="20261221070000 +0300" channel="one.ru"><title>Новая неделя</title></programme>
  <programme start="20261216190000 +0000" channel="kino"><title>Café ☃ Straße</title></programme>
  <programme start="20261216230000 +0300" channel="kino"><title>Фильм 😀</title></programme>
)";
    // Days 14 to 20 are the seven days from Monday to Sunday of the first broadcast week; each
    // gets a 06:30 morning with a description and a 21:00 evening, so every day of that week has
    // at least two programmes.
    for (int day = 14; day <= 20; ++day) {
        // The days are all two digits, so plain concatenation gives a valid stamp such as
        // "20261214" with no zero padding needed.
        const QByteArray date = "202612" + QByteArray::number(day);
        xml += "  <programme start=\"" + date + "063000 +0300\" channel=\"one.ru\"><title>Утро</title>"
               "<desc>Новости и погода</desc></programme>\n"
               "  <programme start=\"" + date + "210000 +0300\" channel=\"one.ru\"><title>Вечер</title></programme>\n";
    }
    // The guide always ends in the six bytes "</tv>\n"; guidePastTheBoundIsRefused cuts exactly
    // these off with chopped(6) to append filler before closing again.
    return xml + "</tv>\n";
}
// Built once at namespace scope and shared read-only by every test that needs the standard guide.
const QByteArray guideXml = makeGuide();

// A fixed +03:00 offset and a 06:00 day start, the same settings the round trip passes to the
// publisher as "-z +03:00 -d 6", so both paths cut days alike.
TXmltvGuide::TOptions moscowOptions()
{
    TXmltvGuide::TOptions o;
    o.zone = QTimeZone(3 * 3600);
    o.dayStartHour = 6;
    return o;
}

// Any open failure or short write aborts the run at once. The default name "guide.xml" is what the
// error messages in brokenFileWritesNothing begin with.
QString writeGuide(const QString &dir, const QByteArray &xml, const QString &name = QStringLiteral("guide.xml"))
{
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
        qFatal("cannot write the guide");
    return path;
}

// The name is always guide.xml.gz, so each call replaces the previous packed file in the shared
// work directory. gzwrite reports uncompressed bytes, which is why it is compared with the XML
// size, and gzclose must return Z_OK for the data to be complete.
QString writeGzip(const QString &dir, const QByteArray &xml)
{
    const QString path = QDir(dir).filePath(QStringLiteral("guide.xml.gz"));
    gzFile gz = gzopen(QFile::encodeName(path).constData(), "wb");
    if (!gz || gzwrite(gz, xml.constData(), unsigned(xml.size())) != int(xml.size()) || gzclose(gz) != Z_OK)
        qFatal("cannot write the packed guide");
    return path;
}

// Every file below the directory, by relative path.
QMap<QString, QByteArray> tree(const QString &root)
{
    // Keys are paths relative to the root and QMap keeps them sorted, so two trees compare equal
    // only if they hold the same names with byte-identical contents. An unreadable file counts as
    // empty.
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        out.insert(QDir(root).relativeFilePath(path), f.readAll());
    }
    return out;
}

// A missing file yields an empty array, which downloadPublished then hands on as that file's
// contents.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The download's own file steps over a published directory, every channel
// marked, one week after the other, oldest first: what the receiving panel
// leaves after a check and a download of each week.
bool downloadPublished(const QString &www, QString *error)
{
    // The labels in datas.dat are walked from last to first, which is what makes the weeks arrive
    // oldest first.
    QList<QByteArray> labels;
    if (!TextFile::ReadLines(QDir(www).filePath(QStringLiteral("datas.dat")), &labels, error))
        return false;
    for (auto l = labels.crbegin(); l != labels.crend(); ++l) {
        const QString label = QString::fromLatin1(*l);
        // Each label maps to the server's week directory; files.dat under it lists the week's
        // channels.
        const QString serverWeek = WeekNaming::WeekDirectoryOf(label);
        QList<TListingsUpdater::TOffer> offers;
        if (TListingsUpdater::ListChannels(readFile(www + QLatin1Char('/') + serverWeek + QStringLiteral("files.dat")),
                                           TListingsUpdater::ListingMode::NewWeek, QString(), &offers,
                                           error) != TListingsUpdater::Result::Ok)
            return false;
        QString weekDir;
        // Each helper sets error on failure and the walk stops at the first one, so a partial
        // download shows up as false rather than as a half-filled tree.
        if (TListingsUpdater::PrepareWeekDirectory(true, label, &weekDir, error) != TListingsUpdater::Result::Ok)
            return false;
        QList<QByteArray> offerLines, index;
        if (!TListingsUpdater::ReadOffers(&offerLines, error))
            return false;
        // Every listed offer is taken, which is the "every channel marked" of the comment above.
        // The listing body is read straight from the published directory under the file name the
        // offer line gives.
        for (int i = 0; i < offers.size(); ++i) {
            QByteArray line;
            QString file;
            if (TListingsUpdater::ReadOffer(offerLines, i, &line, &file, error) != TListingsUpdater::Result::Ok ||
                !TListingsUpdater::StoreListing(weekDir, file, readFile(www + QLatin1Char('/') + serverWeek + file),
                                                error))
                return false;
            // The index collects each offer line in offer order; CommitListings writes it only
            // after every listing of the week has been stored.
            index << line;
        }
        if (!TListingsUpdater::CommitListings(weekDir, index, error))
            return false;
        bool added = false;
        // Whether the week was newly added is not checked; only failure of the registration or of
        // the offer cleanup stops the walk.
        if (!TListingsUpdater::RegisterWeek(label, &added, error) || !TListingsUpdater::RemoveOffers(error))
            return false;
    }
    return true;
}

// The seven day views of every channel of a week, as the viewer shows them.
QStringList dayViews(const QString &weekDir)
{
    QList<WeekStore::TChannelIndexEntry> channels;
    QString error;
    // A failure comes back as a one-element list holding the error, so it surfaces as a mismatch
    // in the caller's comparison instead of stopping the test.
    if (!WeekStore::ReadChannelIndex(weekDir, &channels, &error))
        return {error};
    QStringList out;
    for (const auto &c : channels) {
        // Each day's lines are joined with '|', giving seven strings per channel in index order.
        std::array<QStringList, 7> days;
        if (!WeekStore::LoadChannelWeekLines(weekDir, c, &days, &error))
            return {error};
        for (const QStringList &d : days)
            out << d.join(QLatin1Char('|'));
    }
    return out;
}

QStringList nowList(const QDateTime &now, int hoursAhead)
{
    QStringList list;
    QString error;
    // Only Failed becomes an error entry; any other status returns whatever list was built.
    if (NowView::BuildNowList(now, hoursAhead, &list, &error) == NowView::TNowStatus::Failed)
        return {error};
    return list;
}

// Stands in for the user. Questions are answered from a script, and progress is both recorded and
// used to stop the run.
class TScriptedOutputs : public TXmltvImport::TOutputs
{
public:
    // Answers are used up front first; once the script runs dry every further question is answered
    // Cancel.
    QList<TXmltvImport::TAnswer> answers;
    // Each question is recorded as the week label, a space and the comma-joined channel names
    // already present in that week.
    QStringList asked;
    QList<int> progress;
    // Progress keeps going while percent < stopAt. The default 101 never stops since reports reach
    // at most 100; with stopAt = 1 a first report of 0 passes and the next report of 1 or more
    // cancels.
    int stopAt = 101;

    TXmltvImport::TAnswer AskReplace(const TXmltvImport::TWeekPlan &week) override
    {
        asked << week.label + QLatin1Char(' ') + week.presentNames.join(QLatin1Char(','));
        return answers.isEmpty() ? TXmltvImport::TAnswer::Cancel : answers.takeFirst();
    }
    bool Progress(int percent) override
    {
        progress << percent;
        return percent < stopAt;
    }
};

} // namespace

// The shared temporary directory receives every guide the tests write; files of the same name
// overwrite one another between and within tests.
class TestXmltvImport : public QObject
{
    Q_OBJECT

    QTemporaryDir work;

private slots:
    void roundTripEqualsPublishAndDownload();
    void packedGuide();
    void existingWeek_data();
    void existingWeek();
    void brokenFileWritesNothing_data();
    void brokenFileWritesNothing();
    void cancelWhileReadingWritesNothing();
    void progressRuns();
    void optionsAreRemembered();
    void collidingIdsKeepTheirOwnFiles_data();
    void collidingIdsKeepTheirOwnFiles();
    void weekWrittenUnderEarlierNames_data();
    void weekWrittenUnderEarlierNames();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void guidePastTheBoundIsRefused_data();
    void guidePastTheBoundIsRefused();
};

void TestXmltvImport::roundTripEqualsPublishAndDownload()
{
    // The publisher is an external program named by the environment; the test cannot run without
    // it.
    const QString publisher = qEnvironmentVariable("SKARVEL_PUBLISH");
    QVERIFY2(QFile::exists(publisher), "SKARVEL_PUBLISH must name the built skarvel-publish");
    const QString guide = writeGuide(work.path(), guideXml);
    QTemporaryDir www;
    QProcess publish;
    publish.start(publisher, {"-z", "+03:00", "-d", "6", guide, www.path()});
    QVERIFY(publish.waitForFinished(30000));
    QCOMPARE(publish.exitCode(), 0);

    // Written into each program directory only after its file tree is captured, so times.dat is
    // absent from the compared files but present for the views and the now lists. Below, every
    // Первый programme shows an hour earlier in its first time, e.g. 01:30 as "00:30 01:30".
    const QStringList times{"Первый|-1|0", "Кино- ТВ|2|30"};
    // The last moment, 05:30 on Monday the 21st, lies before the 06:00 day start, so it still
    // falls in Sunday's broadcast day of the first week.
    const QList<QDateTime> moments{
        QDateTime(QDate(2026, 12, 15), QTime(0, 50)),    // Monday's night: 23:30 on the air, 01:30 coming
        QDateTime(QDate(2026, 12, 20), QTime(23, 30)),   // Sunday's night runs into the next week
        QDateTime(QDate(2026, 12, 16), QTime(21, 0)),
        QDateTime(QDate(2026, 12, 21), QTime(5, 30))};
    struct TSeen
    {
        QMap<QString, QByteArray> files;
        QStringList views;
        QList<QStringList> now;
    };
    // The tree is taken first, then times.dat is added, then both weeks' views and a two-hour now
    // list for each moment are read from the same directory.
    auto look = [&](const TTempProgramDir &dir) {
        TSeen s;
        s.files = tree(dir.Path());
        dir.WriteLines("times.dat", times);
        s.views = dayViews(QStringLiteral("14122026/")) + dayViews(QStringLiteral("21122026/"));
        for (const QDateTime &m : moments)
            s.now << nowList(m, 2);
        return s;
    };

    TSeen downloaded;
    {
        // Each side gets its own program directory in its own scope, so the download and the
        // import start from empty stores and cannot see each other's files.
        TTempProgramDir dir;
        QString error;
        QVERIFY2(downloadPublished(www.path(), &error), qPrintable(error));
        downloaded = look(dir);
    }
    TSeen imported;
    {
        TTempProgramDir dir;
        TXmltvImport import(moscowOptions());
        TScriptedOutputs outputs;
        QString error;
        // No week existed beforehand, so nothing is asked and both weeks count as new.
        QCOMPARE(import.Run(guide, &outputs, &error), TXmltvImport::TResult::Done);
        QVERIFY(outputs.asked.isEmpty());
        QCOMPARE(import.Summary().newWeeks, 2);
        imported = look(dir);
    }

    QCOMPARE(imported.files.keys(), downloaded.files.keys());
    // "silent" has no programmes and gets neither a file nor an index line. Полночь at 00:40 on
    // the 21st is before 06:00, so it stays in Sunday's day of the first week; only Новая неделя
    // at 07:00 makes one.ru the sole channel of week 21122026.
    QCOMPARE(imported.files.keys(), (QStringList{"14122026/aplp.dat", "14122026/kino.txt", "14122026/one.ru.txt",
                                                 "21122026/aplp.dat", "21122026/one.ru.txt", "dats.dat"}));
    for (const QString &name : imported.files.keys())
        QCOMPARE(imported.files.value(name), downloaded.files.value(name));
    QCOMPARE(imported.views, downloaded.views);
    QCOMPARE(imported.now, downloaded.now);
    // What the comparison stands on, spelled out once.
    QCOMPARE(imported.files.value("dats.dat"), QByteArray("14.12.2026\r\n21.12.2026\r\n"));
    // The colon in "Кино: ТВ" comes out as '-', leaving a single ':' per index line between the
    // channel name and its file.
    QCOMPARE(imported.files.value("14122026/aplp.dat"), Cp1251Lines({"Первый:one.ru.txt", "Кино- ТВ:kino.txt"}));
    // Moments across midnight and into the next week, one channel shown;
    // corrections as in the day view.
    QCOMPARE(imported.now.at(0).filter(QStringLiteral("- Первый")),
             (QStringList{"00:30 01:30 Ночной эфир - Первый"}));
    QCOMPARE(imported.now.at(1).filter(QStringLiteral("- Первый")),
             (QStringList{"22:00 23:00 Воскресенье - Первый", "23:40 00:40 Полночь - Первый"}));
    QCOMPARE(imported.now.at(3).filter(QStringLiteral("- Первый")),
             (QStringList{"06:00 07:00 Новая неделя - Первый"}));
    QVERIFY(imported.views.contains(QStringLiteral(
        "Первый||05:30 06:30 Утро|Новости и погода|20:00 21:00 Вечер|22:30 23:30 Поздний фильм|00:30 01:30 Ночной эфир|  1.30 ночи")));
    // Characters Windows-1251 lacks are replaced: é becomes e, ß becomes ss, and the snowman and
    // the emoji become '?'.
    QVERIFY(imported.views.contains(QStringLiteral("Кино- ТВ||00:30 22:00 Cafe ? Strasse|01:30 23:00 Фильм ?")));
}

void TestXmltvImport::packedGuide()
{
    TTempProgramDir plain;
    TXmltvImport a(moscowOptions());
    // The same outputs and error are reused across the three runs; nothing in them is checked
    // here.
    TScriptedOutputs outputs;
    QString error;
    QCOMPARE(a.Run(writeGuide(work.path(), guideXml), &outputs, &error), TXmltvImport::TResult::Done);
    const auto expected = tree(plain.Path());

    TTempProgramDir packed;
    TXmltvImport b(moscowOptions());
    QCOMPARE(b.Run(writeGzip(work.path(), guideXml), &outputs, &error), TXmltvImport::TResult::Done);
    // The packed and the plain guide must leave identical trees.
    QCOMPARE(tree(packed.Path()), expected);

    // Cut short: the stream ends before its end marker.
    QByteArray gz = readFile(writeGzip(work.path(), guideXml));
    // Dropping the last 20 bytes removes the gzip trailer and part of the compressed data, so
    // decompression ends early.
    gz.chop(20);
    TTempProgramDir damaged;
    TXmltvImport c(moscowOptions());
    // The cut bytes are written unchanged under a .gz name; the run must fail, name that file in
    // its message and leave the fresh store empty.
    QCOMPARE(c.Run(writeGuide(work.path(), gz, QStringLiteral("cut.xml.gz")), &outputs, &error),
             TXmltvImport::TResult::Unreadable);
    QVERIFY2(error.contains(QLatin1String("cut.xml.gz is a damaged gzip file")), qPrintable(error));
    QVERIFY(tree(damaged.Path()).isEmpty());
}

void TestXmltvImport::existingWeek_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("index");
    QTest::addColumn<QByteArray>("firstListing");

    // Replace and Keep both end with the old two lines plus kino appended; one.ru keeps the user's
    // name "Мой первый" rather than the guide's "Первый".
    const QStringList both{"Мой первый:one.ru.txt", "Старый:old.txt", "Кино- ТВ:kino.txt"};
    // With Replace, one.ru.txt is rewritten from the guide and begins with the channel's display
    // name in the store's encoding.
    QTest::newRow("replace") << int(TXmltvImport::TAnswer::Replace) << both << TextFile::Encode(QStringLiteral("Первый\r\n"));
    QTest::newRow("keep") << int(TXmltvImport::TAnswer::Keep) << both << QByteArray("old listing\r\n");
    // Cancel leaves the index exactly as it was; kino is not added.
    QTest::newRow("cancel") << int(TXmltvImport::TAnswer::Cancel)
                            << QStringList{"Мой первый:one.ru.txt", "Старый:old.txt"} << QByteArray("old listing\r\n");
}

void TestXmltvImport::existingWeek()
{
    QFETCH(int, answer);
    QFETCH(QStringList, index);
    QFETCH(QByteArray, firstListing);
    TTempProgramDir dir;
    // The registered label uses slashes, while the import's own labels use dots.
    dir.WriteLines("dats.dat", {"14/12/2026"});
    dir.WriteLines("14122026/aplp.dat", {"Мой первый:one.ru.txt", "Старый:old.txt"});
    dir.WriteLines("14122026/one.ru.txt", {"old listing"});
    // old.txt and selpn belong to nothing in the guide; the checks below require every answer to
    // leave them as they were.
    dir.WriteLines("14122026/old.txt", {"", "08:00 Старое"});
    dir.WriteLines("14122026/selpn", {"08:00 Старое - Старый"});

    TXmltvImport import(moscowOptions());
    TScriptedOutputs outputs;
    // Exactly one scripted answer: a second question would be answered Cancel and would show up in
    // asked.
    outputs.answers = {TXmltvImport::TAnswer(answer)};
    QString error;
    const auto result = import.Run(writeGuide(work.path(), guideXml), &outputs, &error);
    // Cancel ends the whole run as Cancelled, not just the one week.
    QCOMPARE(result, TXmltvImport::TAnswer(answer) == TXmltvImport::TAnswer::Cancel ? TXmltvImport::TResult::Cancelled
                                                                                      : TXmltvImport::TResult::Done);
    // Asked once, about the week that holds a channel of the guide, by the name the user knows.
    QCOMPARE(outputs.asked, QStringList{"14.12.2026 Мой первый"});
    QCOMPARE(dir.Read("14122026/aplp.dat"), Cp1251Lines(index));
    QVERIFY(dir.Read("14122026/one.ru.txt").startsWith(firstListing));
    QCOMPARE(dir.Read("14122026/selpn"), Cp1251Lines({"08:00 Старое - Старый"}));
    QCOMPARE(dir.Read("14122026/old.txt"), Cp1251Lines({"", "08:00 Старое"}));
    // "14/12/2026" names the same week: only the next week is registered.
    QCOMPARE(dir.Read("dats.dat"), TXmltvImport::TAnswer(answer) == TXmltvImport::TAnswer::Cancel
                                       ? QByteArray("14/12/2026\r\n")
                                       : QByteArray("14/12/2026\r\n21.12.2026\r\n"));
}

void TestXmltvImport::brokenFileWritesNothing_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    QTest::newRow("unclosed element")
        << QByteArray("<tv>\n<programme start=\"20261214100000\" channel=\"c\"><title>X</title>\n</tv>")
        << "guide.xml:3:5: ";
    QTest::newRow("bad start time") << QByteArray("<tv>\n  <programme start=\"tomorrow\" channel=\"c\"/></tv>")
                                    << "guide.xml:2:43: <programme> with an unreadable start time \"tomorrow\"";
    QTest::newRow("not a guide") << QByteArray("<html><body/></html>") << "guide.xml:1:6: the root element is <html>";
    // An empty file is only required to fail with a message that names the file.
    QTest::newRow("empty file") << QByteArray() << "guide.xml:";
}

void TestXmltvImport::brokenFileWritesNothing()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    TTempProgramDir dir;
    dir.WriteLines("dats.dat", {"14.12.2026"});
    dir.WriteLines("14122026/aplp.dat", {"Первый:one.ru.txt"});
    const auto before = tree(dir.Path());
    TXmltvImport import(moscowOptions());
    TScriptedOutputs outputs;
    QString error;
    QCOMPARE(import.Run(writeGuide(work.path(), xml), &outputs, &error), TXmltvImport::TResult::Unreadable);
    QVERIFY2(error.contains(message), qPrintable(error));
    // Every broken input must leave the existing week byte for byte as it was.
    QCOMPARE(tree(dir.Path()), before);
}

void TestXmltvImport::cancelWhileReadingWritesNothing()
{
    // Enough programmes for the reader to report before its end.
    QByteArray xml = "<tv>";
    // Start minutes cycle through 10:00 to 10:59; for i = 61, 100000 + 1 * 100 gives
    // "20261214100100", i.e. 10:01.
    for (int i = 0; i < 2000; ++i)
        xml += "<programme start=\"20261214" + QByteArray::number(100000 + i % 60 * 100) +
               " +0000\" channel=\"c\"><title>X</title></programme>";
    xml += "</tv>";
    TTempProgramDir dir;
    TXmltvImport import(moscowOptions());
    TScriptedOutputs outputs;
    outputs.stopAt = 1;
    QString error;
    QCOMPARE(import.Run(writeGuide(work.path(), xml), &outputs, &error), TXmltvImport::TResult::Cancelled);
    QVERIFY(import.Cancelled());
    // At least two reports, the passing 0 and the one that stopped it, and the last below 80,
    // showing the stop came early in the run.
    QVERIFY(outputs.progress.size() >= 2);
    QVERIFY(outputs.progress.last() < 80);
    // A cancel during reading leaves the store untouched.
    QVERIFY(tree(dir.Path()).isEmpty());
}

void TestXmltvImport::progressRuns()
{
    TTempProgramDir dir;
    TXmltvImport import(moscowOptions());
    TScriptedOutputs outputs;
    QString error;
    QCOMPARE(import.Run(writeGuide(work.path(), guideXml), &outputs, &error), TXmltvImport::TResult::Done);
    // Reports start at 0, end at 100 and never go down; is_sorted allows repeated values.
    QCOMPARE(outputs.progress.first(), 0);
    QCOMPARE(outputs.progress.last(), 100);
    QVERIFY(std::is_sorted(outputs.progress.cbegin(), outputs.progress.cend()));
}

void TestXmltvImport::optionsAreRemembered()
{
    // The settings file is reset first, so the loaded values are the built-in defaults: the system
    // zone and a 06:00 day start.
    ResetSettingsFile();
    {
        TSettingsStore settings;
        const TXmltvGuide::TOptions defaults = TXmltvImport::LoadOptions(settings);
        QCOMPARE(defaults.zone, QTimeZone::systemTimeZone());
        QCOMPARE(defaults.dayStartHour, 6);
        QVERIFY(TXmltvImport::SaveOptions(settings, QStringLiteral("Europe/Moscow"), 5));
    }
    // A fresh store in a new scope, built after the first one is gone, must read back the saved
    // zone id and hour.
    TSettingsStore settings;
    const TXmltvGuide::TOptions stored = TXmltvImport::LoadOptions(settings);
    QCOMPARE(stored.zone, QTimeZone("Europe/Moscow"));
    QCOMPARE(stored.dayStartHour, 5);
    // ZoneText gives the stored zone id as text, not a formatted offset.
    QCOMPARE(TXmltvImport::ZoneText(settings), QStringLiteral("Europe/Moscow"));
}

namespace {

// One programme per channel id, its title naming the id's place in the list.
QByteArray guideOfIds(const QStringList &ids)
{
    // Every programme starts at 10:00 +0300 on Monday the 14th, so all channels land in week
    // 14122026. Ids are HTML-escaped so marks in them keep the attribute well-formed.
    QByteArray xml = "<tv>\n";
    for (int i = 0; i < ids.size(); ++i)
        xml += "<programme start=\"20261214100000 +0300\" channel=\"" + ids.at(i).toHtmlEscaped().toUtf8() +
               "\"><title>T" + QByteArray::number(i) + "</title></programme>\n";
    return xml + "</tv>\n";
}

// Title of each channel's first programme -> its listing file, as the week's index lists it.
QMap<QString, QString> filesByTitle(const TTempProgramDir &dir)
{
    QMap<QString, QString> out;
    QList<WeekStore::TChannelIndexEntry> channels;
    QString error;
    // The week path is relative, like the ones dayViews is given; a failed read yields an empty
    // map and thus a size mismatch in the caller.
    if (!WeekStore::ReadChannelIndex(QStringLiteral("14122026/"), &channels, &error))
        return out;
    for (const auto &c : channels) {
        const QList<QByteArray> lines = TextFile::SplitLines(dir.Read("14122026/" + c.fileName));
        // The first programme line is the fourth line of a listing; mid(6) drops "10:00 ", so
        // "10:00 T0" gives the key "T0".
        out.insert(QString::fromLatin1(lines.value(3).mid(6)), c.fileName);
    }
    return out;
}

} // namespace

void TestXmltvImport::collidingIdsKeepTheirOwnFiles_data()
{
    QTest::addColumn<QStringList>("ids");
    // Sixty 'h' characters form a long common head, so the three ids differ only after it.
    const QString head(60, QLatin1Char('h'));
    QTest::newRow("case only") << QStringList{"a", "A"};
    QTest::newRow("case and a numbered name") << QStringList{"a", "A", "a-2"};
    QTest::newRow("long ids with one head") << QStringList{head + "one", head + "two", head + "three"};
    QTest::newRow("Cyrillic case") << QStringList{"../Первый/канал", "../первый/канал", "pervyy_kanal"};
    QTest::newRow("blanks and marks") << QStringList{"a b", "a_b", "a/b", "A B"};
}

void TestXmltvImport::collidingIdsKeepTheirOwnFiles()
{
    QFETCH(QStringList, ids);
    QMap<QString, QString> first;
    {
        TTempProgramDir dir;
        TXmltvImport import(moscowOptions());
        TScriptedOutputs outputs;
        QString error;
        QCOMPARE(import.Run(writeGuide(work.path(), guideOfIds(ids)), &outputs, &error), TXmltvImport::TResult::Done);
        first = filesByTitle(dir);
        // Every channel its own file, whatever the letter case of the file system.
        QCOMPARE(first.size(), ids.size());
        QSet<QString> lower;
        for (const QString &f : first)
            lower.insert(f.toLower());
        QCOMPARE(lower.size(), ids.size());
        for (const QString &f : first)
            QVERIFY2(WeekNaming::IsSafeName(f), qPrintable(f));
    }
    // The next guide lists the same ids the other way round: each keeps its file.
    QStringList reversed = ids;
    std::reverse(reversed.begin(), reversed.end());
    TTempProgramDir dir;
    TXmltvImport import(moscowOptions());
    TScriptedOutputs outputs;
    QString error;
    QCOMPARE(import.Run(writeGuide(work.path(), guideOfIds(reversed)), &outputs, &error), TXmltvImport::TResult::Done);
    const QMap<QString, QString> second = filesByTitle(dir);
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(second.value(QStringLiteral("T%1").arg(ids.size() - 1 - i)), first.value(QStringLiteral("T%1").arg(i)));
}

void TestXmltvImport::weekWrittenUnderEarlierNames_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("indexLines");
    // The file "One.ru" had before its name told it from "one.ru": the same channel.
    QTest::newRow("one id") << QStringList{"One.ru"} << 1;
    // Both ids had that name once: it stays the lower-case one's, the other is new.
    QTest::newRow("two ids of that name") << QStringList{"One.ru", "one.ru"} << 2;
}

void TestXmltvImport::weekWrittenUnderEarlierNames()
{
    QFETCH(QStringList, ids);
    QFETCH(int, indexLines);
    TTempProgramDir dir;
    dir.WriteLines("dats.dat", {"14.12.2026"});
    dir.WriteLines("14122026/aplp.dat", {"Мой первый:one.ru.txt"});
    dir.WriteLines("14122026/one.ru.txt", {"old listing"});
    TXmltvImport import(moscowOptions());
    TScriptedOutputs outputs;
    outputs.answers = {TXmltvImport::TAnswer::Replace};
    QString error;
    QCOMPARE(import.Run(writeGuide(work.path(), guideOfIds(ids)), &outputs, &error), TXmltvImport::TResult::Done);
    QCOMPARE(outputs.asked, QStringList{"14.12.2026 Мой первый"});
    const QList<QByteArray> index = TextFile::SplitLines(dir.Read("14122026/aplp.dat"));
    QCOMPARE(index.size(), indexLines);
    QCOMPARE(index.first(), TextFile::Encode(QStringLiteral("Мой первый:one.ru.txt")));
    // The id "one.ru" if present, otherwise the single id "One.ru": index 0 in the first row and 1
    // in the second. That channel's title must be found in one.ru.txt.
    const int sameChannel = int(ids.indexOf(QStringLiteral("one.ru")) >= 0 ? ids.indexOf(QStringLiteral("one.ru")) : 0);
    QVERIFY(dir.Read("14122026/one.ru.txt").contains("T" + QByteArray::number(sameChannel)));
    // The week directory holds one listing per index line plus aplp.dat.
    QCOMPARE(QDir(dir.FilePath("14122026")).entryList(QDir::Files).size(), indexLines + 1);
}

void TestXmltvImport::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("directory") << "dir";
}

void TestXmltvImport::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    QTemporaryDir place;
    const QString path = place.filePath(QStringLiteral("guide.xml"));
    // The guide path is made into a FIFO, a symbolic link to /dev/zero, or a directory; none of
    // these is a regular file.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else
        QVERIFY(QDir().mkpath(path));

    TTempProgramDir dir;
    // result and error are written by the worker and read here only after wait() returns, which
    // orders the two threads; done is atomic because it is polled while the worker runs.
    std::atomic<bool> done{false};
    TXmltvImport::TResult result = TXmltvImport::TResult::Done;
    QString error;
    // On a thread, so a reader that waits on the FIFO fails the test instead of hanging it.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        TXmltvImport import(moscowOptions());
        TScriptedOutputs outputs;
        result = import.Run(path, &outputs, &error);
        done = true;
    }));
    worker->start();
    // qWaitFor processes events and polls for up to five seconds.
    const bool answered = QTest::qWaitFor([&] { return done.load(); }, 5000);
    if (!answered && kind == QLatin1String("fifo")) {
        QFile writer(path);   // its end lets a waiting reader go
        writer.open(QIODevice::WriteOnly);
    }
    // Joins the worker in every case, so the captured locals outlive its use of them.
    worker->wait();
    QVERIFY(answered);
    QCOMPARE(result, TXmltvImport::TResult::Unreadable);
    QVERIFY2(error.contains(QLatin1String("not a regular file")), qPrintable(error));
    QVERIFY(tree(dir.Path()).isEmpty());
}

void TestXmltvImport::guidePastTheBoundIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // Each row breaks the 1 MB bound in another way: packed size, plain file size, or text
    // produced by an entity.
    QTest::newRow("gzip bomb") << "packed" << "larger than 1 MB of XML";
    QTest::newRow("plain file") << "plain" << "larger than 1048576 bytes";
    QTest::newRow("entities") << "entities" << "texts come to more than 1 MB";
}

void TestXmltvImport::guidePastTheBoundIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QString path;
    if (kind == QLatin1String("entities")) {
        // A few kB of XML whose one entity, used over and over, makes megabytes of titles.
        QByteArray xml = "<!DOCTYPE tv [<!ENTITY e \"" + QByteArray(1000, 'e') + "\">]>\n<tv>\n";
        for (int i = 0; i < 300; ++i)
            xml += "<programme start=\"20261214100000 +0300\" channel=\"c\"><title>" + QByteArray("&e;").repeated(10) +
                   "</title></programme>\n";
        path = writeGuide(work.path(), xml + "</tv>\n");
    } else {
        // A well-formed guide that goes on and on: 4 MB of blanks pack into a few kB.
        const QByteArray xml = guideXml.chopped(6) + QByteArray(4 << 20, ' ') + "</tv>\n";
        path = kind == QLatin1String("packed") ? writeGzip(work.path(), xml) : writeGuide(work.path(), xml);
        // Only the packed row checks the compressed size; for the plain row the first test already
        // holds.
        QVERIFY(kind != QLatin1String("packed") || QFileInfo(path).size() < 64 * 1024);
    }

    TTempProgramDir dir;
    dir.WriteLines("dats.dat", {"14.12.2026"});
    const auto before = tree(dir.Path());
    TXmltvGuide::TOptions options = moscowOptions();
    // A run normally gets the default bound; it is lowered here so the test files can stay small.
    QCOMPARE(options.maxGuideBytes, TXmltvGuide::MaxGuideBytes);
    options.maxGuideBytes = 1 << 20;
    TXmltvImport import(options);
    TScriptedOutputs outputs;
    QString error;
    QCOMPARE(import.Run(path, &outputs, &error), TXmltvImport::TResult::Unreadable);
    QVERIFY2(error.contains(message), qPrintable(error));
    // Refusal leaves the store exactly as it was.
    QCOMPARE(tree(dir.Path()), before);
    // The same guide within the bound opens.
    options.maxGuideBytes = 8 << 20;
    TXmltvImport roomy(options);
    QCOMPARE(roomy.Run(path, &outputs, &error), TXmltvImport::TResult::Done);
    if (kind == QLatin1String("entities")) {
        // Lines that cross the blocks the import keeps its text in come out whole.
        const QList<QByteArray> lines = TextFile::SplitLines(dir.Read("14122026/c.txt"));
        // The 300 programme lines are at indexes 3 to 302, each "10:00 " followed by ten copies of
        // the 1000-character text; the set has one member only if every line came out whole.
        QCOMPARE(lines.size(), 2 + 7 + 300);
        QCOMPARE(QSet<QByteArray>(lines.begin() + 3, lines.begin() + 303), QSet<QByteArray>{"10:00 " + QByteArray(10000, 'e')});
    }
}

// The tests need an event loop for qWaitFor but no windows.
QTEST_GUILESS_MAIN(TestXmltvImport)
#include "test_xmltvimport.moc"
