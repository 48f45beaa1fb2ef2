// The find as one types, in steps: the same hits as a search of the whole
// week, whatever keys came before; a newer key replacing an older search; a
// file changed between keys read afresh; and the result list, which makes its
// rows when asked and lists at most 2,000.
#include "common/TTextTable.h"
#include "skarvel/listings/ProgrammeSearch.h"
#include "skarvel/listings/TIncrementalSearch.h"
#include "skarvel/listings/TSearchResultsModel.h"
#include "skarvel/store/ImportTexts.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

// Each test builds a TIncrementalSearch, feeds it keys with Start, drives it to the end with Step
// and compares what it holds with a TProgrammeSearch loaded afresh over the same files.
class TestIncrementalSearch : public QObject
{
    Q_OBJECT

    static constexpr int Channels = 300;   // enough for a load in several steps
    // A fresh directory per test is made in init and removed in cleanup, so a file one test
    // rewrites does not reach the next.
    std::unique_ptr<TTempProgramDir> dir;
    const QString week = QStringLiteral("05012004/");
    const QStringList dayNames{"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
    const QDate monday{2004, 1, 5};

    // Renders match indexes through the week they index, in the format the whole search uses, so
    // the two searches can be compared as text.
    QStringList texts(const TProgrammeSearch &search, const QList<int> &matches) const
    {
        QStringList out;
        for (int m : matches)
            out << TProgrammeSearch::Format(search.HitOf(m), monday, dayNames);
        return out;
    }

    // What a search of the whole week, loaded afresh, finds.
    QStringList wholeSearch(const QString &query) const
    {
        TProgrammeSearch search;
        QString error;
        // A failed load returns its error as the only entry, so a failing comparison prints it.
        if (!search.Load(week, &error))
            return {error};
        QStringList out;
        for (const auto &hit : search.Find(query))
            out << TProgrammeSearch::Format(hit, monday, dayNames);
        return out;
    }

    // Counts the Step calls until one returns false, so a run whose first Step returns false
    // counts 1; the cap of 100000 keeps a search that never ends from hanging the test.
    static int finish(TIncrementalSearch &run)
    {
        int steps = 1;
        while (run.Step() && steps < 100000)
            ++steps;
        return steps;
    }

private slots:
    // Each channel file holds a header line, then an empty line opening Monday with news, a
    // description, a film and a night programme, then a blank line opening Tuesday with one
    // programme, then an empty line opening Wednesday with a Latin title and four mornings.
    void init()
    {
        dir = std::make_unique<TTempProgramDir>();
        QStringList index;
        for (int c = 0; c < Channels; ++c) {
            const QString file = QStringLiteral("c%1.txt").arg(c);
            index << QStringLiteral("Канал %1:%2").arg(c).arg(file);
            dir->WriteLines(week + file, {"Программа", "", QStringLiteral("06:00 Новости %1").arg(c),
                                          "Описание: фильм", QStringLiteral("21:00 Фильм №%1").arg(c),
                                          "0.40 Ночной ЭФИР", " ", "07:00 Ёлка и Новости", "", "06:00 Spring FILM",
                                          "08:00 Утро", "09:00 Утро", "10:00 Утро", "11:00 Утро"});
        }
        // The index names the 300 files in order, so file cN.txt is listed as "Канал N".
        dir->WriteLines(week + "aplp.dat", index);
        // Corrections of -2 hours for Канал 3 and +30 minutes for Канал 7, which both searches
        // must apply alike.
        dir->WriteLines("times.dat", {"Канал 3|-2|0", "Канал 7|0|30"});
        // The result list texts are Russian unless a test sets another language.
        TTextTable::SetLanguageOffset(TTextTable::Russian);
    }
    void cleanup() { dir.reset(); }

    void sameHitsWhateverCameBefore_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("typed letter by letter") << QStringList{"ф", "фи", "фил", "фильм", "фильм №", "фильм №12"};
        QTest::newRow("a word added, then taken back") << QStringList{"новости", "новости ёлка", "новости"};
        QTest::newRow("one word replaced by another") << QStringList{"эфир", "film"};
        QTest::newRow("case, ё and Latin") << QStringList{"ЁЛКА", "елка", "FiLm", "spring film"};
        QTest::newRow("a character no listing can hold") << QStringList{"фильм", "фильм☃", "☃"};
        QTest::newRow("descriptions are not programmes") << QStringList{"описание", "фильм описание"};
        QTest::newRow("no words") << QStringList{"  ", "н"};
    }
    void sameHitsWhateverCameBefore()
    {
        QFETCH(QStringList, keys);
        TIncrementalSearch run;
        for (const QString &query : keys) {
            run.Start(week, query);
            finish(run);
            // A null week means the load failed, and Error says why.
            QVERIFY2(run.Week(), qPrintable(run.Error()));
            // The hits must equal the whole search's, whatever earlier key the run went on from.
            QCOMPARE(texts(*run.Week(), run.Matches()), wholeSearch(query));
        }
    }

    void loadsAndMatchesInBoundedSteps()
    {
        TIncrementalSearch run;
        run.Start(week, QStringLiteral("новости"));
        // After the first step the load is still under way, so the work is spread over steps.
        QVERIFY(run.Step());
        QVERIFY(run.Loading());
        // The load cannot take fewer steps than the channels' total cost divided by the per-step
        // budget.
        QVERIFY(finish(run) >= Channels * TIncrementalSearch::ChannelCost / TIncrementalSearch::StepBudget);
        // "новости" hits Monday's 06:00 news and Tuesday's "Ёлка и Новости" in each channel: 2 ×
        // 300 = 600.
        QCOMPARE(run.Matches().size(), 2 * Channels);
    }

