// The file work of the update check and the download, without a window.
#include "common/Messages.h"
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "skarvel/net/ListingsAddress.h"
#include "skarvel/download/TListingsUpdater.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

using Pairs = QList<QPair<QByteArray, QByteArray>>;
using TOffers = QList<TListingsUpdater::TOffer>;

// Data-driven tests of the static helpers of TListingsUpdater and of
// ListingsAddress::NormalizeBaseUrl; the tests that touch files each work in their own temporary
// program directory.
class TestListingsUpdater : public QObject
{
    Q_OBJECT

private slots:
    void parseChannelList_data();
    void parseChannelList();
    void splitBodyLines_data();
    void splitBodyLines();
    void listChannels_data();
    void listChannels();
    void weekDirectory_data();
    void weekDirectory();
    void baseUrl_data();
    void baseUrl();
    void weekIsListedBeforeItIsLast();
    void weekListIsRepaired();
    void orphanListingsAreRemoved();
};

void TestListingsUpdater::parseChannelList_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Pairs>("pairs");
    const Pairs two{{"A", "a.txt"}, {"B", "b.txt"}};
    // The channel list alternates name and file fields separated by colons; a trailing colon makes
    // no difference.
    QTest::newRow("trailing colon") << QByteArray("A:a.txt:B:b.txt:") << two;
    QTest::newRow("no trailing colon") << QByteArray("A:a.txt:B:b.txt") << two;
    // A name with no field after it is dropped, while a name followed by a colon and nothing keeps
    // an empty file name.
    QTest::newRow("name without file dropped") << QByteArray("A:a.txt:B") << Pairs{{"A", "a.txt"}};
    QTest::newRow("name, colon, nothing") << QByteArray("A:a.txt:B:") << Pairs{{"A", "a.txt"}, {"B", ""}};
    // Line ends between pairs do not break the pairing.
    QTest::newRow("one pair per line") << QByteArray("A:a.txt:\r\nB:b.txt:\r\n") << two;
    QTest::newRow("empty") << QByteArray() << Pairs{};
    // Names come back as the Windows-1251 bytes they were sent as; the parser does not decode
    // them.
    QTest::newRow("windows-1251 names") << TextFile::Encode(QStringLiteral("Первый:1.txt"))
                                        << Pairs{{TextFile::Encode(QStringLiteral("Первый")), "1.txt"}};
}

void TestListingsUpdater::parseChannelList()
{
    QFETCH(QByteArray, body);
    QFETCH(Pairs, pairs);
    Pairs got;
    // Only the name and file of each parsed entry are compared.
    for (const auto &p : TListingsUpdater::ParseChannelList(body))
        got.append({p.name, p.file});
    QCOMPARE(got, pairs);
}

void TestListingsUpdater::splitBodyLines_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<QByteArray>>("lines");
    // CR LF, LF and CR each end a line; a line end at the very end adds no empty line, but an
    // empty line between two others is kept.
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QList<QByteArray>{"a", "b"};
    QTest::newRow("LF") << QByteArray("a\nb") << QList<QByteArray>{"a", "b"};
    QTest::newRow("CR") << QByteArray("a\rb\r") << QList<QByteArray>{"a", "b"};
    QTest::newRow("empty line kept") << QByteArray("a\r\n\r\nb") << QList<QByteArray>{"a", "", "b"};
}

void TestListingsUpdater::splitBodyLines()
{
    QFETCH(QByteArray, body);
    QFETCH(QList<QByteArray>, lines);
    QCOMPARE(TListingsUpdater::SplitBodyLines(body), lines);
}

void TestListingsUpdater::listChannels_data()
{
    QTest::addColumn<bool>("newWeek");
    QTest::addColumn<QByteArray>("index");      // the last week's aplp.dat, or null for none
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<bool>>("marks");
    QTest::addColumn<QByteArray>("offers");
    const QByteArray body = "A:a.txt:B:b.txt:C:c.txt";
    QTest::newRow("new week, no index") << true << QByteArray() << QStringList{"A", "B", "C"}
                                        << QList<bool>{false, false, false}
                                        << QByteArray("A:a.txt\r\nB:b.txt\r\nC:c.txt");
    // B:b.txt is present only across the boundary of two joined lines, C only inside a longer line.
    const QByteArray index = "A:a.txt\r\nxB:b\r\n.txt\r\nC:c.txtx\r\n";
    // All three are marked although only A:a.txt stands as a line of its own in the index.
    QTest::newRow("new week marks present channels") << true << index << QStringList{"A", "B", "C"}
                                                     << QList<bool>{true, true, true}
                                                     << QByteArray("A:a.txt\r\nB:b.txt\r\nC:c.txt");
    // For the same week, channels already present are left out of the offers instead of being
    // marked, and files.dat lists only what is offered.
    QTest::newRow("same week skips present channels") << false << QByteArray("A:a.txt\r\n")
                                                      << QStringList{"B", "C"} << QList<bool>{false, false}
                                                      << QByteArray("B:b.txt\r\nC:c.txt");
    // Everything present: nothing is offered and files.dat ends up empty.
    QTest::newRow("same week, everything present") << false << index << QStringList{} << QList<bool>{} << QByteArray();
}

