/*
 * Tests for the RateRules builders. Each builder takes a raw reply body and a TRuleContext and
 * returns a list of entries, and EntriesToLines splits those entries into lines. The fixtures
 * below build sample replies as encoded bytes, and each test compares the resulting lines line by
 * line. The later data-driven tests feed the same bodies to every builder. They check that any
 * output is framed with the attribution and site, that replies without rates give an empty list,
 * and that many malformed rows are still handled one entry per row.
 */
#include "common/TextFile.h"
#include "skarvel/news/RateRules.h"

#include <QTest>

using namespace RateRules;

namespace {

// Shared by every test. The site appears in the framing lines, and the date is the one
// damagedXmlKeepsWhatWasRead expects when the reply carries no date of its own.
const TRuleContext Context{QStringLiteral("https://bank.example/"), QStringLiteral("13.12.2026")};
// The fixed statement both NBU builders put after their heading lines; nbuPage and nbuExchange
// both expect it at index 5.
const QString Sentence = QStringLiteral(
    "встановлює такі офіційні курси гривні до іноземних валют для здійснення обліку та митних платежів без"
    " зобов'язань Національного банку України купувати та продавати зазначені валюти за цими курсами");

// Fixture text goes through TextFile::Encode, so the builders receive encoded bytes rather than
// QString text.
QByteArray Cp1251(const QString &text)
{
    return TextFile::Encode(text);
}

// Runs a rule and flattens its entries with EntriesToLines, so expectations can be written one
// line per element.
QStringList Lines(TRuleContext context, QStringList (*rule)(const QByteArray &, const TRuleContext &),
                  const QByteArray &body)
{
    return EntriesToLines(rule(body, context));
}

// Mixes tag case (TD ALIGN=CENTER), puts &nbsp; inside name and rate cells, and ends rows with
// CRLF.
QByteArray NbuPage()
{
    return Cp1251(QStringLiteral(
        "<html><head><title>Курси</title></head><body>\r\n"
        "<H5 align=center>Національний банк України<br>з 13.12.2026</h5>\r\n"
        "<table><tr><td width=\"15%\" align=center> <b>Код цифровий</b></td>"
        "<td width=\"20%\" align=center> <b>Код літерний</b></td>"
        "<td width=\"45%\" align=center> <b>Назва валюти</b></td>"
        "<td width=\"20%\" align=center> <b>Курс</b></td></tr>\r\n"
        "<tr><td align=center>036</td><td align=center>AUD</td><td align=left>100&nbsp;австралійських доларів</td>"
        "<td align=right>1&nbsp;945.8312</td></tr>\r\n"
        "<tr><TD ALIGN=CENTER>840</td><td align=center>USD</td><td align=left>100 доларів США</td>"
        "<td align=right>4150.2000</td></tr>\r\n"
        "<tr><td align=center>978</td><td align=center>EUR</td><td align=left>100 євро</td>"
        "<td align=right>4&nbsp;870.1100</td></tr>\r\n"
        "</table><br><class=\"black\" >* Курс встановлено на 13.12.2026</p></body></html>\r\n"));
}

// For row i: NumCode is 100+i padded to three digits, CharCode is C plus i padded to two, Nominal
// is 100 when i%3==0 and 1 otherwise, and Name counts from 1. For example, i=19 gives 119, C19, 1
// (19%3 is 1), Валюта номер 20 and 59,1253.
QByteArray CbrDocument(int count)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
                                 "<ValCurs Date=\"13.12.2026\" name=\"Foreign Currency Market\">");
    for (int i = 0; i < count; ++i)
        xml += QStringLiteral("<Valute ID=\"R%1\"><NumCode>%2</NumCode><CharCode>C%3</CharCode>"
                              "<Nominal>%4</Nominal><Name>Валюта номер %5</Name><Value>%6,%7</Value></Valute>")
                   .arg(10000 + i)
                   .arg(100 + i, 3, 10, QLatin1Char('0'))
                   .arg(i, 2, 10, QLatin1Char('0'))
                   .arg(i % 3 == 0 ? 100 : 1)
                   .arg(i + 1)
                   .arg(40 + i)
                   .arg(1234 + i);
    xml += QStringLiteral("</ValCurs>");
    return Cp1251(xml);
}

