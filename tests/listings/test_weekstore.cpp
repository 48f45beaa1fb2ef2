/*
 * Tests the week store's plain functions: leading-time parsing and shifting, splitting of index
 * lines and listing files, lookup in the shift table, and the date order of the week list,
 * including weeks added by XMLTV imports. Each test that touches files writes them into its own
 * temporary program directory. weekListLines turns a read failure into visible test output, and
 * TKeepAll lets imports run without questions. The data rows encode the rules, and each test slot
 * checks one function against them.
 */
#include "common/TextFile.h"
#include "skarvel/store/TimeText.h"
#include "skarvel/store/WeekStore.h"
#include "skarvel/store/XmltvImport.h"
#include "tests/support/TestSupport.h"

#include "common/TextFile.h"

#include <QtTest>

using namespace WeekStore;

namespace {

// On a read failure this returns the error as the only element, so QCOMPARE prints it instead of
// an empty list.
QStringList weekListLines()
{
    QStringList labels;
    QString error;
    if (!ReadWeekList(&labels, &error))
        return {error};
    return labels;
}

// A one-programme guide of the week of that Monday ("yyyyMMdd").
QByteArray guideOfWeek(const QByteArray &monday)
{
    // monday is a QByteArray, so every + yields a QByteArray. The start is noon UTC on that
    // Monday, for example "20261207120000 +0000".
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
           "<channel id=\"one\"><display-name>Первый</display-name></channel>\n"
           "<programme start=\"" + monday + "120000 +0000\" channel=\"one\"><title>День</title></programme>\n"
           "</tv>\n";
}

// Answers Keep to every replace question and lets every progress step go on, so an import never
// waits for input.
class TKeepAll : public TXmltvImport::TOutputs
{
public:
    TXmltvImport::TAnswer AskReplace(const TXmltvImport::TWeekPlan &) override { return TXmltvImport::TAnswer::Keep; }
    bool Progress(int) override { return true; }
};

} // namespace