void TestListingsUpdater::listChannels()
{
    QFETCH(bool, newWeek);
    QFETCH(QByteArray, index);
    QFETCH(QStringList, names);
    QFETCH(QList<bool>, marks);
    QFETCH(QByteArray, offers);
    TTempProgramDir dir;
    // files.dat starts as "stale", so every row shows that ListChannels overwrites it, down to an
    // empty file.
    dir.Write("files.dat", "stale");
    // A null array means no index at all; the rows use isNull to tell that apart from an empty
    // index.
    if (!index.isNull())
        dir.Write("14122026/aplp.dat", index);
    TOffers got;
    QString error;
    const auto mode = newWeek ? TListingsUpdater::ListingMode::NewWeek : TListingsUpdater::ListingMode::SameWeek;
    // The week directory is given relative to the program directory, with its trailing slash.
    QCOMPARE(TListingsUpdater::ListChannels("A:a.txt:B:b.txt:C:c.txt", mode, "14122026/", &got, &error),
             TListingsUpdater::Result::Ok);
    QStringList gotNames;
    QList<bool> gotMarks;
    for (const auto &o : got) {
        gotNames << o.name;
        gotMarks << o.marked;
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotMarks, marks);
    // files.dat holds the offers one per line, CR LF between them and none after the last.
    QCOMPARE(dir.Read("files.dat"), offers);
}

void TestListingsUpdater::weekDirectory_data()
{
    QTest::addColumn<bool>("newWeek");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("index");   // aplp.dat afterwards
    // A new week leaves the existing index of the same directory empty.
    QTest::newRow("new week empties the index") << true << "14.12.2026" << int(TListingsUpdater::Result::Ok) << QByteArray();
    QTest::newRow("same week keeps it") << false << "14.12.2026" << int(TListingsUpdater::Result::Ok) << QByteArray("A:a\r\n");
    // A pending new week with an empty label is a FileError and the index is left untouched.
    QTest::newRow("pending week without label") << true << "" << int(TListingsUpdater::Result::FileError) << QByteArray("A:a\r\n");
    // A label with ".." is Refused, and the index is left untouched too.
    QTest::newRow("label leaving the directory") << true << "14.12.2026/../../x" << int(TListingsUpdater::Result::Refused)
                                                 << QByteArray("A:a\r\n");
}

void TestListingsUpdater::weekDirectory()
{
    QFETCH(bool, newWeek);
    QFETCH(QString, label);
    QFETCH(int, result);
    QFETCH(QByteArray, index);
    TTempProgramDir dir;
    dir.Write("14122026/aplp.dat", "A:a\r\n");
    QString weekDir, error;
    QCOMPARE(int(TListingsUpdater::PrepareWeekDirectory(newWeek, label, &weekDir, &error)), result);
    QCOMPARE(dir.Read("14122026/aplp.dat"), index);
    // Whatever the row, 14122026 is the only directory afterwards: nothing is created for a
    // refused or empty label.
    QCOMPARE(QDir(dir.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"14122026"});
}

void TestListingsUpdater::baseUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::newRow("kept") << "http://127.0.0.1:8080/tv/" << "http://127.0.0.1:8080/tv/";
    // Leading space is trimmed and a slash is appended.
    QTest::newRow("slash added") << " http://listings.example/tv" << "http://listings.example/tv/";
    QTest::newRow("https kept") << "https://listings.example/tv/" << "https://listings.example/tv/";
    QTest::newRow("https, slash added") << "https://listings.example:8443/tv" << "https://listings.example:8443/tv/";
    // The scheme is accepted in capitals and the text is kept as typed.
    QTest::newRow("scheme in capitals") << "HTTPS://listings.example/" << "HTTPS://listings.example/";
    QTest::newRow("ftp refused") << "ftp://listings.example/tv/" << QString();
    QTest::newRow("no host") << "http:///tv/" << QString();
    QTest::newRow("https without host") << "https://" << QString();
    QTest::newRow("not an address") << "listings" << QString();
    QTest::newRow("garbage") << "ht tp://::x" << QString();
}

