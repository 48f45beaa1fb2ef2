/*
 * Checks the week reader that turns a week folder into TChannelWeek lists, and the settings
 * helpers beside it. CollectChannels reads the week's aplp.dat, which maps display names to
 * listing files. It parses each listing into dated programmes and applies hour and minute shifts
 * from times.dat, and it can be asked by names or by TChannelRef rows. ReadExportOptions parses
 * txt2jtv.ini into TExportOptions. ExportOffered depends on which converter files are present.
 * Each test writes into a fresh TTempProgramDir, and the relative paths here resolve inside it.
 */
#include "skarvel/export/WeekExport.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

using namespace WeekExport;

namespace {

QDateTime at(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// A week of 5 January 2004 with two channels.
void writeWeek(const TTempProgramDir &dir)
{
    // Пустой names no listing file and Чужой points outside the week folder; both are present only
    // to be refused.
    dir.WriteLines("05012004/aplp.dat", {"Первый канал:perviy.txt", "Спорт:sport.txt", "Пустой", "Чужой:../x.txt"});
    // An untimed line before any programme is dropped; untimed lines after a programme become its
    // description, trimmed of blanks at the ends.
    dir.WriteLines("05012004/perviy.txt", {
        "ПЕРВЫЙ КАНАЛ",         // header, no day
        "",                     // Monday
        "Примечание без времени",
        "06:00 Новости",
        "Описание новостей",
        "  вторая строка  ",
        "23:30 Фильм",
        "1.05 Ночной эфир",     // past midnight: Tuesday
        " ",                    // Tuesday
        "7.30 Утро",
        "", "", "", "",         // Wednesday .. Saturday
        "",                     // Sunday
        "22:00 Итоги",
        "00:15 Кино",
        "",                     // an eighth separator: the rest is ignored
        "09:00 Никогда",
    });
    // Two Monday programmes, 01:00 and 06:00, the pair the correction rows move.
    dir.WriteLines("05012004/sport.txt", {"", "01:00 Ночной матч", "06:00 Утро"});
}

} // namespace

class TestWeekExport : public QObject
{
    Q_OBJECT

private slots:
    void programmesByDayRules()
    {
        TTempProgramDir dir;
        writeWeek(dir);
        QList<TChannelWeek> channels;
        QString error;
        QVERIFY2(CollectChannels("05012004/", {"Первый канал"}, &channels, &error), qPrintable(error));
        QCOMPARE(channels.size(), 1);
        const TChannelWeek &c = channels[0];
        QCOMPARE(c.name, QString("Первый канал"));
        QCOMPARE(c.fileName, QString("perviy.txt"));
        // Six programmes: the untimed note before 06:00 is dropped, and Никогда after the eighth
        // separator is ignored.
        QCOMPARE(c.programmes.size(), 6);
        QCOMPARE(c.programmes[0].start, at(2004, 1, 5, 6, 0));
        QCOMPARE(c.programmes[0].title, QString("Новости"));
        // The description lines are trimmed and joined with a newline.
        QCOMPARE(c.programmes[0].description, QString("Описание новостей\nвторая строка"));
        QCOMPARE(c.programmes[1].start, at(2004, 1, 5, 23, 30));
        // 1.05, with a dot as separator, is earlier than 23:30, so it falls on Tuesday the 6th.
        QCOMPARE(c.programmes[2].start, at(2004, 1, 6, 1, 5));
        QCOMPARE(c.programmes[2].title, QString("Ночной эфир"));
        // The whitespace-only line opens Tuesday, which the roll past midnight had already
        // reached, so 7.30 stays on the 6th.
        QCOMPARE(c.programmes[3].start, at(2004, 1, 6, 7, 30));
        // Four empty separators pass Wednesday to Saturday, and the seventh opens Sunday the 11th.
        QCOMPARE(c.programmes[4].start, at(2004, 1, 11, 22, 0));
        // 00:15 after 22:00 rolls past Sunday into the following Monday, the 12th.
        QCOMPARE(c.programmes[5].start, at(2004, 1, 12, 0, 15));
        QCOMPARE(c.programmes[5].description, QString());
    }