class TestWeekStore : public QObject
{
    Q_OBJECT

private slots:
    // The rows fix what counts as a leading time. "12:3 Новости" extracts "12:3 " but is no time,
    // "7:0" is cut short, and "Пн 07:00" extracts nothing because the time must open the line.
    void leadingTime_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("extracted");
        QTest::addColumn<bool>("isTime");
        QTest::newRow("hh:mm") << "07:00 Новости" << "07:00" << true;
        QTest::newRow("h.mm") << "7.30 Утро" << "7.30" << true;
        QTest::newRow("h:mm") << "7:05 Утро" << "7:05" << true;
        QTest::newRow("one minute digit") << "12:3 Новости" << "12:3 " << false;
        QTest::newRow("dot late in line") << "Фильм 2.5" << "" << false;
        QTest::newRow("letters") << "ab:cd x" << "ab:cd" << false;
        QTest::newRow("no time") << "Описание передачи" << "" << false;
        QTest::newRow("empty") << "" << "" << false;
        QTest::newRow("colon at 3 wins over dot at 2") << "1.:30" << "1.:30" << false;
        QTest::newRow("time only") << "23:59" << "23:59" << true;
        QTest::newRow("cut short") << "7:0" << "7:0" << false;
        QTest::newRow("letters before") << "Пн 07:00" << "" << false;
    }
    void leadingTime()
    {
        QFETCH(QString, line);
        QFETCH(QString, extracted);
        QFETCH(bool, isTime);
        QCOMPARE(TimeText::ExtractLeadingTime(line), extracted);
        QCOMPARE(TimeText::IsTimeText(TimeText::ExtractLeadingTime(line)), isTime);
        // The listing's bytes give the same time as its text.
        const int minutes = TimeText::LeadingMinutesOf(line);
        QCOMPARE(minutes >= 0, isTime);
        QCOMPARE(TimeText::LeadingMinutesOf(QByteArrayView(TextFile::Encode(line))), minutes);
    }

    // shown is the corrected time as HH:MM, a space, then the original line, wrapping within 24
    // hours. 01:15 − 2 h = 23:15. 00:10 − 1 h + 30 min = 23:40. "25:70" is 1570 min, plus 10 =
    // 1580, minus 1440 = 140, giving 02:20. 35791400 h is 8 h past whole days, so 07:00 becomes
    // 15:00, even though 35791400·60 does not fit in a 32-bit int.
    void shift_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("m");
        QTest::addColumn<QString>("shown");
        QTest::newRow("+1h") << "07:00 Новости" << 1 << 0 << "08:00 07:00 Новости";
        QTest::newRow("+1h dotted") << "7.30 Утро" << 1 << 0 << "08:30 7.30 Утро";
        QTest::newRow("+1h four chars") << "7:05 Утро" << 1 << 0 << "08:05 7:05 Утро";
        QTest::newRow("-2h wraps back") << "01:15 Ночь" << -2 << 0 << "23:15 01:15 Ночь";
        QTest::newRow("+3h wraps forward") << "22:30 Фильм" << 3 << 0 << "01:30 22:30 Фильм";
        QTest::newRow("-1h+30m") << "00:10 Новости" << -1 << 30 << "23:40 00:10 Новости";
        QTest::newRow("zero leaves line") << "07:00 Новости" << 0 << 0 << "07:00 Новости";
        QTest::newRow("not a time line") << "12:3 Новости" << 5 << 0 << "12:3 Новости";
        QTest::newRow("out-of-range time") << "25:70 X" << 0 << 10 << "02:20 25:70 X";
        QTest::newRow("hand-edited huge hours") << "07:00 X" << 35791400 << 0 << "15:00 07:00 X";
    }
    void shift()
    {
        QFETCH(QString, line);
        QFETCH(int, h);
        QFETCH(int, m);
        QFETCH(QString, shown);
        QCOMPARE(TimeText::ApplyShift(line, h, m), shown);
    }

    // Only the first colon splits, so the file name may contain colons. A line without a colon is
    // all name and has no file.
    void indexLineSplitsAtFirstColon()
    {
        const TChannelIndexEntry e = SplitIndexLine("A:B:C");
        QCOMPARE(e.name, QString("A"));
        QCOMPARE(e.fileName, QString("B:C"));
        const TChannelIndexEntry bare = SplitIndexLine("Без файла");
        QCOMPARE(bare.name, QString("Без файла"));
        QVERIFY(!bare.hasFile);
    }

    // " " and "" are separators, but "  " is text of Monday. Day 1 starts at " ", the five ""
    // lines open days 2 to 6, "09:00 Вс" falls into day 6, and the final "" is the eighth
    // separator, so "после конца" is dropped.
    void listingBlocks()
    {
        // Header, both separator forms, a two-blank text line, lines after the eighth separator.
        const QStringList lines = {"Заголовок", "", "07:00 Пн", "  ", " ", "08:00 Вт", "", "", "", "", "",
                                   "09:00 Вс", "", "после конца"};
        const TChannelListing l = SplitListing(lines);
        QCOMPARE(l.header, QStringList{"Заголовок"});
        QCOMPARE(l.days[0], (QStringList{"", "07:00 Пн", "  "}));
        QCOMPARE(l.days[1], (QStringList{" ", "08:00 Вт"}));
        QCOMPARE(l.days[6], (QStringList{"", "09:00 Вс"}));
    }

    void listingWithoutHeaderAndFewBlocks()
    {
        // A first line that is a separator means no header. Three blocks fill days 0 to 2 and
        // leave the other four empty.
        const TChannelListing l = SplitListing({"", "a", "", "b", "", "c"});
        QVERIFY(l.header.isEmpty());
        QCOMPARE(l.days[0], (QStringList{"", "a"}));
        QCOMPARE(l.days[2], (QStringList{"", "c"}));
        for (int d = 3; d < 7; ++d)
            QVERIFY(l.days[d].isEmpty());
    }

    void lookupShift_data()
    {
        QTest::addColumn<QStringList>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("m");
        // Keys match whole and case-sensitively, the last matching line wins, and a channel with
        // no line gets 0:0 while the lookup still succeeds.
        QTest::newRow("match") << QStringList{"Канал 1|-1|0"} << "Канал 1" << -1 << 0;
        QTest::newRow("last line wins") << QStringList{"К|1|0", "Д|5|5", "К|2|30"} << "К" << 2 << 30;
        QTest::newRow("case matters") << QStringList{"канал|1|0"} << "Канал" << 0 << 0;
        QTest::newRow("whole key") << QStringList{"Канал 10|1|0"} << "Канал 1" << 0 << 0;
        QTest::newRow("no line") << QStringList{"Другой|1|1"} << "Канал" << 0 << 0;
    }
    void lookupShift()
    {
        QFETCH(QStringList, file);
        QFETCH(QString, name);
        QFETCH(int, h);
        QFETCH(int, m);
        TTempProgramDir dir;
        dir.WriteLines("times.dat", file);
        TShift s;
        QString error;
        QVERIFY(LookupShift(name, &s, &error));
        QCOMPARE(s.hours, h);
        QCOMPARE(s.minutes, m);
    }

    // A missing times.dat is no error, and non-numeric fields count as no shift.
    void lookupShiftWithoutFileOrWithBadNumbers()
    {
        TTempProgramDir dir;
        TShift s;
        QString error;
        QVERIFY(LookupShift("К", &s, &error));
        QVERIFY(s.IsZero());
        dir.WriteLines("times.dat", {"К|x|0"});
        QVERIFY(LookupShift("К", &s, &error));
        QVERIFY(s.IsZero());
    }

    void badLineCostsOnlyItself_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("m");
        // A line left by a name with "|" in it is keyed by the part before the "|".
        QTest::newRow("prefix channel keeps its good line") << "X" << 2 << 0;
        QTest::newRow("the name with a bar has none") << "X|Y" << 0 << 0;
        QTest::newRow("other channel untouched") << "Другой" << -1 << 30;
    }
    // The later "X|Y|1|0" and "X|5" lines would win under last-line-wins if they were taken. Since
    // X keeps 2:0, lines with the wrong field count are skipped. The lookup still succeeds for
    // every name.
    void badLineCostsOnlyItself()
    {
        QFETCH(QString, name);
        TTempProgramDir dir;
        dir.WriteLines("times.dat", {"X|2|0", "Другой|-1|30", "X|Y|1|0", "X|Y|1|0", "X|5"});
        TShift s;
        QString error;
        QVERIFY2(LookupShift(name, &s, &error), qPrintable(error));
        QTEST(s.hours, "h");
        QTEST(s.minutes, "m");
    }

    // "dats.dat" stays newest last whatever order the weeks arrive in.
    void insertWeekKeepsDateOrder_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<bool>("added");
        QTest::newRow("newest goes last") << QStringList{"17.08.2026", "24.08.2026"} << "07.12.2026"
                                          << QStringList{"17.08.2026", "24.08.2026", "07.12.2026"} << true;
        QTest::newRow("oldest goes first") << QStringList{"17.08.2026", "24.08.2026"} << "29.12.2025"
                                           << QStringList{"29.12.2025", "17.08.2026", "24.08.2026"} << true;
        QTest::newRow("between, across a year") << QStringList{"29.12.2025", "07.12.2026"} << "17.08.2026"
                                                << QStringList{"29.12.2025", "17.08.2026", "07.12.2026"} << true;
        QTest::newRow("already listed") << QStringList{"17.08.2026", "24.08.2026"} << "17.08.2026"
                                        << QStringList{"17.08.2026", "24.08.2026"} << false;
        QTest::newRow("empty list") << QStringList() << "17.08.2026" << QStringList{"17.08.2026"} << true;
        // The new label goes just before the first later date, so the undated line stays between
        // the two dates around it.
        QTest::newRow("a line without a date keeps its place")
            << QStringList{"17.08.2026", "неделя", "07.12.2026"} << "24.08.2026"
            << QStringList{"17.08.2026", "неделя", "24.08.2026", "07.12.2026"} << true;
        QTest::newRow("a label without a date goes last") << QStringList{"17.08.2026"} << "архив"
                                                          << QStringList{"17.08.2026", "архив"} << true;
    }
    void insertWeekKeepsDateOrder()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, label);
        QFETCH(QStringList, after);
        QFETCH(bool, added);
        TTempProgramDir dir;
        if (!before.isEmpty())
            dir.WriteLines("dats.dat", before);
        // Starts as the opposite of the expected value, so the test proves InsertWeek sets it. The
        // file bytes are also checked in cp1251 line form.
        bool wasAdded = !added;
        QString error;
        QVERIFY2(InsertWeek(label, &wasAdded, &error), qPrintable(error));
        QCOMPARE(wasAdded, added);
        QCOMPARE(weekListLines(), after);
        QCOMPARE(dir.Read("dats.dat"), Cp1251Lines(after));
    }

    void newestWeek_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("newest");
        // The result is the index of the latest date, −1 for an empty list, and the last line when
        // nothing is a date. In "appended out of order", 14.12.2026 at index 1 is the latest.
        QTest::newRow("empty") << QStringList() << -1;
        QTest::newRow("in order") << QStringList{"17.08.2026", "24.08.2026"} << 1;
        QTest::newRow("appended out of order")
            << QStringList{"07.12.2026", "14.12.2026", "17.08.2026", "24.08.2026", "29.12.2025"} << 1;
        QTest::newRow("no dates: the last line") << QStringList{"a", "b"} << 1;
        QTest::newRow("a date beats no date") << QStringList{"17.08.2026", "b"} << 0;
        // Only ten characters with digits in place are a date.
        QTest::newRow("signs and spaces are no digits")
            << QStringList{"17.08.2026", "+1.09.2026", " 7.09.2026", "07.09.+026", "07.09.2026 "} << 0;
        // 31 September, month 13, day 00 and year 0000 are all rejected, so only index 0 holds a
        // date.
        QTest::newRow("impossible days are no dates")
            << QStringList{"17.08.2026", "31.09.2026", "07.13.2026", "00.09.2026", "07.09.0000"} << 0;
        QTest::newRow("any separators") << QStringList{"17.08.2026", "07/09/2026"} << 1;
    }
    void newestWeek()
    {
        QFETCH(QStringList, labels);
        QFETCH(int, newest);
        QCOMPARE(int(NewestWeek(labels)), newest);
    }

    // Older guides opened after newer ones: their weeks go to their places.
    void importsOutOfOrderKeepDateOrder()
    {
        TTempProgramDir dir;
        QTemporaryDir guides;
        TXmltvGuide::TOptions options;
        options.zone = QTimeZone::utc();
        options.dayStartHour = 0;
        // The guides are imported in the order 7 Dec 2026, 17 Aug 2026, 29 Dec 2025, 14 Dec 2026.
        // With UTC and a day start at hour 0, noon lands on its own Monday, and each week must be
        // inserted at its date position.
        for (const QByteArray monday : {"20261207", "20260817", "20251229", "20261214"}) {
            const QString path = guides.filePath(QString::fromLatin1(monday) + ".xml");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(guideOfWeek(monday));
            f.close();
            TXmltvImport import(options);
            TKeepAll outputs;
            QString error;
            QCOMPARE(import.Run(path, &outputs, &error), TXmltvImport::TResult::Done);
        }
        QCOMPARE(weekListLines(), QStringList({"29.12.2025", "17.08.2026", "07.12.2026", "14.12.2026"}));
    }

    void channelWeekShiftsAndSplits()
    {
        TTempProgramDir dir;
        // The header "Шапка" is dropped and every day starts with the channel name. The +1 h shift
        // turns "00:30" into "01:30 00:30 Ночь" and "7.30" into "08:30 7.30 Утро". The " "
        // separator stays as a line, and days with no block hold only the name.
        dir.WriteLines("05012004/k1.txt", {"Шапка", "", "07:00 Новости", "Описание", "00:30 Ночь", " ",
                                           "7.30 Утро"});
        dir.WriteLines("times.dat", {"Канал 1|1|0"});
        std::array<QStringList, 7> days;
        QString error;
        QVERIFY(LoadChannelWeekLines("05012004/", SplitIndexLine("Канал 1:k1.txt"), &days, &error));
        QCOMPARE(days[0], (QStringList{"Канал 1", "", "08:00 07:00 Новости", "Описание", "01:30 00:30 Ночь"}));
        QCOMPARE(days[1], (QStringList{"Канал 1", " ", "08:30 7.30 Утро"}));
        QCOMPARE(days[6], QStringList{"Канал 1"});
    }

    void channelWeekRefusesNamesLeavingTheWeek()
    {
        TTempProgramDir dir;
        dir.WriteLines("secret.txt", {"", "07:00 не для глаз"});
        std::array<QStringList, 7> days;
        QString error;
        // A file name climbing out of the week directory is refused and named, with no day filled.
        // A missing file also fails and is named.
        QVERIFY(!LoadChannelWeekLines("05012004/", SplitIndexLine("К:../secret.txt"), &days, &error));
        QVERIFY(error.contains("../secret.txt"));
        QVERIFY(days[0].isEmpty());
        QVERIFY(!LoadChannelWeekLines("05012004/", SplitIndexLine("К:missing.txt"), &days, &error));
        QVERIFY(error.contains("missing.txt"));
    }
};

// Builds only a QCoreApplication, since nothing here makes widgets.
QTEST_GUILESS_MAIN(TestWeekStore)
#include "test_weekstore.moc"