void TestListingsUpdater::baseUrl()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    QString error;
    QCOMPARE(ListingsAddress::NormalizeBaseUrl(text, &error), url);
    // An error text is set exactly when no address comes back.
    QCOMPARE(error.isEmpty(), !url.isEmpty());
    if (url.isEmpty()) {
        // Says what is expected, in the interface language, and names what was typed.
        QVERIFY2(error.contains("http:// or https://") && error.contains(text), qPrintable(error));
        // Switched to Russian for one call and back at once, so the other tests keep English
        // messages.
        Messages::SetRussian(true);
        QString russian;
        ListingsAddress::NormalizeBaseUrl(text, &russian);
        Messages::SetRussian(false);
        QVERIFY2(russian.contains("http:// или https://") && russian.contains(text), qPrintable(russian));
    }
}

void TestListingsUpdater::weekIsListedBeforeItIsLast()
{
    TTempProgramDir dir;
    ResetSettingsFile();
    TSettingsStore settings;
    // The settings start with the previous week as the last date and the new-week flag set.
    QVERIFY(settings.WriteText("Main", "lastdate", "07.12.2026"));
    QVERIFY(settings.WriteFlag("Main", "new", true));
    // The week list cannot be written (as if the program died there): the week
    // must stay new, so the next check fetches and registers it again.
    QDir().mkpath(dir.FilePath("dats.dat"));
    bool added = true;
    QString error;
    QVERIFY(!TListingsUpdater::FinishNewWeek(settings, "14.12.2026", &added, &error));
    QVERIFY(!added);
    QCOMPARE(settings.ReadText("Main", "lastdate"), QStringLiteral("07.12.2026"));
    QVERIFY(settings.ReadFlag("Main", "new"));

    // Registered once however often a download finishes it.
    QDir(dir.FilePath("dats.dat")).removeRecursively();
    // The list already holds the previous week, so the new one is appended after it.
    dir.Write("dats.dat", "07.12.2026\r\n");
    QVERIFY2(TListingsUpdater::FinishNewWeek(settings, "14.12.2026", &added, &error), qPrintable(error));
    QVERIFY(added);
    // A second finish of the same week finds it listed, returns true and adds nothing.
    QVERIFY(TListingsUpdater::FinishNewWeek(settings, "14.12.2026", &added, &error));
    QVERIFY(!added);
    QCOMPARE(dir.Read("dats.dat"), QByteArray("07.12.2026\r\n14.12.2026\r\n"));
    QCOMPARE(settings.ReadText("Main", "lastdate"), QStringLiteral("14.12.2026"));
    // ReadFlag is given true as its default, so this passes only if the flag was written as false,
    // not just missing.
    QVERIFY(!settings.ReadFlag("Main", "new", true));
}

void TestListingsUpdater::weekListIsRepaired()
{
    // What an older version left when it died between "lastdate" and the list.
    TTempProgramDir dir;
    dir.Write("dats.dat", "07.12.2026\r\n");
    dir.Write("14122026/aplp.dat", "A:a.txt\r\n");
    bool added = false;
    QString error;
    // The label is appended when its week directory exists (here 14122026 with its index) and the
    // list lacks it; a second call adds nothing.
    QVERIFY(TListingsUpdater::RepairWeekList("14.12.2026", &added, &error));
    QVERIFY(added);
    QVERIFY(TListingsUpdater::RepairWeekList("14.12.2026", &added, &error));
    QVERIFY(!added);
    // A "lastdate" without its week directory is not listed.
    QVERIFY(TListingsUpdater::RepairWeekList("21.12.2026", &added, &error));
    QVERIFY(!added);
    // Only 14.12.2026 was appended, after the line already there.
    QCOMPARE(dir.Read("dats.dat"), QByteArray("07.12.2026\r\n14.12.2026\r\n"));
}

void TestListingsUpdater::orphanListingsAreRemoved()
{
    TTempProgramDir dir;
    // The offers name a.txt, b.txt and a C entry whose file points outside the week directory.
    dir.Write("files.dat", "A:a.txt\r\nB:b.txt\r\nC:../c.txt");
    dir.Write("14122026/aplp.dat", "A:a.txt\r\n");
    // notes.txt and selpn are in the week directory but not offered; c.txt sits in the program
    // directory itself.
    for (const char *file : {"14122026/a.txt", "14122026/b.txt", "14122026/notes.txt", "14122026/selpn", "c.txt"})
        dir.Write(file, "x");
    QString error;
    QVERIFY2(TListingsUpdater::RemoveOrphanListings("14122026/", &error), qPrintable(error));
    // Only the offered listing the index does not name goes.
    QCOMPARE(QDir(dir.FilePath("14122026")).entryList(QDir::Files, QDir::Name),
             (QStringList{"a.txt", "aplp.dat", "notes.txt", "selpn"}));
    // The "../c.txt" offer is not followed out of the week directory.
    QVERIFY(QFileInfo::exists(dir.FilePath("c.txt")));
}

QTEST_MAIN(TestListingsUpdater)
#include "test_listingsupdater.moc"
