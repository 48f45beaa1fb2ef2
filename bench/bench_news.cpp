// Build rules on replies of the size the banks send, and a cache of 2,000
// lines written and read back. Goal: each well under a frame (16 ms).
#include "common/TextFile.h"
#include "skarvel/news/RateRules.h"
#include "skarvel/news/TNewsCache.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The context every rule below is given; its date is the one the generated replies carry in their
// headings and elements.
const RateRules::TRuleContext Context{QStringLiteral("https://bank.example/"), QStringLiteral("13.12.2026")};
// Rows in each generated reply, so every body holds 60 currencies between its framing.
constexpr int Currencies = 60;

// One CRLF-ended line per call, numbered by i; a page puts 150 of these before its table and 100
// after, so a rule has about 250 lines of markup to pass over.
QString Filler(int i)
{
    // Page furniture between the tables, as a bank's page carries it.
    return QStringLiteral("<div class=\"menu\"><a href=\"/page%1\">Розділ сайту %1</a><script>var x%1 = 1;</script></div>\r\n")
        .arg(i);
}

// Built once per benchmark and encoded with TextFile::Encode. Row i=0 reads code 100, letters C0
// and rate 1&nbsp;123.4567, since the three arg calls fill %1, %2 and %3 with 100+i, i and i+1.
QByteArray NbuPage()
{
    QString page = QStringLiteral("<html><head><title>Курси</title></head><body>");
    for (int i = 0; i < 150; ++i)
        page += Filler(i);
    page += QStringLiteral("<h5 align=center>Національний банк України<br>з 13.12.2026</h5><table><tr>"
                           "<td width=\"15%\" align=center> <b>Код</b></td><td width=\"20%\" align=center> <b>Літ.</b></td>"
                           "<td width=\"45%\" align=center> <b>Назва</b></td><td width=\"20%\" align=center> <b>Курс</b></td></tr>\r\n");
    for (int i = 0; i < Currencies; ++i)
        page += QStringLiteral("<tr><td align=center>%1</td><td align=center>C%2</td><td align=left>100&nbsp;одиниць "
                               "валюти %2</td><td align=right>%3&nbsp;123.4567</td></tr>\r\n")
                    .arg(100 + i)
                    .arg(i)
                    .arg(i + 1);
    page += QStringLiteral("</table><br><class=\"black\" >* Курс встановлено</p>");
    for (int i = 0; i < 100; ++i)
        page += Filler(i);
    return TextFile::Encode(page + QStringLiteral("</body></html>"));
}

// Sixty Valute elements with comma decimals: i=2 gives ID R102, CharCode C2 and Value 2,1234.
QByteArray CbrDocument()
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?><ValCurs Date=\"13.12.2026\">");
    for (int i = 0; i < Currencies; ++i)
        xml += QStringLiteral("<Valute ID=\"R%1\"><NumCode>%1</NumCode><CharCode>C%2</CharCode><Nominal>1</Nominal>"
                              "<Name>Валюта страны номер %2</Name><Value>%2,1234</Value></Valute>")
                   .arg(100 + i)
                   .arg(i);
    return TextFile::Encode(xml + QStringLiteral("</ValCurs>"));
}

// The table sits between the CONTENT comment markers, inside the same filler as the other page;
// i=3 gives the row 1 ВАЛЮТА 3 with rate 3.12.
QByteArray NbkPage()
{
    QString page = QStringLiteral("<html><body>");
    for (int i = 0; i < 150; ++i)
        page += Filler(i);
    page += QStringLiteral("<!--CONTENT--><table><tr><TD BGCOLOR=#487A5D colSpan=\"2\"><center><font color=\"#FFFFFF\">"
                           "Официальные курсы валют</font></center></TD></tr>\r\n");
    for (int i = 0; i < Currencies; ++i)
        page += QStringLiteral("<tr><TD BGCOLOR=\"#B9CEB0\" NOWRAP> 1 ВАЛЮТА %1 </TD><TD BGCOLOR=\"#B9CEB0\" "
                               "ALIGN=\"RIGHT\"> %1.12&nbsp;</TD></tr>\r\n")
                    .arg(i);
    page += QStringLiteral("</table><P>Курсы установлены<BR>правлением</P><P>Примечание<BR>второе</P><!--/CONTENT-->");
    for (int i = 0; i < 100; ++i)
        page += Filler(i);
    return TextFile::Encode(page + QStringLiteral("</body></html>"));
}