// The rate rows sit between <!--content--> and <!--/CONTENT-->, whose marker case differs, and
// text outside that block holds decoy rates. One row uses lower-case attributes, and the cells
// carry padding, tabs, CRLF and &nbsp;.
QByteArray NbkPage()
{
    return Cp1251(QStringLiteral(
        "<html><body>Курс вне блока 999.99<TD BGCOLOR=\"#B9CEB0\" NOWRAP>Вне блока</TD>\r\n"
        "<!--content--><table><tr><TD BGCOLOR=#487A5D colSpan=\"2\"><center><font color=\"#FFFFFF\">"
        "Официальные курсы валют на 13.12.2026</font></center></TD></tr>\r\n"
        "<tr><TD BGCOLOR=\"#B9CEB0\" NOWRAP>  1 ДОЛЛАР США \r\n</TD>"
        "<TD BGCOLOR=\"#B9CEB0\" ALIGN=\"RIGHT\" width=\"40%\">\t455.12&nbsp; </TD></tr>\r\n"
        "<tr><td bgcolor=\"#b9ceb0\" nowrap>1&nbsp;ЕВРО</TD>"
        "<TD BGCOLOR=\"#B9CEB0\" ALIGN=\"RIGHT\">  498.&nbsp;07</TD></tr>\r\n"
        "<tr><TD BGCOLOR=\"#B9CEB0\" NOWRAP>10 РОССИЙСКИХ РУБЛЕЙ</TD>"
        "<TD BGCOLOR=\"#B9CEB0\" ALIGN=\"RIGHT\">58.40</TD></tr></table>\r\n"
        "<p> Курсы установлены<BR>решением правления </P>\r\n"
        "<P>Примечание:<BR> курсы<br>действуют со дня установления</P>\r\n"
        "<!--/CONTENT-->Курс вне блока 888.88</body></html>"));
}

} // namespace

// Every slot only feeds byte bodies to the free RateRules functions; no state is kept between
// slots.
class TestRateRules : public QObject
{
    Q_OBJECT

private slots:
    void nbuPage()
    {
        // The attribution, site and empty line open the output, and an empty line, the attribution
        // and the site close it. In the data rows the cells follow each other without a separator
        // and each &nbsp; leaves a semicolon, while the header cells are tab-separated.
        const QStringList expected = {
            NbuAttribution,
            Context.site,
            QString(),
            QStringLiteral("Національний банк України"),
            QStringLiteral("з 13.12.2026"),
            Sentence,
            QString(),
            QStringLiteral("Код цифровий\tКод літерний\tНазва валюти\tКурс"),
            QString(),
            QStringLiteral("036AUD100;австралійських доларів1;945.8312"),
            QStringLiteral("840USD100 доларів США4150.2000"),
            QStringLiteral("978EUR100 євро4;870.1100"),
            QString(),
            QStringLiteral("* Курс встановлено на 13.12.2026"),
            QString(),
            NbuAttribution,
            Context.site,
        };
        QCOMPARE(Lines(Context, BuildNbuPage, NbuPage()), expected);
    }

    void cbrDaily()
    {
        // 31 lines are expected: 3 opening frame lines, 3 heading lines (statement, empty,
        // header), 20 rows and 5 closing lines.
        const QStringList lines = Lines(Context, BuildCbrDaily, CbrDocument(20));
        QCOMPARE(lines.size(), 3 + 3 + 20 + 5);
        QCOMPARE(lines.at(3), QStringLiteral("Центральный банк Российской Федерации установил с 13.12.2026 следующие "
                                             "курсы иностранных валют к рублю РФ для целей учета и таможенных платежей."));
        QCOMPARE(lines.at(5), QStringLiteral("Цифр. Код\tБукв. Код\tЕдиниц\tВалюта\tКурс"));
        // Row 0 has nominal 100 because 0%3 is 0.
        QCOMPARE(lines.at(6), QStringLiteral("100\tC00\t100\tВалюта номер 1\t40,1234"));
        QCOMPARE(lines.at(7), QStringLiteral("101\tC01\t1\tВалюта номер 2\t41,1235"));
        QCOMPARE(lines.at(25), QStringLiteral("119\tC19\t1\tВалюта номер 20\t59,1253"));
        QCOMPARE(lines.mid(26), (QStringList{QString(),
                                             QStringLiteral("Курсы установлены без обязательств Банка России покупать "
                                                            "и продавать указанные валюты по данному курсу."),
                                             QString(), CbrAttribution, Context.site}));
    }

