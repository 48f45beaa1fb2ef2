/*
 * Turns bank replies into the entries the text area shows. The three old HTML pages and the CBR
 * XML are cut by markers with the NewsText helpers, while the newer XML and RSS formats are parsed
 * by ReadRecords into field maps. Every builder frames its rows with Opening and Closing, the
 * attribution and the site, and returns an empty list when no row could be read. EntriesToLines
 * then splits those entries into the lines actually displayed.
 */
#include "skarvel/news/RateRules.h"

#include "common/TextFile.h"
#include "skarvel/news/NewsText.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace RateRules {

using namespace NewsText;

const QString NbuAttribution =
    QStringLiteral("Информация получена с официального сервера Национального Банка Украины");
const QString CbrAttribution =
    QStringLiteral("Информация получена с официального сервера Центрального Банка Российской Федерации");
const QString NbkAttribution =
    QStringLiteral("Информация получена с официального сервера Национального Банка Республики Казахстан");

namespace {

const QString CrLf = QStringLiteral("\r\n");
const QChar Tab = QLatin1Char('\t');
constexpr Qt::CaseSensitivity Caseless = Qt::CaseInsensitive;

const QString NbuSentence = QStringLiteral(
    "встановлює такі офіційні курси гривні до іноземних валют для здійснення обліку та митних платежів без"
    " зобов'язань Національного банку України купувати та продавати зазначені валюти за цими курсами");
const QString NbkRateHead = QStringLiteral("Официальный курс, тенге");

// Opening ends with an empty line; Closing does not.
QStringList Opening(const QString &attribution, const TRuleContext &context)
{
    return {attribution, context.site, QString()};
}

QStringList Closing(const QString &attribution, const TRuleContext &context)
{
    return {attribution, context.site};
}

// A row counts when it holds more than blanks, tabs and control characters.
bool HasText(const QString &row)
{
    for (const QChar c : row)
        if (c.unicode() > 32)
            return true;
    return false;
}

QString NbuWidthMarker(const char *width)
{
    // Example: width "15%" gives <td width="15%" align=center> <b>, after which Before reads one
    // column heading.
    return QStringLiteral("<td width=\"%1\" align=center> <b>").arg(QLatin1String(width));
}

} // namespace

QStringList EntriesToLines(const QStringList &entries)
{
    // The text area holds paragraphs only, so a lone CR or LF also breaks a line.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    lines.reserve(entries.size());
    for (const QString &entry : entries) {
        if (entry.contains(QLatin1Char('\r')) || entry.contains(QLatin1Char('\n')))
            lines += entry.split(lineEnd);
        else
            lines += entry;
    }
    return lines;
}

QStringList BuildNbuPage(const QByteArray &body, const TRuleContext &context)
{
    QString p = TextFile::Decode(body);
    QStringList entries = Opening(NbuAttribution, context);

    SkipPast(p, QStringLiteral("<h5 align=center>"), Caseless);
    // a is the 1-based position of the first '<' (0 when none). Example: "Title<br>Date<" gives a
    // = 6; removing a + 3 = 9 characters drops the '<' and the three after it, leaving "Date<" for
    // the second heading line.
    const int a = int(p.indexOf(QLatin1Char('<'))) + 1;
    QString h = TextBefore(p) + CrLf;
    p.remove(0, a + 3);
    h += TextBefore(p) + CrLf + NbuSentence + CrLf + CrLf;
    // Three headings end in tabs and the fourth, again marked by width 20%, in CrLf; the whole
    // heading is one entry that EntriesToLines later splits.
    for (const char *width : {"15%", "20%", "45%"}) {
        SkipPast(p, NbuWidthMarker(width), Caseless);
        h += TextBefore(p) + Tab;
    }
    SkipPast(p, NbuWidthMarker("20%"), Caseless);
    h += TextBefore(p) + CrLf;
    entries += h;

    const QString centre = QStringLiteral("<td align=center>");
    const QString left = QStringLiteral("<td align=left>");
    const QString right = QStringLiteral("<td align=right>");
    TBodyRest rest(std::move(p));
    int rows = 0;
    // Each row is two centred cells, a left and a right cell. Every pass consumes at least one
    // centre marker, so the loop ends; a missing right marker still adds the row, then stops.
    while (rest.Contains(centre, Caseless)) {
        rest.SkipPast(centre, Caseless);
        QString r = rest.Before();
        rest.SkipPast(centre, Caseless);
        r += rest.Before();
        rest.SkipPast(left, Caseless);
        r += rest.Before();
        const int found = rest.SkipPast(right, Caseless);
        r += rest.Before();
        r = ReplaceAll(r, QStringLiteral("&nbsp"), QString());
        // Rows holding only blanks still become entries but are not counted; with none counted the
        // reply is treated as failed.
        rows += HasText(r) ? 1 : 0;
        entries += r;
        if (found == 0)
            break;
    }
    if (rows == 0)
        return {};
    entries += QString();

    // The text after this marker, up to the next '<', is the page's closing note.
    rest.SkipPast(QStringLiteral("<br><class=\"black\" >"), Caseless);
    entries += rest.Before();
    entries += QString();
    return entries + Closing(NbuAttribution, context);
}