// Encoded with toUtf8 to match its declaration, not with TextFile::Encode; i=0 is written as r030
// 1, rate 1.4383, code C1.
QByteArray NbuExchange()
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<exchange>\n");
    for (int i = 0; i < Currencies; ++i)
        xml += QStringLiteral("  <currency>\n    <r030>%1</r030>\n    <txt>Валюта номер %1</txt>\n    <rate>%1.4383</rate>\n"
                              "    <cc>C%1</cc>\n    <exchangedate>13.12.2026</exchangedate>\n</currency>\n")
                   .arg(i + 1);
    return (xml + QStringLiteral("</exchange>\n")).toUtf8();
}

// Plain ASCII, so it is built as bytes directly; item i has title C<i> and description <i>.1.
QByteArray NbkRss()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>Rates</title>";
    for (int i = 0; i < Currencies; ++i)
        xml += "<item><title>C" + QByteArray::number(i) + "</title><pubDate>13.12.26</pubDate><description>" +
               QByteArray::number(i) + ".1</description><quant>1</quant><index>UP</index><change>+0.11</change>"
               "<link /></item>";
    return xml + "</channel></rss>";
}

// The body is built by the caller before this runs, so only the rule and EntriesToLines are timed.
// Bytes processed is iterations times body size, so the report shows throughput in bytes per
// second.
void RunRule(benchmark::State &state, RateRules::TRuleContext context,
             QStringList (*rule)(const QByteArray &, const RateRules::TRuleContext &), const QByteArray &body)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RateRules::EntriesToLines(rule(body, context)));
    state.SetBytesProcessed(state.iterations() * body.size());
}

// Each body is made once here, outside the timed loop, and handed to RunRule with the shared
// context.
void BM_NbuPage(benchmark::State &s) { RunRule(s, Context, RateRules::BuildNbuPage, NbuPage()); }
void BM_CbrDaily(benchmark::State &s) { RunRule(s, Context, RateRules::BuildCbrDaily, CbrDocument()); }
void BM_NbkPage(benchmark::State &s) { RunRule(s, Context, RateRules::BuildNbkPage, NbkPage()); }
void BM_NbuExchange(benchmark::State &s) { RunRule(s, Context, RateRules::BuildNbuExchange, NbuExchange()); }
void BM_NbkRss(benchmark::State &s) { RunRule(s, Context, RateRules::BuildNbkRss, NbkRss()); }

// Line i=7 is 7, C7, 1, a name with braces and a link, and 7,1234, tab-separated; braces are RTF
// group delimiters, so these lines put the RTF round trip to the test.
QStringList CacheLines()
{
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines << QStringLiteral("%1\tC%1\t1\tВалюта {номер} %1 со ссылкой https://bank.example/%1\t%1,1234").arg(i);
    return lines;
}

// Each iteration saves under the same name, so one file is rewritten rather than new ones piling
// up; a failed save marks the run, but the loop goes on.
void BM_CacheWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    TNewsCache cache(dir.path());
    const QStringList lines = CacheLines();
    QString error;
    for (auto _ : state)
        if (!cache.Save(QStringLiteral("bench.nws"), lines, &error))
            state.SkipWithError(qPrintable(error));
}

// The file is saved once before timing; only Load is timed, and the size check after the loop
// looks at what the last Load left in lines.
void BM_CacheRead(benchmark::State &state)
{
    QTemporaryDir dir;
    TNewsCache cache(dir.path());
    QString error;
    if (!cache.Save(QStringLiteral("bench.nws"), CacheLines(), &error))
        state.SkipWithError(qPrintable(error));
    QStringList lines;
    for (auto _ : state) {
        cache.Load(QStringLiteral("bench.nws"), &lines, &error);
        benchmark::DoNotOptimize(lines);
    }
    if (lines.size() != 2000)
        state.SkipWithError("cache did not read back whole");
}

// The document alone, without the disk.
void BM_CacheToRtf(benchmark::State &state)
{
    const QStringList lines = CacheLines();
    for (auto _ : state)
        benchmark::DoNotOptimize(TNewsCache::ToRtf(lines));
}

void BM_CacheFromRtf(benchmark::State &state)
{
    // The RTF is made once before timing, so only the parse back into lines is measured.
    const QByteArray rtf = TNewsCache::ToRtf(CacheLines());
    for (auto _ : state)
        benchmark::DoNotOptimize(TNewsCache::FromRtf(rtf));
}

} // namespace

// BENCHMARK_MAIN below supplies main, with no Qt application object made.
BENCHMARK(BM_NbuPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CbrDaily)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NbkPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NbuExchange)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NbkRss)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CacheWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CacheRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CacheToRtf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CacheFromRtf)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