    // A document without rows builds nothing: the source keeps the rates it had.
    void cbrWithoutRows()
    {
        // The context copy carries a differently written date; the empty result must hold with it
        // as well.
        TRuleContext slashes = Context;
        slashes.today = QStringLiteral("13/12/2026");
        QVERIFY(BuildCbrDaily(Cp1251(QStringLiteral("<ValCurs>нет данных</ValCurs>")), slashes).isEmpty());
        // Rows without a single value are no rows either.
        QVERIFY(BuildCbrDaily(QByteArrayLiteral("<NumCode><CharCode><Nominal><Name><Value> "), slashes).isEmpty());
    }

    void cbrUtf8WithoutDeclaration()
    {
        // A UTF-8 body with no XML declaration must still yield the Cyrillic name intact; index 6
        // is the first row, as in cbrDaily.
        const QByteArray body = QStringLiteral("<ValCurs>\n<Valute><NumCode>036</NumCode><CharCode>AUD</CharCode>"
                                               "<Nominal>1</Nominal><Name>Австралийский доллар</Name>"
                                               "<Value>61,7269</Value></Valute></ValCurs>")
                                    .toUtf8();
        QCOMPARE(Lines(Context, BuildCbrDaily, body).at(6), QStringLiteral("036\tAUD\t1\tАвстралийский доллар\t61,7269"));
    }