QStringList BuildCbrDaily(const QByteArray &body, const TRuleContext &context)
{
    // Case-sensitive throughout, as the element names are compared exactly; one row per <NumCode>,
    // its fields in the order the heading line names them.
    TBodyRest p(DecodeXmlBody(body));
    QStringList entries = Opening(CbrAttribution, context);
    entries += QStringLiteral("Центральный банк Российской Федерации установил с ") + context.today +
               QStringLiteral(" следующие курсы иностранных валют к рублю РФ для целей учета и таможенных платежей.");
    entries += QString();
    entries += QStringLiteral("Цифр. Код\tБукв. Код\tЕдиниц\tВалюта\tКурс");

    const QString numCode = QStringLiteral("<NumCode>");
    int rows = 0;
    while (p.Contains(numCode)) {
        p.SkipPast(numCode);
        QString r = p.Before() + Tab;
        p.SkipPast(QStringLiteral("<CharCode>"));
        r += p.Before() + Tab;
        p.SkipPast(QStringLiteral("<Nominal>"));
        r += p.Before() + Tab;
        p.SkipPast(QStringLiteral("<Name>"));
        r += p.Before() + Tab;
        // Value is the last field; when it is missing the row is still added and reading stops.
        const int found = p.SkipPast(QStringLiteral("<Value>"));
        r += p.Before();
        rows += HasText(r) ? 1 : 0;
        entries += r;
        if (found == 0)
            break;
    }
    if (rows == 0)
        return {};

    entries += QString();
    entries += QStringLiteral("Курсы установлены без обязательств Банка России покупать и продавать указанные валюты по данному курсу.");
    entries += QString();
    return entries + Closing(CbrAttribution, context);
}

QStringList BuildNbkPage(const QByteArray &body, const TRuleContext &context)
{
    QString p = TextFile::Decode(body);
    QStringList entries = Opening(NbkAttribution, context);

    SkipPast(p, QStringLiteral("<!--CONTENT-->"), Caseless);
    // Without the closing CONTENT marker p becomes empty, no row is read and the rule returns
    // nothing.
    p = TextBefore(p, QStringLiteral("<!--/CONTENT-->"), Caseless);
    SkipPast(p, QStringLiteral("<TD BGCOLOR=#487A5D colSpan=\"2\"><center><font color=\"#FFFFFF\">"), Caseless);
    entries += TextBefore(p);
    entries += QString();
    entries += QStringLiteral("Название Валюты\t") + NbkRateHead;

    const QString nameCell = QStringLiteral("<TD BGCOLOR=\"#B9CEB0\" NOWRAP>");
    // This marker lacks the tag's closing '>', so the SkipPast(">") below passes the rest of that
    // tag before the rate is read.
    const QString rateCell = QStringLiteral("<TD BGCOLOR=\"#B9CEB0\" ALIGN=\"RIGHT\"");
    TBodyRest rest(std::move(p));
    int rows = 0;
    while (rest.Contains(nameCell, Caseless)) {
        rest.SkipPast(nameCell, Caseless);
        QString r = Trim(rest.Before()) + Tab;
        rest.SkipPast(rateCell, Caseless);
        const int found = rest.SkipPast(QStringLiteral(">"));
        r += Trim(rest.Before());
        r = ReplaceAll(r, QStringLiteral("&nbsp;"), QString());
        rows += HasText(r) ? 1 : 0;
        entries += r;
        if (found == 0)
            break;
    }
    if (rows == 0)
        return {};

    const QString paragraph = QStringLiteral("<P>");
    const QString paragraphEnd = QStringLiteral("</P>");
    rest.SkipPast(paragraph, Caseless);
    // The two paragraphs after the rows become one entry separated by a blank line; ReplaceAll is
    // case-sensitive, so only upper-case <BR> is removed.
    QString n = Trim(rest.Before(paragraphEnd)) + CrLf + CrLf;
    rest.SkipPast(paragraph, Caseless);
    n += Trim(rest.Before(paragraphEnd));
    entries += ReplaceAll(n, QStringLiteral("<BR>"), QString());
    entries += QString();
    return entries + Closing(NbkAttribution, context);
}