    void correctionMovesStarts_data()
    {
        // Each row gives times.dat content as name|hours|minutes and the expected starts of
        // Спорт's 01:00 and 06:00 after the shift.
        QTest::addColumn<QString>("times");
        QTest::addColumn<QDateTime>("first");
        QTest::addColumn<QDateTime>("second");
        QTest::newRow("none") << "" << at(2004, 1, 5, 1, 0) << at(2004, 1, 5, 6, 0);
        QTest::newRow("+1h") << "Спорт|1|0" << at(2004, 1, 5, 2, 0) << at(2004, 1, 5, 7, 0);
        // Before the week's Monday: a real moment, not the clock time wrapped into the day.
        QTest::newRow("-2h") << "Спорт|-2|0" << at(2004, 1, 4, 23, 0) << at(2004, 1, 5, 4, 0);
        // -1 hour and +30 minutes add up to -30 minutes.
        QTest::newRow("-1h+30m") << "Спорт|-1|30" << at(2004, 1, 5, 0, 30) << at(2004, 1, 5, 5, 30);
        // 25 hours shifts like 1, since the whole day is dropped.
        QTest::newRow("whole days do not count") << "Спорт|25|0" << at(2004, 1, 5, 2, 0) << at(2004, 1, 5, 7, 0);
        // Two lines for one channel: only the later one, minus 15 minutes, applies, so 01:00
        // becomes 00:45.
        QTest::newRow("last line wins") << "Спорт|5|0\r\nСпорт|0|-15" << at(2004, 1, 5, 0, 45)
                                        << at(2004, 1, 5, 5, 45);
    }
    void correctionMovesStarts()
    {
        QFETCH(QString, times);
        QFETCH(QDateTime, first);
        QFETCH(QDateTime, second);
        TTempProgramDir dir;
        writeWeek(dir);
        if (!times.isEmpty())
            dir.WriteLines("times.dat", times.split("\r\n"));
        QList<TChannelWeek> channels;
        QString error;
        QVERIFY2(CollectChannels("05012004/", {"Спорт"}, &channels, &error), qPrintable(error));
        QCOMPARE(channels[0].programmes.size(), 2);
        QCOMPARE(channels[0].programmes[0].start, first);
        QCOMPARE(channels[0].programmes[1].start, second);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("weekDir");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("times");
        QTest::addColumn<QString>("errorPart");
        // Each row asks for Первый канал plus one bad entry; the whole call must fail, and the
        // error must name the channel, the listing path or the week folder at fault.
        QTest::newRow("unknown channel") << "05012004/" << "Нет такого" << "" << "Нет такого";
        QTest::newRow("no listing file named") << "05012004/" << "Пустой" << "" << "Пустой";
        QTest::newRow("name leaves the week") << "05012004/" << "Чужой" << "" << "../x.txt";
        QTest::newRow("not a week directory") << "week/" << "Спорт" << "" << "week/";
        // 12012004/ looks like a week folder but was never written, so the error reports the
        // missing aplp.dat.
        QTest::newRow("week without index") << "12012004/" << "Спорт" << "" << "aplp.dat";
    }
    void refusals()
    {
        QFETCH(QString, weekDir);
        QFETCH(QString, channel);
        QFETCH(QString, times);
        QFETCH(QString, errorPart);
        TTempProgramDir dir;
        writeWeek(dir);
        if (!times.isEmpty())
            dir.WriteLines("times.dat", {times});
        QList<TChannelWeek> channels;
        QString error;
        QVERIFY(!CollectChannels(weekDir, {"Первый канал", channel}, &channels, &error));
        QVERIFY2(error.contains(errorPart), qPrintable(error));
    }