    void newerKeyReplacesOlderSearch()
    {
        TIncrementalSearch run;
        run.Start(week, QStringLiteral("новости"));
        QVERIFY(run.Step());
        // The load under way goes on for the newer key; the older one's hits never show.
        run.Start(week, QStringLiteral("фильм №299"));
        // The newer key does not restart the load; it is still the one under way.
        QVERIFY(run.Loading());
        finish(run);
        QCOMPARE(texts(*run.Week(), run.Matches()), QStringList{"Пн 05.01, 21:00 Фильм №299 — Канал 299"});
    }

    void changedFilesAreReadAfresh_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("expected");
        // The rewritten file no longer holds "№299", so nothing matches.
        QTest::newRow("a listing rewritten") << "05012004/c299.txt" << QStringList{"", "21:00 Фильм №xxx"} << 0;
        // The index shrinks to channel 299 and a new channel whose file, written before the first
        // run, also holds "Фильм №299", which gives two hits.
        QTest::newRow("a listing added to the index")
            << "05012004/aplp.dat" << QStringList{"Канал 299:c299.txt", "Новый:new.txt"} << 2;
        // A one-hour correction moves the hit but does not drop it.
        QTest::newRow("a correction") << "times.dat" << QStringList{"Канал 299|1|0"} << 1;
    }
    void changedFilesAreReadAfresh()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, lines);
        QFETCH(int, expected);
        const QString query = QStringLiteral("фильм №299");
        dir->WriteLines(week + "new.txt", {"", "22:00 Фильм №299 и другие"});
        TIncrementalSearch run;
        run.Start(week, query);
        finish(run);
        const QList<int> before = run.Matches();
        // Holding this pointer keeps the old week alive after the next Start replaces it.
        const std::shared_ptr<const TProgrammeSearch> shown = run.Week();
        dir->WriteLines(file, lines);
        run.Start(week, query);
        finish(run);
        QCOMPARE(texts(*run.Week(), run.Matches()), wholeSearch(query));
        QCOMPARE(run.Matches().size(), expected);
        // What was shown stays readable while the week is read again.
        QCOMPARE(texts(*shown, before), QStringList{"Пн 05.01, 21:00 Фильм №299 — Канал 299"});
    }

    void unreadableWeekFails()
    {
        TIncrementalSearch run;
        // Nothing was written for this week, so the error names its missing index.
        run.Start(QStringLiteral("12012004/"), QStringLiteral("фильм"));
        finish(run);
        QVERIFY(!run.Week());
        QVERIFY(run.Error().contains(QStringLiteral("aplp.dat")));
    }

    void resultListShowsTheFirstAndCounts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lastRow");
        QTest::addColumn<QString>("summary");
        const int ru = TTextTable::Russian, en = TTextTable::English;
        // "о" hits seven lines per channel (news, night programme, Tuesday's programme and four
        // mornings), 2,100 in all; the list holds the first 2,000 and a last row with the count,
        // whose text is the same as the summary.
        QTest::newRow("over the limit, Russian") << ru << "о" << 2001 << QString::fromUtf8("2\u00a0000 из 2\u00a0100 — уточните запрос")
                                                 << QString::fromUtf8("2\u00a0000 из 2\u00a0100 — уточните запрос");
        QTest::newRow("over the limit, English") << en << "о" << 2001 << "2,000 of 2,100 — type more"
                                                 << "2,000 of 2,100 — type more";
        // "№29" matches channels 29 and 290 to 299, 11 films in all, with channel 299's last.
        QTest::newRow("under it") << en << "фильм №29" << 11 << "Mon 05.01, 21:00 Фильм №299 — Канал 299"
                                  << "11 programs found";
        // With no hits, the list holds a single message row.
        QTest::newRow("nothing") << ru << "футбол" << 1 << "Ничего не найдено" << "Найдено передач: 0";
    }
    void resultListShowsTheFirstAndCounts()
    {
        QFETCH(int, language);
        QFETCH(QString, query);
        QFETCH(int, rows);
        QFETCH(QString, lastRow);
        QFETCH(QString, summary);
        TTextTable::SetLanguageOffset(language);
        TIncrementalSearch run;
        run.Start(week, query);
        finish(run);
        TSearchResultsModel model;
        model.ShowMatches(run.Week(), run.Matches());
        QCOMPARE(model.rowCount(), rows);
        const QModelIndex last = model.index(rows - 1);
        QCOMPARE(last.data().toString(), lastRow);
        QCOMPARE(model.Summary(), summary);
        // Only programmes can be chosen, never the count or a message.
        TProgrammeSearch::THit hit;
        // Only in the "under it" row is the last row a programme; in the other rows it is the
        // count or the message.
        QCOMPARE(model.HitAt(rows - 1, &hit), rows == 11);
        QCOMPARE(bool(model.flags(last) & Qt::ItemIsSelectable), rows == 11);
        if (rows > 1) {
            QVERIFY(model.HitAt(0, &hit));
            // Rows name days by the language's own day names, so English gives "Mon" where the
            // helper list used elsewhere says "Пн".
            QCOMPARE(model.index(0).data().toString(),
                     TProgrammeSearch::Format(run.Week()->HitOf(run.Matches().at(0)), monday,
                                              ImportTexts::Text(ImportTexts::Id::DayNames).split('|')));
        }
    }
};

QTEST_GUILESS_MAIN(TestIncrementalSearch)
#include "test_incrementalsearch.moc"
