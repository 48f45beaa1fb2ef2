// A reply body for the news and exchange-rate sources, fed to the build rule
// of every format of every source, then to the text cutting under them (the
// parts after the body's marker lines are a marker and a replacement).
// Promise: every rule returns; what the text area receives holds no line end
// inside a line and is the entries split at their line ends; a rate rule
// builds nothing or frames its text with the attribution and the address; a feed keeps its
// fixed shape and the whole body where it promises to; the Oreanda copy is
// the reply byte for byte; the cutting functions keep what they promise.
#include "common/TextFile.h"
#include "skarvel/news/FeedSources.h"
#include "skarvel/news/NewsText.h"
#include "skarvel/news/RateRules.h"
#include "skarvel/news/TNewsSource.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QStringDecoder>

namespace {

const RateRules::TRuleContext Context{QStringLiteral("https://rates.example/"), QStringLiteral("13.12.2026")};

bool HasLineEnd(const QString &s)
{
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

// Any line end, CR LF first, as one LF.
QString OneLineEnd(QString s)
{
    return s.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Left to right, never looking into what was inserted.
QString ReferenceReplace(const QString &text, const QString &search, const QString &replacement)
{
    QString out;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(search, from); at >= 0; at = text.indexOf(search, from)) {
        out += text.mid(from, at - from) + replacement;
        from = at + search.size();
    }
    return out + text.mid(from);
}

QString AttributionOf(const QString &key)
{
    if (key == QLatin1String("nbu"))
        return RateRules::NbuAttribution;
    if (key == QLatin1String("cbr"))
        return RateRules::CbrAttribution;
    if (key == QLatin1String("nbk"))
        return RateRules::NbkAttribution;
    return QString();
}

void CheckRule(const TNewsSource &source, const TNewsFormat &format, const QByteArray &body, const QString &text)
{
    const QString which = source.key + QLatin1Char('/') + format.name;
    const QStringList entries = format.rule(body, Context);
    const QStringList lines = RateRules::EntriesToLines(entries);
    for (const QString &line : lines)
        FUZZ_CHECK(!HasLineEnd(line), which);
    QStringList split;
    for (const QString &entry : entries)
        split += OneLineEnd(entry).split(QLatin1Char('\n'));
    FUZZ_CHECK(lines == split, which);

    const QString attribution = AttributionOf(source.key);
    if (!attribution.isEmpty()) {
        // A rate rule builds nothing from a reply without rates, or a framed
        // text with at least one row between its heading and its closing lines.
        if (entries.isEmpty())
            return;
        FUZZ_CHECK(entries.size() >= 6, which);
        FUZZ_CHECK(entries.mid(0, 3) == (QStringList{attribution, Context.site, QString()}), which);
        FUZZ_CHECK(entries.mid(entries.size() - 2) == (QStringList{attribution, Context.site}), which);
        return;
    }
    const QStringList fixedTail = FeedSources::Attribution(QString(), Context.site).mid(0, 1);
    if (source.key == QLatin1String("ezhe")) {
        FUZZ_CHECK(entries.size() == 5 + 1 + 3 && entries.at(5) == text, which);
    } else if (source.key == QLatin1String("kornet") || source.key == QLatin1String("uasport")) {
        FUZZ_CHECK(entries.size() == 4 + 20 + 2, which);
        FUZZ_CHECK(entries.at(24) == fixedTail.at(0), which);
    } else if (source.key == QLatin1String("podrobn")) {
        FUZZ_CHECK(entries.size() == 4 + 1 + 2 && entries.at(4) == FeedSources::DecodeKoi8(body), which);
        FUZZ_CHECK(entries.at(5) == fixedTail.at(0), which);
    } else if (source.key == QLatin1String("unl") || source.key == QLatin1String("rusdisn")) {
        FUZZ_CHECK(entries == QStringList{text}, which);
    } else if (source.key == QLatin1String("oreanda")) {
        FUZZ_CHECK(entries.size() >= 3 && entries.at(1) == Context.site && entries.at(2).isEmpty(), which);
    }
}

void CheckCutting(const QString &text, const QString &marker, const QString &replacement, Qt::CaseSensitivity cs)
{
    QString rest = text;
    const int p = NewsText::SkipPast(rest, marker, cs);
    if (marker.isEmpty()) {
        FUZZ_CHECK(p == 0 && rest == text, marker);
    } else if (p > 0) {
        FUZZ_CHECK(text.mid(p - 1, marker.size()).compare(marker, cs) == 0, marker);
        FUZZ_CHECK(!text.left(p - 1 + marker.size() - 1).contains(marker, cs), marker);
        FUZZ_CHECK(rest == text.mid(p - 1 + marker.size()), marker);
    } else {
        FUZZ_CHECK(p == 0 && !text.contains(marker, cs), marker);
        FUZZ_CHECK(rest == text.mid(marker.size() - 1), marker);
    }

    const QString before = NewsText::TextBefore(text, marker, cs);
    if (marker.isEmpty() || !text.contains(marker, cs)) {
        FUZZ_CHECK(before.isEmpty(), marker);
    } else {
        FUZZ_CHECK(text.startsWith(before) && !before.contains(marker, cs), marker);
        FUZZ_CHECK(text.mid(before.size()).startsWith(marker, cs), marker);
    }

    const QString replaced = NewsText::ReplaceAll(text, marker, replacement);
    FUZZ_CHECK(replaced == (marker.isEmpty() ? text : ReferenceReplace(text, marker, replacement)), marker);

    const QString trimmed = NewsText::Trim(text);
    if (!trimmed.isEmpty()) {
        FUZZ_CHECK(trimmed.front().unicode() > 32 && trimmed.back().unicode() > 32, trimmed);
    }
    qsizetype begin = 0;
    while (begin < text.size() && text.at(begin).unicode() <= 32)
        ++begin;
    FUZZ_CHECK(text.mid(begin).startsWith(trimmed), trimmed);
    for (qsizetype i = begin + trimmed.size(); i < text.size(); ++i)
        FUZZ_CHECK(text.at(i).unicode() <= 32, trimmed);
}

void CheckXmlDecoding(const QByteArray &body)
{
    if (body.contains("<?xml"))
        return;
    // Without a declaration: UTF-8 when it is UTF-8 beyond ASCII, else Windows-1251.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8(body);
    bool beyondAscii = false;
    for (const char c : body)
        beyondAscii = beyondAscii || uchar(c) >= 0x80;
    const QString expected = beyondAscii && !utf8.hasError() ? asUtf8 : TextFile::Decode(body);
    FUZZ_CHECK(RateRules::DecodeXmlBody(body) == expected, QString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    // One byte, one character: the rules' positions are the body's.
    const QString text = TextFile::Decode(body);
    FUZZ_CHECK(text.size() == body.size(), QString());

    TFuzzProgramDir dir;
    for (const TNewsSource &source : NewsSources()) {
        for (const TNewsFormat &format : source.formats) {
            FUZZ_CHECK(format.rule != nullptr, source.key);
            CheckRule(source, format, body, text);
        }
    }
    // The Oreanda rule keeps the raw reply in the program directory.
    FUZZ_CHECK(dir.Read(QLatin1String(FeedSources::OreandaCopyName)) == body, QString());
    FUZZ_CHECK(dir.OutsideUntouched(), QString());

    const QList<QByteArray> parts = SplitParts(body, 3);
    const Qt::CaseSensitivity cs = size % 2 ? Qt::CaseInsensitive : Qt::CaseSensitive;
    CheckCutting(TextFile::Decode(parts.at(0)), TextFile::Decode(parts.at(1)), TextFile::Decode(parts.at(2)), cs);
    CheckXmlDecoding(body);
    return 0;
}