    // Two channels of one display name (two providers' "Спорт") are two channels.
    void sharedDisplayName_data()
    {
        // Index rows 0 and 2 are both Спорт. Asking by names picks them in index order, while rows
        // pick by position and keep the order asked for. A row whose line carries another name
        // (Кино at 1), or which lies past the three lines, is refused with an error naming Спорт;
        // an empty files column marks those rows.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("name twice") << QStringList{"Спорт", "Спорт"} << QList<int>() << QStringList{"sport.txt", "sport2.txt"};
        QTest::newRow("second by place") << QStringList{"Спорт"} << QList<int>{2} << QStringList{"sport2.txt"};
        QTest::newRow("both by place") << QStringList{"Спорт", "Спорт"} << QList<int>{2, 0}
                                       << QStringList{"sport2.txt", "sport.txt"};
        QTest::newRow("place lost its name") << QStringList{"Спорт"} << QList<int>{1} << QStringList();
        QTest::newRow("place past the index") << QStringList{"Спорт"} << QList<int>{3} << QStringList();
    }
    void sharedDisplayName()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, files);
        TTempProgramDir dir;
        dir.WriteLines("05012004/aplp.dat", {"Спорт:sport.txt", "Кино:kino.txt", "Спорт:sport2.txt"});
        dir.WriteLines("05012004/sport.txt", {"", "07:00 Матч"});
        dir.WriteLines("05012004/kino.txt", {"", "08:00 Фильм"});
        dir.WriteLines("05012004/sport2.txt", {"", "09:00 Гонка"});
        QList<TChannelWeek> channels;
        QString error;
        bool ok;
        // An empty rows column asks by name only; otherwise each row pairs with the name at the
        // same position.
        if (rows.isEmpty()) {
            ok = CollectChannels("05012004/", names, &channels, &error);
        } else {
            QList<TChannelRef> refs;
            for (int i = 0; i < rows.size(); ++i)
                refs.append({rows[i], names[i]});
            ok = CollectChannels("05012004/", refs, &channels, &error);
        }
        if (files.isEmpty()) {
            QVERIFY(!ok);
            QVERIFY2(error.contains("Спорт"), qPrintable(error));
            return;
        }
        QVERIFY2(ok, qPrintable(error));
        QStringList got;
        for (const TChannelWeek &c : channels)
            got.append(c.fileName);
        QCOMPARE(got, files);
    }

    void missingListingFile()
    {
        TTempProgramDir dir;
        writeWeek(dir);
        // Still listed in aplp.dat but gone from disk, so the error must name the file.
        QFile::remove(dir.FilePath("05012004/sport.txt"));
        QList<TChannelWeek> channels;
        QString error;
        QVERIFY(!CollectChannels("05012004/", {"Спорт"}, &channels, &error));
        QVERIFY2(error.contains("sport.txt"), qPrintable(error));
    }

    void options_data()
    {
        // TimeZone is ±HHMM turned into seconds, +0300 giving 10800 and -0530 giving -(5×3600 +
        // 30×60) = -19800, and setting it clears localZone. NameEncoding=UTF-8 sets utf8Names. An
        // unparsable zone, an hour out of range and any other encoding are refused.
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("localZone");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("defaults") << QByteArray("[JTV]\n") << true << true << 0 << false;
        QTest::newRow("fixed zone") << QByteArray("[JTV]\nTimeZone=+0300\n") << true << false << 10800 << false;
        QTest::newRow("west zone") << QByteArray("[JTV]\nTimeZone=-0530\n") << true << false << -19800 << false;
        QTest::newRow("utf-8 names") << QByteArray("[JTV]\nNameEncoding=UTF-8\n") << true << true << 0 << true;
        QTest::newRow("bad zone") << QByteArray("[JTV]\nTimeZone=Moscow\n") << false << true << 0 << false;
        QTest::newRow("zone out of range") << QByteArray("[JTV]\nTimeZone=+1500\n") << false << true << 0 << false;
        QTest::newRow("bad encoding") << QByteArray("[JTV]\nNameEncoding=koi8-r\n") << false << true << 0 << false;
    }
    void options()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, ok);
        QFETCH(bool, localZone);
        QFETCH(int, offset);
        QFETCH(bool, utf8);
        TTempProgramDir dir;
        dir.Write("txt2jtv.ini", ini);
        TExportOptions options;
        QString error;
        QCOMPARE(ReadExportOptions("txt2jtv.ini", &options, &error), ok);
        // An error text appears exactly when reading fails.
        QCOMPARE(error.isEmpty(), ok);
        if (ok) {
            QCOMPARE(options.localZone, localZone);
            QCOMPARE(options.zoneOffsetSeconds, offset);
            QCOMPARE(options.utf8Names, utf8);
        }
    }

    void shippedSettingsAreTheDefaults()
    {
        // The program folder comes from SKARVEL_TEST_PROGRAM_DIR, so this reads the shipped
        // settings file rather than one the test wrote.
        const QDir program(qEnvironmentVariable("SKARVEL_TEST_PROGRAM_DIR"));
        TExportOptions options;
        // Preset to true, so the check proves that reading the shipped file sets it back to false.
        options.utf8Names = true;
        QString error;
        QVERIFY(QFile::exists(program.filePath(ConverterSettingsFile)));
        QVERIFY2(ReadExportOptions(program.filePath(ConverterSettingsFile), &options, &error), qPrintable(error));
        QVERIFY(options.localZone);
        QVERIFY(!options.utf8Names);
    }

    void offeredWithTheSettingsFile()
    {
        TTempProgramDir dir;
        // An empty folder offers no export, the library file alone is not enough, and adding the
        // settings file turns the export on.
        QVERIFY(!ExportOffered());
        dir.Write(ConverterLibraryFile, "");
        QVERIFY(!ExportOffered());
        dir.Write(ConverterSettingsFile, "[JTV]\n");
        QVERIFY(ExportOffered());
    }
};

QTEST_GUILESS_MAIN(TestWeekExport)
#include "test_weekexport.moc"
