/*
 * Tests the text file helpers and week naming: splitting bytes into lines, replacing a file whole
 * with its sync done at once or deferred, removing what an interrupted replace leaves, appending
 * lines, CP1251 decoding and encoding, error texts in English and Russian, week folder names, and
 * which file names and week labels are safe. Tests that use TTempProgramDir pass relative names
 * such as "f" to the helpers and find the files through the same dir's Read and FilePath. Two
 * tests run once for each writer through writers_data.
 */
#include "common/Messages.h"
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QStringDecoder>
#include <QtTest>

class TestTextFiles : public QObject
{
    Q_OBJECT

private slots:
    void splitLines_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<QByteArray>>("lines");
        // A line ends at LF, and a CR just before it is dropped.
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QList<QByteArray>{"a", "b"};
        QTest::newRow("lone lf") << QByteArray("a\nb\n") << QList<QByteArray>{"a", "b"};
        // An unterminated last line is kept as a line, while a final line end adds no empty line
        // after it.
        QTest::newRow("last line without end") << QByteArray("a\r\nb") << QList<QByteArray>{"a", "b"};
        // Three line ends give three lines: empty, one blank, empty.
        QTest::newRow("empty lines kept") << QByteArray("\r\n \r\n\r\n") << QList<QByteArray>{"", " ", ""};
        // A CR not followed by LF stays inside the line.
        QTest::newRow("lone cr stays in line") << QByteArray("a\rb\n") << QList<QByteArray>{"a\rb"};
        QTest::newRow("empty file") << QByteArray() << QList<QByteArray>{};
    }
    void splitLines()
    {
        QFETCH(QByteArray, data);
        QFETCH(QList<QByteArray>, lines);
        QCOMPARE(TextFile::SplitLines(data), lines);
    }

    // Both ways of replacing a file: synced at once, or synced by the pass later.
    static bool Write(bool deferred, const QString &path, const QByteArray &bytes, QString *error)
    {
        // Both writers take the same arguments and must leave the same files behind.
        return deferred ? TextFile::WriteWholeDeferred(path, bytes, error) : TextFile::WriteWhole(path, bytes, error);
    }
    // Each test whose _data calls this runs once with each writer.
    void writers_data()
    {
        QTest::addColumn<bool>("deferred");
        QTest::newRow("synced") << false;
        QTest::newRow("deferred") << true;
    }

    void writeIsCp1251WithCrLfAndReplacesWhole_data() { writers_data(); }
    void writeIsCp1251WithCrLfAndReplacesWhole()
    {
        QFETCH(bool, deferred);
        TTempProgramDir dir;
        QString error;
        // The first write is the same in both rows: the lines in CP1251, each of them, the last
        // included, closed by CRLF.
        QVERIFY(TextFile::WriteLines("f", TextFile::EncodeLines({"Канал", "x"}), &error));
        QCOMPARE(dir.Read("f"), QByteArray("\xca\xe0\xed\xe0\xeb\r\nx\r\n"));
        // A replaced file keeps its permissions.
        const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        // The owner may read and write, the group may read.
        QVERIFY(QFile::setPermissions(dir.FilePath("f"), permissions));
        QVERIFY2(Write(deferred, "f", QByteArray(), &error), qPrintable(error));
        QCOMPARE(dir.Read("f"), QByteArray());
        // The mask keeps the owner, group and other bits and leaves out Qt's user bits, which
        // depend on who runs the test.
        QCOMPARE(QFile::permissions(dir.FilePath("f")) & 0x7077, permissions);
        // A file that does not exist yet is created.
        QVERIFY2(Write(deferred, "new", "x", &error), qPrintable(error));
        // The deferred row needs this sync; the synced row runs it too.
        QVERIFY2(TextFile::SyncFileSystemOf(dir.Path(), &error), qPrintable(error));
        // No temporary file is left beside them.
        QCOMPARE(QDir(dir.Path()).entryList(QDir::Files), (QStringList{"f", "new"}));
    }

    // What a replace killed before its rename leaves is removed; look-alikes stay.
    void replaceLeftoversGo()
    {
        TTempProgramDir dir;
        // With ch1.txt, dats.dat and selpn present, the names expected to go are
        // ch1.txt.0123abcd.part, dats.dat.pIpSan and selpn.aJoUUg; ch1.txt.AbC123,
        // dats.dat.backup, notes.part and ch2.txt.0123ABCD.part stay.
        for (const char *name : {"ch1.txt.0123abcd.part", "ch1.txt", "notes.part", "ch2.txt.0123ABCD.part",
                                 "dats.dat", "dats.dat.pIpSan", "dats.dat.backup", "times.dat.AbC123",
                                 "ch1.txt.AbC123", "selpn", "selpn.aJoUUg"})
            dir.Write(name, "x");
        TextFile::RemoveReplaceLeftovers(dir.Path());
        // "times.dat.AbC123" stays: no "times.dat" beside it that it was replacing.
        QCOMPARE(QDir(dir.Path()).entryList(QDir::Files),
                 (QStringList{"ch1.txt", "ch1.txt.AbC123", "ch2.txt.0123ABCD.part", "dats.dat", "dats.dat.backup",
                              "notes.part", "selpn", "times.dat.AbC123"}));
    }

    void writeFailureNamesTheFileAndKeepsTheOld_data() { writers_data(); }
    void writeFailureNamesTheFileAndKeepsTheOld()
    {
        QFETCH(bool, deferred);
        TTempProgramDir dir;
        dir.Write("locked/f", "old\r\n");
        // With only read and execute left on the folder, no file can be made in it, so the replace
        // must fail.
        QFile::setPermissions(dir.FilePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
        QString error;
        const bool wrote = Write(deferred, "locked/f", "new\r\n", &error);
        // Write permission comes back before any check can return early, so the folder can be
        // cleaned up.
        QFile::setPermissions(dir.FilePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Rights such as root's let the write through, and then the rest cannot hold.
        if (wrote)
            QSKIP("running with rights that ignore directory permissions");
        QVERIFY(error.contains("locked/f"));
        // The old content is untouched and no temporary is left beside it.
        QCOMPARE(dir.Read("locked/f"), QByteArray("old\r\n"));
        QCOMPARE(QDir(dir.FilePath("locked")).entryList(QDir::Files), QStringList{"f"});
        // Syncing a path that does not exist fails, and the error names that path.
        QVERIFY(!TextFile::SyncFileSystemOf(dir.FilePath("gone"), &error));
        QVERIFY2(error.contains("gone"), qPrintable(error));
    }

    // File errors speak the interface language of the main program.
    void errorsFollowTheLanguage()
    {
        TTempProgramDir dir;
        QList<QByteArray> lines;
        QString error;
        QVERIFY(!TextFile::ReadLines(dir.FilePath("missing.dat"), &lines, &error));
        QVERIFY2(error.startsWith("File not found"), qPrintable(error));
        // The error is read before SetRussian(false), so a failing check cannot leave Russian set
        // for later tests.
        Messages::SetRussian(true);
        QVERIFY(!TextFile::ReadLines(dir.FilePath("missing.dat"), &lines, &error));
        Messages::SetRussian(false);
        QVERIFY2(error.startsWith(QStringLiteral("Файл не найден")), qPrintable(error));
        QVERIFY(error.contains("missing.dat"));
    }

    void appendClosesAnUnterminatedLastLine()
    {
        TTempProgramDir dir;
        // The file ends without a line end, so the first append must close that line with CRLF
        // before adding its own.
        dir.Write("dats.dat", "05.01.2004");
        QVERIFY(TextFile::AppendLine("dats.dat", "12.01.2004", nullptr));
        QVERIFY(TextFile::AppendLine("dats.dat", "19.01.2004", nullptr));
        QCOMPARE(dir.Read("dats.dat"), QByteArray("05.01.2004\r\n12.01.2004\r\n19.01.2004\r\n"));
        // AppendLine creates a missing file, and it accepts a null error pointer.
        QVERIFY(TextFile::AppendLine("new.dat", "x", nullptr));
        QCOMPARE(dir.Read("new.dat"), QByteArray("x\r\n"));
    }

    void decodeIsCp1251ByteForByte()
    {
        QCOMPARE(TextFile::Decode("\xcf\xf0\xe8\xe2\xe5\xf2 \xb9 \x88 \xa8"), QString::fromUtf8("Привет № € Ё"));
        // Every byte, in one run, exactly as Qt's converter gives it: one
        // character per byte and nothing carried from one byte to the next.
        QByteArray all;
        // The run holds all 256 values with zero as its last byte, so Decode must go by the
        // array's size; stopping at a zero byte would drop it.
        for (int b = 255; b >= 0; --b)
            all += char(b);
        QStringDecoder decoder("windows-1251");
        const QString expected = decoder(all);
        QCOMPARE(TextFile::Decode(all), expected);
        // DecodeLines decodes each element as Decode does, one string per element.
        QCOMPARE(TextFile::DecodeLines({all, "A"}), QStringList({expected, "A"}));
    }

    void readDecodedLinesSplitsAsBytesDo()
    {
        TTempProgramDir dir;
        // Split, this gives six lines: the first byte alone, "b", an empty line, a lone CR, one
        // blank, and the unterminated last line.
        const QByteArray data("\xc0\r\nb\n\r\n\r\r\n \nlast \xff");
        dir.Write("mixed.dat", data);
        QStringList lines;
        QVERIFY(TextFile::ReadDecodedLines("mixed.dat", &lines, nullptr));
        QCOMPARE(lines, TextFile::DecodeLines(TextFile::SplitLines(data)));
        QCOMPARE(lines.size(), 6);
        QString error;
        QVERIFY(!TextFile::ReadDecodedLines("missing.dat", &lines, &error));
        QVERIFY2(error.contains("missing.dat"), qPrintable(error));
    }

    void encodeReplacesWhatCp1251CannotHold()
    {
        // A character CP1251 cannot hold becomes '?'; the others keep their own bytes.
        QCOMPARE(TextFile::Encode(QString::fromUtf8("Ё ✓ €")), QByteArray("\xa8 ? \x88"));
    }

    void createEmptyNeverTruncates()
    {
        TTempProgramDir dir;
        dir.Write("dats.dat", "05.01.2004\r\n");
        // An existing file is kept byte for byte, and a missing one is made empty.
        QVERIFY(TextFile::CreateEmptyIfMissing("dats.dat", nullptr));
        QVERIFY(TextFile::CreateEmptyIfMissing("ag_news.dat", nullptr));
        QCOMPARE(dir.Read("dats.dat"), QByteArray("05.01.2004\r\n"));
        QVERIFY(QFile::exists("ag_news.dat"));
    }

    void weekDirectoryOf_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("dir");
        // The dots or slashes are dropped and a slash is added; an empty label gives an empty name
        // with no slash, and a short label keeps the digits it has, so "05.0" gives "050/".
        QTest::newRow("dots") << "05.01.2004" << "05012004/";
        QTest::newRow("slashes") << "05/01/2004" << "05012004/";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("short") << "05.0" << "050/";
        QTest::newRow("five") << "05.01" << "0501/";
    }
    void weekDirectoryOf()
    {
        QFETCH(QString, label);
        QFETCH(QString, dir);
        QCOMPARE(WeekNaming::WeekDirectoryOf(label), dir);
    }

    void weekDirectoryForDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("dir");
        // The folder is named by the Monday that starts the week, as ddMMyyyy with no slash:
        // Sunday 11 January 2004 falls in the week of Monday 5 January, and Thursday 1 January
        // 2004 in the week of 29 December 2003.
        QTest::newRow("sunday") << QDate(2004, 1, 11) << "05012004";
        QTest::newRow("monday") << QDate(2004, 1, 12) << "12012004";
        QTest::newRow("across years") << QDate(2004, 1, 1) << "29122003";
    }
    void weekDirectoryForDate()
    {
        QFETCH(QDate, date);
        QFETCH(QString, dir);
        QCOMPARE(WeekNaming::WeekDirectoryForDate(date), dir);
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "perviy.txt" << true;
        QTest::newRow("cyrillic") << "первый.txt" << true;
        // A colon is refused only at the start or after a letter, as in "C:x", so "ab:c" and
        // "1:012024" pass.
        QTest::newRow("colon inside") << "ab:c" << true;
        QTest::newRow("dotdot") << ".." << false;
        QTest::newRow("parent path") << "../x" << false;
        QTest::newRow("backslash") << "..\\x" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("drive") << "C:x" << false;
        QTest::newRow("resource prefix") << ":101024" << false;
        QTest::newRow("resource root") << ":" << false;
        QTest::newRow("digit before colon") << "1:012024" << true;
        // Some of the program's own file names are refused, while a name like one of them,
        // "selpn.txt", is allowed.
        QTest::newRow("the index") << "aplp.dat" << false;
        QTest::newRow("the index's work file") << "APLP.TMP" << false;
        QTest::newRow("a selection file") << "selsledpn" << false;
        QTest::newRow("like a selection file") << "selpn.txt" << true;
        QTest::newRow("the favourites' record") << "FavMarks.dat" << false;
        QTest::newRow("the favourites") << "favourites.dat" << false;
        QTest::newRow("control") << "a\tb" << false;
        QTest::newRow("empty") << "" << false;
    }
    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(WeekNaming::IsSafeName(name), safe);
    }

    void weekLabels()
    {
        QVERIFY(WeekNaming::IsSafeWeekLabel("05.01.2004"));
        // An empty label counts as safe; its folder name is empty.
        QVERIFY(WeekNaming::IsSafeWeekLabel(""));
        QVERIFY(!WeekNaming::IsSafeWeekLabel("../../../x"));
        QVERIFY(!WeekNaming::IsSafeWeekLabel("/e/tc/x"));
        // Its folder ":1012024" would be read from Qt's resources, not the disk.
        QString why;
        QVERIFY(!WeekNaming::IsSafeWeekLabel(":1.01.2024", &why));
        // why names the cause, the colon included.
        QVERIFY(why.contains(':'));
    }
};

QTEST_GUILESS_MAIN(TestTextFiles)
#include "test_textfiles.moc"
