/*
 * Checks that the FeedSources functions turn each news service's reply into the lines the news
 * panel shows, and that each source row carries its button, cache file, address, caption and
 * place. The Build* tests compare against a head built from the fixed Service() fields, then the
 * expected items, then the service's footer. The row tests call ResetSettingsFile first, so
 * defaults apply until a TSettingsStore key overrides a site, caption or name. A row's rule reads
 * settings only through the context it is given, and writes Oreanda's raw copy to the folder that
 * context names.
 */
#include "skarvel/news/FeedSources.h"

#include "common/TSettingsStore.h"
#include "common/TextFile.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace FeedSources;

namespace {

// Joins the expected lines of a news-column item.
const QString CrLf = QStringLiteral("\r\n");

// Fixed service texts that show up in the expected heads, footers and item links.
TFeedService Service()
{
    TFeedService s;
    s.name = QStringLiteral("Сервис.тест");
    s.homePage = QStringLiteral("http://home.test/");
    s.pageAddress = QStringLiteral("http://home.test/page");
    s.articleAddress = QStringLiteral("http://home.test/jsclick.php?arid=");
    s.editorName = QStringLiteral("Иван Редактор");
    s.editorContact = QStringLiteral("editor@home.test");
    return s;
}

// Oreanda's three head lines: title, home page, blank; every item follows them.
QStringList OreandaHead()
{
    return {QStringLiteral("РИА \"Ореанда\" - десять последних новостей"), QStringLiteral("http://home.test/"),
            QString()};
}

// Record("1", keys) gives "[1]\r\n" followed by the keys.
QString Record(const QString &n, const QString &keys)
{
    return QStringLiteral("[%1]\r\n").arg(n) + keys;
}

// A script that declares the four arrays the way the services write them.
QString Arrays(const QString &ids, const QString &titles, const QString &dates, const QString &subs)
{
    // Declares ids, titles, dates and subs in that order, between a comment line and a
    // document.write line.
    return QStringLiteral("// column\r\nvar __kp_ids = new Array (%1);\r\nvar __kp_titles = new Array (%2);\r\n"
                          "var __kp_dates = new Array (%3);\r\nvar __kp_subs = new Array (%4);\r\ndocument.write('');\r\n")
        .arg(ids, titles, dates, subs);
}

struct TItem
{
    QString id, title, date, sub;
};

// Twenty items, the given ones first, the rest with every field empty.
QList<TItem> Twenty(QList<TItem> items)
{
    // BuildNewsColumn always yields twenty items, so the expected list is padded with empty ones.
    while (items.size() < 20)
        items << TItem{};
    return items;
}

} // namespace

// Lets the QTest data columns hold these types.
Q_DECLARE_METATYPE(TArrayLayout)
Q_DECLARE_METATYPE(QList<TItem>)

class TestFeedSources : public QObject
{
    Q_OBJECT

private slots:
    void oreanda_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("items");

        // Each item is "=====", then topic, head, blank, body, blank, date and url, each ending in
        // CRLF.
        QTest::newRow("two records, the last topic runs to the end")
            << Record("1", "head=Заголовок\r\nbody=Текст\r\ndate=01.02.2026\r\nurl=http://o.test/1\r\ntopic=Экономика\r\n")
                   + Record("2", "head=Два\r\nbody=Б\r\ndate=02.02\r\nurl=u2\r\ntopic=Политика\r\n")
            << QStringList{"=====\r\nЭкономика\r\nЗаголовок\r\n\r\nТекст\r\n\r\n01.02.2026\r\nhttp://o.test/1\r\n",
                           "=====\r\nПолитика\r\nДва\r\n\r\nБ\r\n\r\n02.02\r\nu2\r\n"};

        // "<p>" becomes a line break, "<P>" and "</P>" are dropped, "&nbsp;" goes with no space,
        // "<BR>" breaks and the FONT tags go while their text stays.
        QTest::newRow("lower-case p breaks, upper-case P goes, markup removed in order")
            << Record("1", "head=H<p>x\r\nbody=<P>a&nbsp;b</P>c<BR>d <FONT color=#800000>red</FONT>\r\n"
                           "date=D\r\nurl=U\r\ntopic=T\r\n")
            << QStringList{"=====\r\nT\r\nH\r\nx\r\n\r\nab\r\nc\r\nd red\r\n\r\nD\r\nU\r\n"};

