#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TSettingsStore;

// The build rules of the three exchange-rate sources: pure functions from a
// reply body to the entries the text area receives, one after another. A
// reply from which a rule reads no rate row at all (an error page, a document
// in another encoding than it declares, one cut short before its rows) builds
// nothing: the rule returns no entries, and the source counts it as a failed
// fetch rather than replacing good rates with an empty table.
namespace RateRules {

// What a rule needs beyond the body: the service's web address (shown as a
// link at the start and the end), today's date as the request carried it, the
// settings the service's texts are read from (none: their defaults) and the
// folder a rule keeps a file of its own in (empty: the working directory,
// which is the program directory). A rule never opens a store of its own.
struct TRuleContext
{
    QString site;
    QString today;
    const TSettingsStore *settings = nullptr;
    QString folder;
};

// The lines the text area shows for a list of entries: every line end inside
// an entry starts a further line, and an entry ending with one is followed by
// an empty line.
QStringList EntriesToLines(const QStringList &entries);

// The bank's old rate page ("/KURS/last_kurs.htm"), read as Windows-1251.
QStringList BuildNbuPage(const QByteArray &body, const TRuleContext &context);
// The bank's daily XML document; the element names are compared exactly.
QStringList BuildCbrDaily(const QByteArray &body, const TRuleContext &context);
// The bank's old rate page ("/CurrentFinInfo/CurrencyExchange/").
QStringList BuildNbkPage(const QByteArray &body, const TRuleContext &context);

// The formats the banks publish today, laid out like the rules above.
// A list of <currency> elements (<r030>, <txt>, <rate>, <cc>, <exchangedate>).
QStringList BuildNbuExchange(const QByteArray &body, const TRuleContext &context);
// An RSS document of <item>s (<title> code, <description> rate, <quant> units,
// <pubDate>, <index>, <change>).
QStringList BuildNbkRss(const QByteArray &body, const TRuleContext &context);

// An XML reply as text: the encoding its declaration names; without one,
// UTF-8 when the bytes are UTF-8 with letters beyond ASCII, else Windows-1251.
QString DecodeXmlBody(const QByteArray &body);

extern const QString NbuAttribution;
extern const QString CbrAttribution;
extern const QString NbkAttribution;

} // namespace RateRules