namespace {

// The text children of each element named `record`, in document order. A
// damaged document gives the records read before the damage.
QList<QHash<QString, QString>> ReadRecords(const QByteArray &body, const QString &record)
{
    QList<QHash<QString, QString>> records;
    QXmlStreamReader xml(body);
    bool inRecord = false;
    QHash<QString, QString> current;
    // Reading stops at the first error; a record still open at that point is not appended.
    while (!xml.atEnd() && !xml.hasError()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == record) {
                inRecord = true;
                current.clear();
            } else if (inRecord) {
                const QString name = xml.name().toString();
                // IncludeChildElements reads through the child's end, so nested elements join its
                // text instead of becoming fields; a repeated child name keeps the last value.
                current.insert(name, Trim(xml.readElementText(QXmlStreamReader::IncludeChildElements)));
            }
        } else if (token == QXmlStreamReader::EndElement && inRecord && xml.name() == record) {
            inRecord = false;
            records.append(current);
        }
    }
    return records;
}

// True when some record has one of the fields a rate row is made of.
bool AnyRecordHolds(const QList<QHash<QString, QString>> &records, const QStringList &fields)
{
    for (const auto &r : records)
        for (const QString &field : fields)
            if (!r.value(field).isEmpty())
                return true;
    return false;
}

QString FirstNonEmpty(const QList<QHash<QString, QString>> &records, const QString &field, const QString &fallback)
{
    for (const auto &r : records)
        if (!r.value(field).isEmpty())
            return r.value(field);
    return fallback;
}

} // namespace

QStringList BuildNbuExchange(const QByteArray &body, const TRuleContext &context)
{
    const auto records = ReadRecords(body, QStringLiteral("currency"));
    // This is the only failure check here; once it passes, every record gives a row, even an empty
    // one.
    if (!AnyRecordHolds(records, {QStringLiteral("rate"), QStringLiteral("cc"), QStringLiteral("txt")}))
        return {};
    // The first non-empty date among the records heads the table, else the request's date.
    const QString date = FirstNonEmpty(records, QStringLiteral("exchangedate"), context.today);

    QStringList entries = Opening(NbuAttribution, context);
    entries += QStringLiteral("Національний банк України") + CrLf + QStringLiteral("з ") + date + CrLf + NbuSentence +
               CrLf + CrLf + QStringLiteral("Цифровий код\tЛітерний код\tНазва валюти\tОфіційний курс") + CrLf;
    for (const auto &r : records) {
        QString code = r.value(QStringLiteral("r030"));
        // The bank drops leading zeros of the numeric code; the page always showed three digits.
        if (!code.isEmpty() && code.size() < 3 && code.toInt() > 0)
            code = code.rightJustified(3, QLatin1Char('0'));
        entries += code + Tab + r.value(QStringLiteral("cc")) + Tab + r.value(QStringLiteral("txt")) + Tab +
                   r.value(QStringLiteral("rate"));
    }
    entries += QString();
    return entries + Closing(NbuAttribution, context);
}

QStringList BuildNbkRss(const QByteArray &body, const TRuleContext &context)
{
    const auto records = ReadRecords(body, QStringLiteral("item"));
    if (!AnyRecordHolds(records, {QStringLiteral("title"), QStringLiteral("description")}))
        return {};
    const QString date = FirstNonEmpty(records, QStringLiteral("pubDate"), context.today);

    QStringList entries = Opening(NbkAttribution, context);
    entries += QStringLiteral("Официальные курсы валют Национального Банка Республики Казахстан на ") + date;
    entries += QString();
    entries += QStringLiteral("Валюта\tЕдиниц\t") + NbkRateHead + QStringLiteral("\tИзменение");
    for (const auto &r : records) {
        QString change = r.value(QStringLiteral("change"));
        // Example: index "up" with change "0.52" gives "+0.52"; a change already starting with a
        // sign, or any other index, is left unchanged.
        if (r.value(QStringLiteral("index")).compare(QLatin1String("UP"), Qt::CaseInsensitive) == 0 &&
            !change.startsWith(QLatin1Char('+')) && !change.startsWith(QLatin1Char('-')))
            change.prepend(QLatin1Char('+'));
        entries += r.value(QStringLiteral("title")) + Tab + r.value(QStringLiteral("quant")) + Tab +
                   r.value(QStringLiteral("description")) + Tab + change;
    }
    entries += QString();
    return entries + Closing(NbkAttribution, context);
}

QString DecodeXmlBody(const QByteArray &body)
{
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    // The declaration is sought in the first 200 bytes read as Latin-1, which maps each byte to
    // one character and suffices for its ASCII text.
    const QRegularExpressionMatch m = declaration.match(QString::fromLatin1(body.left(200)));
    if (m.hasMatch()) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        // An encoding name QStringDecoder does not know falls through to TextFile::Decode.
        if (decoder.isValid())
            return decoder(body);
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(body);
        bool beyondAscii = false;
        // Pure ASCII also goes to TextFile::Decode; UTF-8 is chosen only when bytes of 0x80 and
        // above decode without error.
        for (const char c : body)
            if (uchar(c) >= 0x80) {
                beyondAscii = true;
                break;
            }
        if (beyondAscii && !utf8.hasError())
            return text;
    }
    return TextFile::Decode(body);
}

} // namespace RateRules