        // Without a "head=" no item is made, so only the three head lines remain.
        QTest::newRow("no head: only the opening lines") << "[1]\r\ntitle=x\r\n" << QStringList{};
        QTest::newRow("empty body") << "" << QStringList{};

        // With no "topic=" in record 1, the search finds record 2's, so its topic is T2 and its
        // url runs over record 2 up to that key.
        QTest::newRow("record without topic swallows the next record")
            << Record("1", "head=H1\r\nbody=B1\r\ndate=D1\r\nurl=U1\r\n")
                   + Record("2", "head=H2\r\nbody=B2\r\ndate=D2\r\nurl=U2\r\ntopic=T2\r\n")
            << QStringList{"=====\r\nT2\r\nH1\r\n\r\nB1\r\n\r\nD1\r\nU1\r\n[2]\r\nhead=H2\r\nbody=B2\r\ndate=D2\r\nurl=U2\r\n"};

        // When the last record has no topic, the item has no topic and no url line.
        QTest::newRow("last record without topic ends the records")
            << Record("1", "head=H\r\nbody=B\r\ndate=D\r\nurl=U\r\n")
            << QStringList{"=====\r\nH\r\n\r\nB\r\n\r\nD\r\n"};

        // The missing "body=" costs the rest four characters, which eats "date=".
        QTest::newRow("record without body")
            << Record("1", "head=H\r\ndate=D\r\nurl=U\r\ntopic=T\r\n")
            << QStringList{"=====\r\nT\r\n\r\n\r\nD\r\nU\r\n"};
    }
    void oreanda()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, items);
        // Every case expects the fixed head followed by its items.
        QCOMPARE(BuildOreanda(body, Service()), OreandaHead() + items);
    }

    void oreandaManyBrokenRecords()
    {
        // Each record lacks every key but "head=": the missing keys cut 16
        // characters, the topic runs to the next "[".
        const int records = 100000;
        // Each record is "[1]head=" with 16 characters for the cuts to take, leaving "XY" as the
        // topic up to the next "[".
        const QString body = QStringLiteral("[1]head=0123456789abcdefXY").repeated(records);
        const QStringList view = BuildOreanda(body, Service());
        // One item per record, none lost or merged across 100000 records.
        QCOMPARE(view.size(), 3 + records);
        QCOMPARE(view.at(3), QStringLiteral("=====\r\nXY\r\n\r\n"));
        QCOMPARE(view.last(), view.at(3));
    }

    void oreandaCopyIsTheBodyUnchanged()
    {
        TTempProgramDir dir;
        dir.Write(OreandaCopyName, "old and longer content");
        // The length is given because the bytes hold a NUL, which would otherwise end the array
        // early.
        const QByteArray body("head=\xc0\xff<p>\r\n\x00x", 14);
        QString error;
        // The older, longer content is replaced whole, not overwritten in place.
        QVERIFY2(WriteOreandaCopy(dir.Path(), body, &error), qPrintable(error));
        QCOMPARE(dir.Read(OreandaCopyName), body);

        // A folder that does not exist makes the write fail, and the error names the copy's file.
        QVERIFY(!WriteOreandaCopy(dir.FilePath("missing/folder"), body, &error));
        QVERIFY2(error.contains(QLatin1String(OreandaCopyName)), qPrintable(error));
    }

    void ezhePravda()
    {
        const QString body = QStringLiteral("Первая новость\r\nВторая<p>\r\n");
        // The body stays one line, markup included, between the service's fixed head and footer
        // lines.
        QCOMPARE(BuildEzhePravda(body, Service()),
                 (QStringList{"EZHEpravda", "http://home.test/page", "(информация добавляется в течение суток)", "", "",
                              body, "При использовании информации, обязательна ссылка на",
                              "ЕЖЕправду ( http://home.test/ )",
                              "Ответственный редактор - Иван Редактор ( editor@home.test )"}));
    }

    void newsColumn_data()
    {
        QTest::addColumn<TArrayLayout>("layout");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QList<TItem>>("items");

        const auto K = TArrayLayout::Korrespondent;
        const auto U = TArrayLayout::UaSport;

        // With n ids the first n-1 go to items 1 to n-1 and the last to item 20; here item 3 gets
        // a title but no id.
        QTest::newRow("three ids: the last goes to item 20")
            << K << Arrays("1, 2, 3", "'Один', 'Два', 'Три'", "'10:00','11:00','12:00'", "'a','b','c'")
            << [] {
                   QList<TItem> items = Twenty({{"1", "Один", "10:00", "a"}, {"2", "Два", "11:00", "b"},
                                                {"", "Три", "12:00", "c"}});
                   items[19].id = "3";
                   return items;
               }();

        // In the Korrespondent layout a sub link becomes "(host/path)" before its text, and the
        // trailing slash is dropped.
        QTest::newRow("section links become host and path before the link text")
            << K
            << Arrays("7", "'T'", "'D'",
                      "'<A target=_blank href=\"http://k.test/world/\">Мир</a>', "
                      "'<A target=_blank href=\"http://k.test/sport\">Спорт</a>'")
            << [] {
                   QList<TItem> items = Twenty({{"", "T", "D", "(k.test/world)Мир"}, {"", "", "", "(k.test/sport)Спорт"}});
                   items[19].id = "7";
                   return items;
               }();

        // The openings match in any case, and values lose their spaces and tabs.
        QTest::newRow("openings found without regard to case, values trimmed")
            << K
            << QStringLiteral("VAR __KP_IDS = NEW ARRAY ( 5 ,6 );Var __Kp_Titles = New Array ('  x  ');"
                              "var __kp_DATES = new ARRAY ('\td\t');var __kp_subs = new array ('s');")
            << [] {
                   QList<TItem> items = Twenty({{"5", "x", "d", "s"}});
                   items[19].id = "6";
                   return items;
               }();

        // An array without ")" gives nothing, yet all twenty items still appear, empty.
        QTest::newRow("no closing bracket: every field empty")
            << K << QStringLiteral("var __kp_ids = new Array (1, 2, 3") << Twenty({});

        QTest::newRow("no arrays at all") << U << QStringLiteral("<html>gone</html>") << Twenty({});

        // The apostrophe in "It's" closes the title early; from there on the
        // quotes pair up the other way, so the separators become the titles.
        QTest::newRow("an apostrophe inside a title shifts the titles")
            << K << Arrays("1,2,3,4", "'a', 'It's', 'b', 'c'", "", "")
            << [] {
                   QList<TItem> items =
                       Twenty({{"1", "a", "", ""}, {"2", "It", "", ""}, {"3", ",", "", ""}, {"", ",", "", ""}});
                   items[19].id = "4";
                   return items;
               }();

        // Quoted parts pair up in order: "say" and "now" are quoted, "hi" falls between pairs and
        // is lost, so three titles come out.
        QTest::newRow("a pair of apostrophes inside a title adds an item")
            << K << Arrays("", "'say 'hi' now', 'next'", "", "")
            << Twenty({{"", "say", "", ""}, {"", "now", "", ""}, {"", "next", "", ""}});

        // UaSport ids are quoted, so their apostrophes go; the last id still goes to item 20.
        QTest::newRow("uaSport ids lose their apostrophes")
            << U << Arrays("'u1', 'u2'", "'Матч'", "'01.02'", "'Футбол'")
            << [] {
                   QList<TItem> items = Twenty({{"u1", "Матч", "01.02", "Футбол"}});
                   items[19].id = "u2";
                   return items;
               }();

        // "1," ends in an empty id, so that empty one goes to item 20 and "1" stays on item 1.
        QTest::newRow("uaSport leaves section links alone")
            << U << Arrays("1,", "'t'", "'d'", "'<A target=_blank href=\"http://s.test/\">x</a>'")
            << Twenty({{"1", "t", "d", "<A target=_blank href=\"http://s.test/\">x</a>"}});
    }
    void newsColumn()
    {
        QFETCH(TArrayLayout, layout);
        QFETCH(QString, body);
        QFETCH(QList<TItem>, items);
        const bool k = layout == TArrayLayout::Korrespondent;
        // Head: service name, home page, the layout's subtitle and a blank line; then twenty items
        // and two footer lines.
        QStringList expected{"Сервис.тест", "http://home.test/",
                             k ? "(двадцать последних новостей)" : "(двадцать последних новостей спорта)", ""};
        for (const TItem &it : items) {
            // Korrespondent items read "(date) title", articleAddress plus id, then sub; UaSport
            // items read "(sub) title", then id, then date.
            expected << (k ? "(" + it.date + ") " + it.title + CrLf + "http://home.test/jsclick.php?arid=" + it.id + CrLf
                                 + it.sub + CrLf
                           : "(" + it.sub + ") " + it.title + CrLf + it.id + CrLf + it.date + CrLf);
        }
        expected << "При использовании информации, обязательна ссылка на" << "Сервис.тест ( http://home.test/ )";
        QCOMPARE(BuildNewsColumn(body, layout, Service()), expected);
    }

    void podrobnosti()
    {
        // A KOI8-R reply read as Windows-1251 is not converted back.
        const QString body = TextFile::Decode("document.write('\xf0\xd2\xc9');\r\n");
        QCOMPARE(BuildPodrobnosti(body, Service()),
                 (QStringList{"Сервис.тест", "http://home.test/", "(двадцать последних новостей)", "", body,
                              "При использовании информации, обязательна ссылка на", "Сервис.тест ( http://home.test/ )"}));
        // The source's rule reads the reply as the KOI8-R it asked for.
        QCOMPARE(DecodeKoi8("document.write('\xf0\xd2\xc9');"), QStringLiteral("document.write('При');"));
    }

    void rows_data()
    {
        // Per source: its button, whether it shows in the page area, its request path, its cache
        // file and which empty-cache message it uses.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("page");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cacheFile");
        QTest::addColumn<bool>("drawsMessage");
        QTest::newRow("Oreanda") << "FlatSpeedButton43" << false << "/newstopic/oreandaru.ini" << "oreanda.nws" << false;
        QTest::newRow("EZHEpravda") << "FlatSpeedButton47" << false << "/data/pravda/topost.txt" << "ezhe.nws" << false;
        QTest::newRow("Korrespondent") << "FlatSpeedButton51" << false << "/data/newscolumn.js" << "kornet.nws" << false;
        QTest::newRow("uaSport") << "FlatSpeedButton26" << false << "/newscolumn/newscolumn.js" << "uasport.nws" << false;
        QTest::newRow("Podrobnosti") << "FlatSpeedButton25" << true << "/export/javascript/710/0/20/koi8/0/0/0/"
                                     << "podrobn.nws" << false;
        QTest::newRow("lottery") << "FlatSpeedButton52" << true << "/pages/express.shtml" << "unl.nws" << true;
        QTest::newRow("RusDisney") << "FlatSpeedButton53" << true << "/news/newstv.php" << "rusdisn.nws" << false;
    }
    void rows()
    {
        QFETCH(QString, button);
        QFETCH(bool, page);
        QFETCH(QString, path);
        QFETCH(QString, cacheFile);
        QFETCH(bool, drawsMessage);
        // Settings are reset, so the address and texts come from the row's defaults.
        ResetSettingsFile();
        const TNewsSource *source = FindNewsSource(button);
        QVERIFY(source);
        QCOMPARE(source->handler, button + "Click");
        QCOMPARE(source->area, page ? TNewsSource::Area::Page : TNewsSource::Area::Text);
        QCOMPARE(source->cacheFile, cacheFile);
        QCOMPARE(source->emptyCacheMessage,
                 drawsMessage ? "Сохраненного файла с результатами тиражей нет. Необходимо получить его из Интернета."
                              : "Сохраненных новостей нет. Надо получить последние новости из Интернет.");
        // Each of these rows has exactly one format, and that format has a rule.
        QVERIFY(source->formats.size() == 1 && source->formats.first().rule);

        TSettingsStore settings;
        const QUrl address(RequestAddress(*source, settings, QString()));
        // With no site setting, the address is https with the row's own path.
        QCOMPARE(address.scheme(), QStringLiteral("https"));
        QCOMPARE(address.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority), path);
        QVERIFY(settings.WriteText(NewsSettings::Section, NewsSettings::SiteName(*source), "http://127.0.0.1:8080/"));
        QCOMPARE(RequestAddress(*source, settings, QString()), "http://127.0.0.1:8080" + path);
    }

    void serviceTextsAreSettings()
    {
        ResetSettingsFile();
        TSettingsStore settings;
        const TNewsSource &kornet = *FindNewsSource("FlatSpeedButton51");
        // With no setting, the row's default caption.
        QCOMPARE(CaptionOf(kornet, settings), QStringLiteral("Korrespondent.net"));
        QVERIFY(settings.WriteText(NewsSettings::Section, "kornetCaption", "Корреспондент"));
        // The caption key sets the button text; the name key sets the first line the rule writes.
        QVERIFY(settings.WriteText(NewsSettings::Section, "kornetName", "Корреспондент"));
        QCOMPARE(CaptionOf(kornet, settings), QStringLiteral("Корреспондент"));
        // Fixed captions stay whatever the settings hold.
        QVERIFY(settings.WriteText(NewsSettings::Section, "unlCaption", "x"));
        QCOMPARE(CaptionOf(*FindNewsSource("FlatSpeedButton52"), settings), QStringLiteral("УНЛ результаты тиражей"));

        // The row's rule reads the texts of its service as they are now.
        const QStringList view = kornet.formats.first().rule(Arrays("42,", "'T'", "'D'", "'S'").toLatin1(),
                                                             {QStringLiteral("http://k.test/"), QString(), &settings});
        QCOMPARE(view.first(), QStringLiteral("Корреспондент"));
        QCOMPARE(view.at(1), QStringLiteral("http://k.test/"));
        QCOMPARE(view.at(4), QStringLiteral("(D) T\r\nhttp://k.test/jsclick.php?arid=42\r\nS\r\n"));
        QCOMPARE(view.last(), QStringLiteral("Корреспондент ( http://k.test/ )"));

        QVERIFY(settings.WriteText(NewsSettings::Section, "ezheEditor", "Пётр"));
        QVERIFY(settings.WriteText(NewsSettings::Section, "ezhePage", "http://e.test/pravda"));
        const QStringList ezhe =
            FindNewsSource("FlatSpeedButton47")->formats.first().rule("\xc4\xe0", {"http://e.test/", QString(), &settings});
        QCOMPARE(ezhe.at(1), QStringLiteral("http://e.test/pravda"));
        QCOMPARE(ezhe.at(5), QStringLiteral("Да"));
        QVERIFY2(ezhe.last().startsWith(QStringLiteral("Ответственный редактор - Пётр ( ")), qPrintable(ezhe.last()));
    }

    // Without settings in its context a rule shows its row's defaults: it never
    // opens a store of its own.
    void rulesReadOnlyTheirContext()
    {
        ResetSettingsFile();
        TSettingsStore settings;
        QVERIFY(settings.WriteText(NewsSettings::Section, "kornetName", "Корреспондент"));
        const TNewsSource &kornet = *FindNewsSource("FlatSpeedButton51");
        const QByteArray body = Arrays("42,", "'T'", "'D'", "'S'").toLatin1();
        // No settings pointer in the context, so the row's default name stays even though the
        // store holds another.
        QCOMPARE(kornet.formats.first().rule(body, {QStringLiteral("http://k.test/"), QString()}).first(),
                 QStringLiteral("Korrespondent.net"));
        QCOMPARE(kornet.formats.first().rule(body, {QStringLiteral("http://k.test/"), QString(), &settings}).first(),
                 QStringLiteral("Корреспондент"));
        // Oreanda's raw copy goes to the folder the context names.
        TTempProgramDir elsewhere;
        QTemporaryDir folder;
        // The fourth context field names the folder for Oreanda's raw copy.
        FindNewsSource("FlatSpeedButton43")->formats.first().rule("[1]", {"http://o.test/", QString(), nullptr, folder.path()});
        QVERIFY(QFile::exists(folder.filePath(QLatin1String(OreandaCopyName))));
        QVERIFY(!QFile::exists(elsewhere.FilePath(QLatin1String(OreandaCopyName))));
    }

    // The source table: every source of the panel is one row here, with its
    // button, settings key, place on the panel and default format.
    void sourceTable_data()
    {
        // Ten rows; only the ЦБК row is outside the source button group.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<bool>("inGroup");
        QTest::addColumn<QString>("format");
        QTest::newRow("НБУ") << "FlatSpeedButton39" << "nbu" << QRect(94, 60, 33, 17) << true << "page";
        QTest::newRow("ЦБР") << "FlatSpeedButton40" << "cbr" << QRect(127, 60, 33, 17) << true << "xml";
        QTest::newRow("ЦБК") << "FlatSpeedButton48" << "nbk" << QRect(160, 60, 33, 17) << false << "page";
        QTest::newRow("Oreanda") << "FlatSpeedButton43" << "oreanda" << QRect(8, 96, 89, 17) << true << "ini";
        QTest::newRow("Podrobnosti") << "FlatSpeedButton25" << "podrobn" << QRect(104, 96, 89, 17) << true << "page";
        QTest::newRow("EZHEpravda") << "FlatSpeedButton47" << "ezhe" << QRect(8, 113, 89, 17) << true << "text";
        QTest::newRow("uaSport") << "FlatSpeedButton26" << "uasport" << QRect(104, 113, 89, 17) << true << "js";
        QTest::newRow("Korrespondent") << "FlatSpeedButton51" << "kornet" << QRect(8, 136, 185, 17) << true << "js";
        QTest::newRow("lottery") << "FlatSpeedButton52" << "unl" << QRect(8, 160, 185, 17) << true << "page";
        QTest::newRow("RusDisney") << "FlatSpeedButton53" << "rusdisn" << QRect(8, 184, 89, 17) << true << "page";
    }
    void sourceTable()
    {
        QFETCH(QString, button);
        QFETCH(QString, key);
        QFETCH(QRect, place);
        QFETCH(bool, inGroup);
        QFETCH(QString, format);
        const TNewsSource *source = FindNewsSource(button);
        QVERIFY(source);
        // Looking a row up by key or by button yields the same row object.
        QCOMPARE(FindNewsSourceByKey(key), source);
        QCOMPARE(source->place, place);
        QCOMPARE(source->inGroup, inGroup);
        QCOMPARE(source->formats.first().name, format);
        QVERIFY(source->formats.first().rule);
        // Rows are in reading order on the panel: top to bottom, then left to right.
        qsizetype at = 0;
        // Finds the row's index by address, to compare its place with the row before it.
        while (&NewsSources().at(at) != source)
            ++at;
        if (at > 0) {
            const QRect before = NewsSources().at(at - 1).place;
            QVERIFY(before.y() < place.y() || (before.y() == place.y() && before.x() < place.x()));
        }
        // The table holds exactly the ten rows listed here.
        QCOMPARE(NewsSources().size(), 10);
    }

    void oreandaRowKeepsTheRawReply()
    {
        TTempProgramDir dir;  // the working directory while it lives
        const QByteArray body = "[1]\r\nhead=\xc7<p>\r\nbody=b\r\ndate=d\r\nurl=u\r\ntopic=t\r\n";
        // With no folder in the context, the raw copy goes to the working directory.
        const QStringList view =
            FindNewsSource("FlatSpeedButton43")->formats.first().rule(body, {"http://o.test/", QString()});
        // The copy keeps the raw bytes, while the view decodes them and turns "<p>" into a break.
        QCOMPARE(dir.Read(OreandaCopyName), body);
        // Three head lines plus one item.
        QCOMPARE(view.size(), 4);
        QCOMPARE(view.at(3), QStringLiteral("=====\r\nt\r\nЗ\r\n\r\n\r\nb\r\n\r\nd\r\nu\r\n"));
    }

    void pageBody()
    {
        const QString body = QStringLiteral("<html>\r\nТираж 1\r\n</html>");
        QCOMPARE(BuildPageBody(body), QStringList{body});
        // Even an empty body yields one empty line.
        QCOMPARE(BuildPageBody(QString()), QStringList{QString()});
    }
};

QTEST_GUILESS_MAIN(TestFeedSources)
#include "test_feedsources.moc"
