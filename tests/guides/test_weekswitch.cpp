// A week's listing files and index switched whole: a switch killed while it
// stages is undone, one killed after its journal is finished, and in both
// cases the week's selections stay as they are.
#include "common/TextFile.h"
#include "skarvel/store/WeekStore.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

namespace {

// Relative week folder inside the program folder. It ends in a slash because every path below is
// built by appending a file name to it.
const QString Week = QStringLiteral("14122026/");

// Lays down the week as it was before a switch: an index naming a.txt and b.txt, both listings,
// and a selection file. The selection file is not part of any switch, so each test checks that it
// comes through unchanged.
void oldWeek(const TTempProgramDir &dir)
{
    dir.Write(Week + QStringLiteral("aplp.dat"), "One:a.txt\r\nTwo:b.txt\r\n");
    dir.Write(Week + QStringLiteral("a.txt"), "old a\r\n");
    dir.Write(Week + QStringLiteral("b.txt"), "old b\r\n");
    dir.Write(Week + QStringLiteral("selpn"), "20:00 Film - One\r\n");
}

} // namespace

class TestWeekSwitch : public QObject
{
    Q_OBJECT

private slots:
    // Only a.txt and c.txt are switched. b.txt is not named, so it keeps its old content. The
    // index is replaced whole by the three given lines.
    void switchesFilesAndIndexTogether()
    {
        TTempProgramDir dir;
        oldWeek(dir);
        const QList<QByteArray> index{"One:a.txt", "Two:b.txt", "Three:c.txt"};
        QString error;
        qsizetype staged = 0;
        // The content callback is indexed by position in the name list: 0 gives a.txt its new text
        // and 1 gives c.txt its own. The last lambda receives the number of staged files, which is
        // 2 here.
        QVERIFY2(WeekStore::SwitchWeek(
                     Week, {QStringLiteral("a.txt"), QStringLiteral("c.txt")},
                     [](qsizetype i) { return i == 0 ? QByteArray("new a\r\n") : QByteArray("new c\r\n"); }, &index,
                     &error, [&staged](qsizetype n) { staged = n; }),
                 qPrintable(error));
        QCOMPARE(staged, 2);
        QCOMPARE(dir.Read(Week + QStringLiteral("a.txt")), QByteArray("new a\r\n"));
        QCOMPARE(dir.Read(Week + QStringLiteral("b.txt")), QByteArray("old b\r\n"));
        QCOMPARE(dir.Read(Week + QStringLiteral("c.txt")), QByteArray("new c\r\n"));
        // The stored index is the given lines, each ended with CRLF.
        QCOMPARE(dir.Read(Week + QStringLiteral("aplp.dat")), QByteArray("One:a.txt\r\nTwo:b.txt\r\nThree:c.txt\r\n"));
        QCOMPARE(dir.Read(Week + QStringLiteral("selpn")), QByteArray("20:00 Film - One\r\n"));
        // A successful switch leaves no staging folder behind.
        QVERIFY(!QFileInfo::exists(dir.FilePath(Week + QStringLiteral(".switch"))));
    }

    // "../dats.dat" is second in the list, yet a.txt stays old. The refusal comes before anything
    // is written, not halfway through the renames.
    void refusedNameWritesNothing()
    {
        TTempProgramDir dir;
        oldWeek(dir);
        QString error;
        QVERIFY(!WeekStore::SwitchWeek(Week, {QStringLiteral("a.txt"), QStringLiteral("../dats.dat")},
                                       [](qsizetype) { return QByteArray("x\r\n"); }, nullptr, &error));
        // The error text names the refusal, so a caller can tell it apart from an I/O failure.
        QVERIFY(error.contains(QStringLiteral("refused")));
        QCOMPARE(dir.Read(Week + QStringLiteral("a.txt")), QByteArray("old a\r\n"));
        QVERIFY(!QFileInfo::exists(dir.FilePath(Week + QStringLiteral(".switch"))));
    }

    // What a kill leaves at each stage, and the week after the next start.
    void killedSwitchIsFinishedOrUndone_data()
    {
        // The three flags describe what a kill left on disk. The last three columns are the week's
        // files after FinishWeekSwitches has run.
        QTest::addColumn<bool>("journal");     // the journal was written
        QTest::addColumn<bool>("aMoved");      // a.txt was renamed into place before the kill
        QTest::addColumn<bool>("indexMoved");
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<QByteArray>("index");
        const QByteArray oldIndex("One:a.txt\r\nTwo:b.txt\r\n");
        const QByteArray newIndex("One:a.txt\r\nTwo:b.txt\r\nThree:c.txt\r\n");
        // Without a journal the staged files are discarded and the old week stays. Once the
        // journal exists, the switch is completed no matter how many renames had already happened.
        QTest::newRow("while staging") << false << false << false << QByteArray("old a\r\n") << QByteArray("old b\r\n") << oldIndex;
        QTest::newRow("journal written") << true << false << false << QByteArray("new a\r\n") << QByteArray("new b\r\n") << newIndex;
        QTest::newRow("between two renames") << true << true << false << QByteArray("new a\r\n") << QByteArray("new b\r\n") << newIndex;
        QTest::newRow("after the last rename") << true << true << true << QByteArray("new a\r\n") << QByteArray("new b\r\n") << newIndex;
    }
    // Builds by hand the staging folder a killed switch would leave, then lets the start-up
    // recovery deal with it.
    void killedSwitchIsFinishedOrUndone()
    {
        QFETCH(bool, journal);
        QFETCH(bool, aMoved);
        QFETCH(bool, indexMoved);
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(QByteArray, index);
        TTempProgramDir dir;
        oldWeek(dir);
        const QString staging = Week + QStringLiteral(".switch/");
        (aMoved ? dir.Write(Week + QStringLiteral("a.txt"), "new a\r\n")
                : dir.Write(staging + QStringLiteral("files/a.txt"), "new a\r\n"));
        // No row moves b.txt, so it is staged in every case. In the journal rows it must still be
        // renamed into place.
        dir.Write(staging + QStringLiteral("files/b.txt"), "new b\r\n");
        (indexMoved ? dir.Write(Week + QStringLiteral("aplp.dat"), "One:a.txt\r\nTwo:b.txt\r\nThree:c.txt\r\n")
                    : dir.Write(staging + QStringLiteral("index"), "One:a.txt\r\nTwo:b.txt\r\nThree:c.txt\r\n"));
        // The journal names each staged file and then the index, written as ":index".
        if (journal)
            dir.Write(staging + QStringLiteral("journal"), "a.txt\r\nb.txt\r\n:index\r\n");

        QString error;
        // Recovery is given no week, so it must find this week's staging folder by itself.
        QVERIFY2(WeekStore::FinishWeekSwitches(&error), qPrintable(error));
        QCOMPARE(dir.Read(Week + QStringLiteral("a.txt")), a);
        QCOMPARE(dir.Read(Week + QStringLiteral("b.txt")), b);
        QCOMPARE(dir.Read(Week + QStringLiteral("aplp.dat")), index);
        QCOMPARE(dir.Read(Week + QStringLiteral("selpn")), QByteArray("20:00 Film - One\r\n"));
        // In every row, whether finished or undone, the staging folder is gone.
        QVERIFY(!QFileInfo::exists(dir.FilePath(staging)));
    }
};

QTEST_GUILESS_MAIN(TestWeekSwitch)
#include "test_weekswitch.moc"
