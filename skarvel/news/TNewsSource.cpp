/*
 * Builds the panel's source table once, from the three rate rows defined here followed by the feed
 * rows, and looks rows up in it by button name or settings key. The setting helpers read the
 * "News" section under names made from a row's key, and fall back to the row's defaults when a
 * value is blank or unknown. DateText and LocaleDateSeparator give the date text that requests
 * carry.
 */
#include "skarvel/news/TNewsSource.h"

#include "common/TSettingsStore.h"
#include "skarvel/news/FeedSources.h"

#include <QLocale>

namespace NewsSettings {
const QString Section = QStringLiteral("News");
// The name is the key plus a suffix: key "cbr" gives "cbrSite", "cbrAddress" and "cbrFormat".
QString SiteName(const TNewsSource &source) { return source.key + QStringLiteral("Site"); }
QString AddressName(const TNewsSource &source) { return source.key + QStringLiteral("Address"); }
QString FormatName(const TNewsSource &source) { return source.key + QStringLiteral("Format"); }
} // namespace NewsSettings

const QString RateEmptyCacheMessage =
    QStringLiteral("Сохраненных новостей нет. Надо получить последние новости из Интернет.");

const QList<TNewsSource> &NewsSources()
{
    // A function-local static is built once, on the first call, and never changed afterwards, so
    // the pointers that FindNewsSource and FindNewsSourceByKey return stay valid for the program's
    // life.
    static const QList<TNewsSource> sources = [] {
        QList<TNewsSource> s;
        TNewsSource nbu;
        nbu.button = QStringLiteral("FlatSpeedButton39");
        nbu.handler = QStringLiteral("FlatSpeedButton39Click");
        nbu.caption = QStringLiteral("НБУ");
        nbu.place = QRect(94, 60, 33, 17);
        nbu.key = QStringLiteral("nbu");
        nbu.defaultSite = QStringLiteral("https://bank.gov.ua/");
        nbu.requestPath = QStringLiteral("/KURS/last_kurs.htm");
        nbu.cacheFile = QStringLiteral("kurs_nbu.nws");
        nbu.emptyCacheMessage = RateEmptyCacheMessage;
        // The first format is the default, so this row reads its reply with the "page" rule unless
        // its Format setting names "xml".
        nbu.formats = {{QStringLiteral("page"), &RateRules::BuildNbuPage},
                       {QStringLiteral("xml"), &RateRules::BuildNbuExchange}};
        s.append(nbu);

        TNewsSource cbr;
        cbr.button = QStringLiteral("FlatSpeedButton40");
        cbr.handler = QStringLiteral("FlatSpeedButton40Click");
        cbr.caption = QStringLiteral("ЦБР");
        cbr.place = QRect(127, 60, 33, 17);
        cbr.key = QStringLiteral("cbr");
        cbr.defaultSite = QStringLiteral("https://www.cbr.ru/");
        cbr.requestPath = QStringLiteral("/scripts/XML_daily.asp?date_req=");
        // RequestAddress appends today's DateText after this query, even when the Address setting
        // replaces the whole address.
        cbr.dateInQuery = true;
        cbr.cacheFile = QStringLiteral("kurs_cbr.nws");
        cbr.emptyCacheMessage = RateEmptyCacheMessage;
        cbr.formats = {{QStringLiteral("xml"), &RateRules::BuildCbrDaily}};
        s.append(cbr);

        TNewsSource nbk;
        nbk.button = QStringLiteral("FlatSpeedButton48");
        nbk.handler = QStringLiteral("FlatSpeedButton48Click");
        nbk.caption = QStringLiteral("ЦБК");
        nbk.place = QRect(160, 60, 33, 17);
        // Outside the group: it never stays down.
        nbk.inGroup = false;
        nbk.key = QStringLiteral("nbk");
        nbk.defaultSite = QStringLiteral("https://nationalbank.kz/");
        nbk.requestPath = QStringLiteral("/CurrentFinInfo/CurrencyExchange/");
        nbk.cacheFile = QStringLiteral("kurs_nbk.nws");
        nbk.emptyCacheMessage = RateEmptyCacheMessage;
        nbk.formats = {{QStringLiteral("page"), &RateRules::BuildNbkPage},
                       {QStringLiteral("rss"), &RateRules::BuildNbkRss}};
        s.append(nbk);
        // The feed rows come after the rate rows, so their buttons are made after these in the
        // table's order.
        s += FeedSources::Rows();
        return s;
    }();
    return sources;
}

const TNewsSource *FindNewsSource(const QString &button)
{
    // A linear scan where the first match wins; a repeated button name would hide every later row
    // that has it.
    for (const TNewsSource &s : NewsSources())
        if (s.button == button)
            return &s;
    return nullptr;
}

const TNewsSource *FindNewsSourceByKey(const QString &key)
{
    for (const TNewsSource &s : NewsSources())
        if (s.key == key)
            return &s;
    return nullptr;
}

QString SiteAddress(const TNewsSource &source, const TSettingsStore &settings)
{
    const QString site =
        settings.ReadText(NewsSettings::Section, NewsSettings::SiteName(source), source.defaultSite).trimmed();
    // A value of only spaces passes ReadText's default but trims to empty, so it falls back to the
    // row's site as well.
    return site.isEmpty() ? source.defaultSite : site;
}

QString RequestAddress(const TNewsSource &source, const TSettingsStore &settings, const QString &today)
{
    QString address = settings.ReadText(NewsSettings::Section, NewsSettings::AddressName(source)).trimmed();
    if (address.isEmpty()) {
        // Without an address of its own the request goes to the site's host.
        QString site = SiteAddress(source, settings);
        // requestPath begins with "/", so a site ending in "/" would otherwise give a doubled
        // slash; every trailing slash is removed.
        while (site.endsWith(QLatin1Char('/')))
            site.chop(1);
        address = site + source.requestPath;
    }
    return source.dateInQuery ? address + today : address;
}

TNewsFormat FormatOf(const TNewsSource &source, const TSettingsStore &settings)
{
    const QString name = settings.ReadText(NewsSettings::Section, NewsSettings::FormatName(source)).trimmed();
    for (const TNewsFormat &f : source.formats)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    // A row with no formats gets a format with a null rule.
    return source.formats.isEmpty() ? TNewsFormat() : source.formats.constFirst();
}

QString DateText(const QDate &date, const QString &separator)
{
    // Day and month are zero-padded and the year comes last, so separator "." gives the dd.MM.yyyy
    // shape and "/" gives dd/MM/yyyy.
    return date.toString(QStringLiteral("dd")) + separator + date.toString(QStringLiteral("MM")) + separator +
           date.toString(QStringLiteral("yyyy"));
}

QString LocaleDateSeparator()
{
    // Takes the first character of the short format that is not a letter, a space or a quote (Qt
    // formats quote their literal text); a format of "dd/MM/yyyy" gives "/".
    for (const QChar c : QLocale::system().dateFormat(QLocale::ShortFormat))
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return QString(c);
    return QStringLiteral(".");
}