    void nbkPage()
    {
        // The header line "Название Валюты…" is supplied by the builder, since the page has no
        // such row. Padding, tabs, CRLF and &nbsp; are removed from cells, so "498.&nbsp;07"
        // becomes 498.07.
        const QStringList expected = {
            NbkAttribution,
            Context.site,
            QString(),
            QStringLiteral("Официальные курсы валют на 13.12.2026"),
            QString(),
            QStringLiteral("Название Валюты\tОфициальный курс, тенге"),
            QStringLiteral("1 ДОЛЛАР США\t455.12"),
            QStringLiteral("1ЕВРО\t498.07"),
            QStringLiteral("10 РОССИЙСКИХ РУБЛЕЙ\t58.40"),
            QStringLiteral("Курсы установленырешением правления"),
            QString(),
            QStringLiteral("Примечание: курсы<br>действуют со дня установления"),
            QString(),
            NbkAttribution,
            Context.site,
        };
        const QStringList lines = Lines(Context, BuildNbkPage, NbkPage());
        QCOMPARE(lines, expected);
        // A case-insensitive search proves neither decoy text outside the content markers reached
        // the output.
        QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("вне блока"), Qt::CaseInsensitive));
    }

    void nbuExchange()
    {
        // r030 36 must come out padded to 036. The heading date comes from exchangedate
        // (14.12.2026), not from Context.today (13.12.2026).
        const QByteArray body = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<exchange>\n"
            "  <currency>\n    <r030>36</r030>\n    <txt>Австралійський долар</txt>\n    <rate>27.1234</rate>\n"
            "    <cc>AUD</cc>\n    <exchangedate>14.12.2026</exchangedate>\n</currency>\n"
            "  <currency><r030>840</r030><txt>Долар США</txt><rate>41.5</rate><cc>USD</cc>"
            "<exchangedate>14.12.2026</exchangedate></currency>\n"
            "  <currency><r030>978</r030><txt>Євро</txt><rate>48.7011</rate><cc>EUR</cc>"
            "<exchangedate>14.12.2026</exchangedate></currency>\n</exchange>\n").toUtf8();
        const QStringList expected = {
            NbuAttribution,
            Context.site,
            QString(),
            QStringLiteral("Національний банк України"),
            QStringLiteral("з 14.12.2026"),
            Sentence,
            QString(),
            QStringLiteral("Цифровий код\tЛітерний код\tНазва валюти\tОфіційний курс"),
            QString(),
            QStringLiteral("036\tAUD\tАвстралійський долар\t27.1234"),
            QStringLiteral("840\tUSD\tДолар США\t41.5"),
            QStringLiteral("978\tEUR\tЄвро\t48.7011"),
            QString(),
            NbuAttribution,
            Context.site,
        };
        QCOMPARE(Lines(Context, BuildNbuExchange, body), expected);
    }

    void nbkRss()
    {
        // The change column gains a "+" when positive (1.25 becomes +1.25), while -0.02 and 0.00
        // pass through unchanged. The heading uses pubDate.
        const QByteArray body = QByteArrayLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>Rates</title>"
            "<item><title>USD</title><pubDate>14.12.26</pubDate><description>512.3</description><quant>1</quant>"
            "<index>UP</index><change>1.25</change><link /></item>"
            "<item><title>RUB</title><pubDate>14.12.26</pubDate><description>6.4</description><quant>1</quant>"
            "<index>DOWN</index><change>-0.02</change></item>"
            "<item><title>KGS</title><pubDate>14.12.26</pubDate><description>5.86</description><quant>1</quant>"
            "<index></index><change>0.00</change></item></channel></rss>");
        const QStringList lines = Lines(Context, BuildNbkRss, body);
        // mid(3) skips the attribution, site and empty line that open every output.
        QCOMPARE(lines.mid(3), (QStringList{
                                   QStringLiteral("Официальные курсы валют Национального Банка Республики Казахстан на 14.12.26"),
                                   QString(),
                                   QStringLiteral("Валюта\tЕдиниц\tОфициальный курс, тенге\tИзменение"),
                                   QStringLiteral("USD\t1\t512.3\t+1.25"),
                                   QStringLiteral("RUB\t1\t6.4\t-0.02"),
                                   QStringLiteral("KGS\t1\t5.86\t0.00"),
                                   QString(),
                                   NbkAttribution,
                                   Context.site,
                               }));
    }

    void damagedXmlKeepsWhatWasRead()
    {
        // Cut inside the second currency: the first one has no txt, so its row holds an empty name
        // between two tabs.
        const QByteArray body = QByteArrayLiteral("<exchange><currency><r030>840</r030><cc>USD</cc><rate>41.5</rate>"
                                                  "</currency><currency><r030>978</r030><cc>EU");
        const QStringList lines = Lines(Context, BuildNbuExchange, body);
        // The complete first currency survives, the partial 978 one is dropped, and with no
        // exchangedate the heading at index 4 falls back to Context.today.
        QVERIFY(lines.contains(QStringLiteral("840\tUSD\t\t41.5")));
        QVERIFY(!lines.join(QString()).contains(QStringLiteral("978")));
        QVERIFY(lines.at(4).endsWith(Context.today));
    }

    // Whatever arrives, every rule runs to its end and either builds nothing
    // (no rate row in the reply) or frames its rows with the attribution and
    // the address.
    void anyReplyIsFramed_data()
    {
        QTest::addColumn<QByteArray>("body");
        // All 256 byte values, repeated twice, including NUL and bytes that are invalid UTF-8.
        QByteArray everyByte;
        for (int i = 0; i < 256; ++i)
            everyByte += char(i);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unrelated page") << QByteArrayLiteral("<html><body><p>Service unavailable</p></body></html>");
        QTest::newRow("every byte") << everyByte + everyByte;
        QTest::newRow("nbu page cut short") << NbuPage().left(NbuPage().size() / 2);
        // Ends three bytes into the first "<Value>" found past offset 300, so the body stops at
        // "<Va" inside a row.
        QTest::newRow("cbr cut inside a row") << CbrDocument(3).left(CbrDocument(3).indexOf("<Value>", 300) + 3);
        QTest::newRow("nbk page cut short") << NbkPage().left(NbkPage().size() * 2 / 3);
        QTest::newRow("markers only") << QByteArrayLiteral("<td align=center><td align=center><NumCode><item><currency>"
                                                           "<!--CONTENT--><TD BGCOLOR=\"#B9CEB0\" NOWRAP><P><P>");
    }
    void anyReplyIsFramed()
    {
        QFETCH(QByteArray, body);
        // Each builder is paired with the attribution it must open and close its output with.
        const QList<QPair<QStringList (*)(const QByteArray &, const TRuleContext &), QString>> rules = {
            {BuildNbuPage, NbuAttribution},     {BuildCbrDaily, CbrAttribution}, {BuildNbkPage, NbkAttribution},
            {BuildNbuExchange, NbuAttribution}, {BuildNbkRss, NbkAttribution},
        };
        for (const auto &rule : rules) {
            const QStringList lines = Lines(Context, rule.first, body);
            // An empty result is allowed, because a reply without rows builds nothing.
            if (lines.isEmpty())
                continue;
            // At least 6 lines: 3 opening lines, 2 closing lines and one or more lines between
            // them.
            QVERIFY(lines.size() >= 6);
            QCOMPARE(lines.mid(0, 3), (QStringList{rule.second, Context.site, QString()}));
            QCOMPARE(lines.mid(lines.size() - 2), (QStringList{rule.second, Context.site}));
        }
    }

    // Replies with no rate in them build nothing, whichever rule reads them.
    void replyWithoutRatesBuildsNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QByteArray everyByte;
        for (int i = 0; i < 256; ++i)
            everyByte += char(i);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("an html error page") << QByteArrayLiteral("<html><body><p>Service unavailable</p></body></html>");
        QTest::newRow("every byte") << everyByte + everyByte;
        // The body declares utf-8 but the Cyrillic text is encoded by Cp1251. Even with a rate
        // element present, every builder must return nothing.
        QTest::newRow("xml in another encoding than declared")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?><exchange><currency><txt>" + Cp1251(QStringLiteral("Долар")) +
                   "</txt><rate>41.5</rate></currency><item><title>" + Cp1251(QStringLiteral("Доллар")) +
                   "</title></item></exchange>";
        // Ends five bytes into the first "<NumCode>", before any row is complete.
        QTest::newRow("cbr cut before its rows") << CbrDocument(3).left(CbrDocument(3).indexOf("<NumCode>") + 5);
    }
    void replyWithoutRatesBuildsNothing()
    {
        QFETCH(QByteArray, body);
        // Calls each rule directly rather than through Lines, so the raw entry list itself must be
        // empty.
        for (auto rule : {BuildNbuPage, BuildCbrDaily, BuildNbkPage, BuildNbuExchange, BuildNbkRss})
            QCOMPARE(rule(body, Context), QStringList());
    }

    // Rows that each lack a cell or two, repeated: a marker that is missing is
    // looked for once, not once per row, so a large reply takes linear time.
    void manyBrokenRows_data()
    {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("otherEntries");
        const int records = 100000;
        // Filler between the B cell and the right-aligned cell of each NBU row.
        const QByteArray x14(14, 'x');
        // The heading's cuts take the filler in front of the rows.
        QTest::newRow("nbu page, no left cells")
            << 0
            << QByteArray(16, 'x') + '<' + QByteArray(200, ' ') +
                   QByteArray("<td align=center>A<td align=center>B" + x14 + "<td align=right>C").repeated(records) +
                   "</table>"
            << "AB" + QString(15, QLatin1Char('x')) + "C" << 9;
        QTest::newRow("cbr, only codes and values")
            << 1 << QByteArray("<NumCode>1" + QByteArray(30, 'x') + "<Value>2").repeated(records) + "</ValCurs>"
            << "1" + QString(30, QLatin1Char('x')) + "\t" + QString(22, QLatin1Char('x')) + "\t" +
                   QString(14, QLatin1Char('x')) + "\t" + QString(9, QLatin1Char('x')) + "\t2"
            << 11;
        QTest::newRow("nbk page, no rate cells")
            << 2
            << "<!--CONTENT-->" + QByteArray(100, ' ') +
                   QByteArray("<TD BGCOLOR=\"#B9CEB0\" NOWRAP>N</TD>" + QByteArray(40, 'x') + ">1.5</TD>").repeated(records) +
                   "<!--/CONTENT-->"
            << "N\t1.5" << 10;
    }
    void manyBrokenRows()
    {
        QFETCH(int, rule);
        QFETCH(QByteArray, body);
        QFETCH(QString, row);
        QFETCH(int, otherEntries);
        // The rule column of the data indexes this list: 0 is the NBU page, 1 is CBR and 2 is the
        // NBK page.
        const QList<QStringList (*)(const QByteArray &, const TRuleContext &)> rules = {BuildNbuPage, BuildCbrDaily,
                                                                                       BuildNbkPage};
        const QStringList entries = rules.at(rule)(body, Context);
        QCOMPARE(entries.count(row), 100000);
        // Total size equals 100000 plus otherEntries, so each broken row yields exactly one entry,
        // and otherEntries counts the frame and heading entries around them.
        QCOMPARE(entries.size(), 100000 + otherEntries);
    }

    void entriesToLines()
    {
        // Entries split on \r\n, \n and \r. A trailing break in "c\r\n" leaves an empty line after
        // c, and an empty entry gives one empty line, so two empties follow c.
        QCOMPARE(EntriesToLines({QStringLiteral("a\r\nb"), QStringLiteral("c\r\n"), QString(), QStringLiteral("d\ne\rf")}),
                 (QStringList{"a", "b", "c", "", "", "d", "e", "f"}));
    }
};

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestRateRules)
#include "test_raterules.moc"
