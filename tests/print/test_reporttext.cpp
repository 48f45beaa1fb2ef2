// The report texts of the two printouts.
#include "skarvel/print/ReportText.h"
#include "skarvel/store/TSelectionStore.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

namespace {
// Day captions in Russian; the test with English captions shows the printout's title and
// next-Monday caption stay in Russian whichever of the two arrays is passed.
const std::array<QString, 7> Russian{"Понедельник", "Вторник", "Среда", "Четверг", "Пятница", "Суббота", "Воскресенье"};
const std::array<QString, 7> English{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
// Ticks each of the seven days for the week printout.
const std::array<bool, 7> AllDays{true, true, true, true, true, true, true};
} // namespace

class TestReportText : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTempProgramDir> dir;

private slots:
    // Runs before each test. It writes the week folder 05012004 with aplp.dat, one name:file line
    // per channel in print order, and two listings. The third entry names a file that is never
    // written, so only tests that tick it see an error.
    void init()
    {
        dir = std::make_unique<TTempProgramDir>();
        dir->WriteLines("05012004/aplp.dat", {"Канал 1:k1.txt", "Канал 2:k2.txt", "Пропавший:gone.txt"});
        QStringList k1{"Программа на неделю"};
        // After a header line that the printout drops, each of seven day blocks opens with a
        // separator line. The separator is "" for odd d and " " for even d, and the printout
        // copies it as is, so Tuesday shows " " under Канал 1.
        for (int d = 1; d <= 7; ++d)
            k1 << (d % 2 ? "" : " ") << QStringLiteral("20:00 Новости %1").arg(d) << "Описание";
        // An eighth block past Sunday, which the printout must not read.
        k1 << "" << "Лишний день";
        dir->WriteLines("05012004/k1.txt", k1);
        // Канал 2 has Monday and Tuesday blocks only; the corrections test shifts their times.
        dir->WriteLines("05012004/k2.txt", {"", "0.30 Ночь", "", "07:00 Утро"});
    }
    // Dropping the directory after each test keeps one test's files, such as times.dat, out of the
    // next.
    void cleanup() { dir.reset(); }

    void selectedPrintoutOfAnEmptyWeek()
    {
        TSelectionStore store;
        // With nothing stored, each weekday caption is followed by two blank lines and the
        // next-Monday caption by one. So headings fall at 0 and 2, then every third line up to 2 +
        // 3 × 7 = 23.
        const ReportText::TReportText text = ReportText::BuildSelectedPrintout(store, Russian);
        QStringList expected{"Отобранные телепередачи", ""};
        for (const QString &day : Russian)
            expected << day << "" << "";
        expected << "Следующий Понедельник" << "";
        QCOMPARE(text.lines, expected);
        QCOMPARE(text.headings, (QList<int>{0, 2, 5, 8, 11, 14, 17, 20, 23}));
    }

    void selectedPrintoutInEnglishKeepsRussianTitles()
    {
        TSelectionStore store;
        store.SetLines(0, {"07:00 Утро - Канал 1", "20:00 Новости - Канал 1"});
        store.SetLines(6, {"23:00 Кино - Канал 2"});
        store.SetLines(WeekNaming::NextMonday, {"00:30 Ночь - Канал 2"});
        // Stored lines sit between a caption's blank line and a closing blank. The next-Monday
        // block ends on its last line with no blank after it.
        const ReportText::TReportText text = ReportText::BuildSelectedPrintout(store, English);
        QStringList expected{"Отобранные телепередачи", "", "Monday", "", "07:00 Утро - Канал 1",
                             "20:00 Новости - Канал 1", ""};
        for (int d = 1; d < 6; ++d)
            expected << English[d] << "" << "";
        expected << "Sunday" << "" << "23:00 Кино - Канал 2" << "";
        expected << "Следующий Понедельник" << "" << "00:30 Ночь - Канал 2";
        QCOMPARE(text.lines, expected);
    }

    void weekPrintoutWithoutChannels()
    {
        ReportText::TReportText text;
        QString error;
        std::array<bool, 7> days{};
        days[1] = days[6] = true;
        // With no channel ticked the call still succeeds and prints only the captions of the
        // ticked days, Tuesday (1) and Sunday (6).
        QVERIFY(ReportText::BuildWeekPrintout("05012004/", {false, false}, days, Russian, &text, &error));
        QCOMPARE(text.lines, (QStringList{"Телепрограмма на неделю", "", "Вторник", "", "", "Воскресенье", ""}));
        QCOMPARE(text.headings, (QList<int>{0, 2, 5}));
    }

    void weekPrintoutOfTickedChannelsWithCorrections()
    {
        // times.dat lists Канал 2 first, yet the printout keeps aplp.dat's order. The -1 row turns
        // 0.30 into 23:30 and 07:00 into 06:00, printed ahead of the original line, while Канал
        // 1's 0 row leaves its lines without a prefix.
        dir->WriteLines("times.dat", {"Канал 2|-1|0", "Канал 1|0|0"});
        ReportText::TReportText text;
        QString error;
        std::array<bool, 7> days{};
        days[0] = days[1] = true;
        QVERIFY2(ReportText::BuildWeekPrintout("05012004/", {true, true, false}, days, English, &text, &error),
                 qPrintable(error));
        QCOMPARE(text.lines, (QStringList{"Телепрограмма на неделю", "",
                                          "Monday", "", "", "Канал 1", "", "20:00 Новости 1", "Описание",
                                          "", "Канал 2", "", "23:30 0.30 Ночь", "",
                                          "Tuesday", "", "", "Канал 1", " ", "20:00 Новости 2", "Описание",
                                          "", "Канал 2", "", "06:00 07:00 Утро", ""}));
        // The title, the weekday captions and the channel names are headings.
        QCOMPARE(text.headings, (QList<int>{0, 2, 5, 10, 14, 17, 22}));

        // A tick list shorter than the channel list prints only Канал 1, over all seven days.
        QVERIFY(ReportText::BuildWeekPrintout("05012004/", {true}, AllDays, Russian, &text, &error));
        // Sunday closes the report without an empty line after it.
        QCOMPARE(text.lines.mid(text.lines.size() - 7),
                 (QStringList{"Воскресенье", "", "", "Канал 1", "", "20:00 Новости 7", "Описание"}));
        QVERIFY(!text.lines.contains("Лишний день"));
        QVERIFY(!text.lines.contains("Программа на неделю"));
    }

    void missingListingIsReported()
    {
        ReportText::TReportText text;
        QString error;
        // Ticking the channel whose listing is absent makes the call fail, and the error names
        // that file. A week folder without aplp.dat fails too, naming aplp.dat.
        QVERIFY(!ReportText::BuildWeekPrintout("05012004/", {false, false, true}, AllDays, Russian, &text, &error));
        QVERIFY2(error.contains("gone.txt"), qPrintable(error));
        QVERIFY(!ReportText::BuildWeekPrintout("12012004/", {true}, AllDays, Russian, &text, &error));
        QVERIFY2(error.contains("aplp.dat"), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestReportText)
#include "test_reporttext.moc"
