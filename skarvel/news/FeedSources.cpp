/*
 * Turns the replies of a fixed set of news sources into lines for display and describes those
 * sources. Rows lists each source with its button, place, cache file and one format that pairs a
 * name with a rule. Each rule decodes the raw body, looks up the TFeedService for its key through
 * ServiceOf, where settings override the row's defaults, and hands both to a Build function that
 * lays out the view. The Build functions return heading lines, then items, and some end with
 * attribution lines.
 */
#include "skarvel/news/FeedSources.h"

#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "skarvel/news/NewsText.h"

#include <QDir>
#include <QStringDecoder>

namespace FeedSources {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// One value of a quoted array text: after the next apostrophe, up to the one
// after it, trimmed; the text continues after that closing apostrophe.
QString NextQuoted(QString &array)
{
    // Example: for " x 'a b ', 'c'" the first call returns "a b" and leaves ", 'c'"; the next call
    // returns "c".
    const QString quote = QStringLiteral("'");
    NewsText::SkipPast(array, quote);
    const QString value = NewsText::Trim(NewsText::TextBefore(array, quote));
    NewsText::SkipPast(array, quote);
    return value;
}

// One id: up to the next comma, trimmed, the list continuing after it. With no
// comma left the id is empty and the list waits whole for the last item.
QString NextId(QString &ids, bool last)
{
    if (last)
        return NewsText::Trim(ids);
    const QString comma = QStringLiteral(",");
    // Returning empty keeps the remaining items for the final call, which takes the rest whole.
    // Example: with "7, 8, 9" the calls give "7", "8", then empty ids until the twentieth takes
    // "9".
    if (!ids.contains(comma))
        return QString();
    const QString id = NewsText::Trim(NewsText::TextBefore(ids, comma));
    NewsText::SkipPast(ids, comma);
    return id;
}

// The array opened by the given text in what is left of the body, compared
// without regard to case, up to its ");"; the body then continues at the ";".
QString ReadArray(QString &body, const QString &opening)
{
    NewsText::SkipPast(body, opening, Qt::CaseInsensitive);
    const QString array = NewsText::Trim(NewsText::TextBefore(body, QStringLiteral(");")));
    // Removes up to and including the ")", leaving ";" and what follows for the next read; when
    // ");" is missing, indexOf gives -1 and nothing is removed.
    body.remove(0, body.indexOf(QStringLiteral(");")) + 1);
    return array;
}

// Section links in Korrespondent's subtitles become "(host/path)" before the link text.
QString UnlinkSubtitles(QString subs)
{
    subs = NewsText::ReplaceAll(subs, QStringLiteral("<A target=_blank href=\"http://"), QStringLiteral("("));
    subs = NewsText::ReplaceAll(subs, QStringLiteral("/\">"), QStringLiteral(")"));
    subs = NewsText::ReplaceAll(subs, QStringLiteral("\">"), QStringLiteral(")"));
    return NewsText::ReplaceAll(subs, QStringLiteral("</a>"), QString());
}

} // namespace

QString DecodeKoi8(const QByteArray &body)
{
    QStringDecoder koi8("KOI8-R");
    // An invalid decoder means this Qt build has no KOI8-R codec; the generic decoding is used
    // then.
    return koi8.isValid() ? koi8(body) : TextFile::Decode(body);
}

QStringList Attribution(const QString &name, const QString &homePage)
{
    return {QStringLiteral("При использовании информации, обязательна ссылка на"),
            name + QStringLiteral(" ( ") + homePage + QStringLiteral(" )")};
}

QStringList BuildOreanda(const QString &body, const TFeedService &service)
{
    // Two heading lines and a blank one, then one entry per item.
    QStringList view{QStringLiteral("РИА \"Ореанда\" - десять последних новостей"), service.homePage, QString()};
    // The lower-case paragraph tags become line breaks over the whole body before the items are
    // cut out.
    NewsText::TBodyRest rest(NewsText::ReplaceAll(body, QStringLiteral("<p>"), CrLf));
    const QString head = QStringLiteral("head=");
    const QString bodyKey = QStringLiteral("body=");
    const QString date = QStringLiteral("date=");
    const QString url = QStringLiteral("url=");
    const QString topicKey = QStringLiteral("topic=");
    // Each pass moves the rest past one item's keys, so the loop ends when no "head=" remains
    // after the last item.
    while (rest.Contains(head)) {
        rest.SkipPast(head);
        QString item = rest.Before(bodyKey) + CrLf;
        rest.SkipPast(bodyKey);
        item += rest.Before(date) + CrLf;
        rest.SkipPast(date);
        item += rest.Before(url);
        rest.SkipPast(url);
        item += rest.Before(topicKey);
        rest.SkipPast(topicKey);
        const QString topic = rest.TakeUntil(QLatin1Char('['));
        // The topic ends up first, under a "=====" separator line, directly ahead of the head,
        // body, date and address text.
        item = QStringLiteral("=====") + CrLf + topic + item;

        for (const char *removed : {"&nbsp;", "<P>", "<FONT color=#800000>", "</FONT>"})
            item = NewsText::ReplaceAll(item, QString::fromLatin1(removed), QString());
        item = NewsText::ReplaceAll(item, QStringLiteral("</P>"), CrLf);
        item = NewsText::ReplaceAll(item, QStringLiteral("<BR>"), CrLf);
        view << item;
    }
    return view;
}

bool WriteOreandaCopy(const QString &folder, const QByteArray &body, QString *error)
{
    return TextFile::WriteWhole(folder + QLatin1Char('/') + QLatin1String(OreandaCopyName), body, error);
}

QStringList BuildEzhePravda(const QString &body, const TFeedService &service)
{
    // Layout: title, page address, a note, two blank lines, the body unchanged, then the
    // attribution lines and the editor line.
    QStringList view{QStringLiteral("EZHEpravda"), service.pageAddress,
                     QStringLiteral("(информация добавляется в течение суток)"), QString(), QString(), body};
    view << Attribution(QStringLiteral("ЕЖЕправду"), service.homePage);
    view << QStringLiteral("Ответственный редактор - ") + service.editorName + QStringLiteral(" ( ")
                + service.editorContact + QStringLiteral(" )");
    return view;
}

QStringList BuildNewsColumn(const QString &body, TArrayLayout layout, const TFeedService &service)
{
    const bool korrespondent = layout == TArrayLayout::Korrespondent;
    QStringList view{service.name, service.homePage,
                     korrespondent ? QStringLiteral("(двадцать последних новостей)")
                                   : QStringLiteral("(двадцать последних новостей спорта)"),
                     QString()};

    QString rest = body;
    // Each read consumes the body up to the end of its array, so the reply must hold ids, titles,
    // dates and subtitles in this order; an array placed earlier would be searched for only in the
    // text after the previous one.
    QString ids = ReadArray(rest, QStringLiteral("var __kp_ids = new Array ("));
    QString titles = ReadArray(rest, QStringLiteral("var __kp_titles = new Array ("));
    QString dates = ReadArray(rest, QStringLiteral("var __kp_dates = new Array ("));
    QString subs = ReadArray(rest, QStringLiteral("var __kp_subs = new Array ("));
    if (korrespondent)
        subs = UnlinkSubtitles(subs);

    // Always twenty entries, however many values the arrays hold.
    for (int i = 1; i <= 20; ++i) {
        QString id = NextId(ids, i == 20);
        const QString title = NextQuoted(titles);
        const QString date = NextQuoted(dates);
        const QString sub = NextQuoted(subs);
        if (korrespondent) {
            // This layout shows the date first and links the article by appending the id to
            // articleAddress.
            view << QStringLiteral("(") + date + QStringLiteral(") ") + title + CrLf + service.articleAddress + id
                        + CrLf + sub + CrLf;
        } else {
            // Here the id is shown on its own line with its apostrophes stripped; the subtitle
            // leads and the date ends the entry.
            id = NewsText::ReplaceAll(id, QStringLiteral("'"), QString());
            view << QStringLiteral("(") + sub + QStringLiteral(") ") + title + CrLf + id + CrLf + date + CrLf;
        }
    }
    view << Attribution(service.name, service.homePage);
    return view;
}

QStringList BuildPodrobnosti(const QString &body, const TFeedService &service)
{
    QStringList view{service.name, service.homePage, QStringLiteral("(двадцать последних новостей)"), QString(),
                     body};
    view << Attribution(service.name, service.homePage);
    return view;
}

QStringList BuildPageBody(const QString &body)
{
    return {body};
}

namespace {

TFeedService ServiceFor(const char *key, const RateRules::TRuleContext &context)
{
    return ServiceOf(QLatin1String(key), context.site, context.settings);
}

QStringList OreandaRule(const QByteArray &body, const RateRules::TRuleContext &context)
{
    // The raw reply is kept beside the caches, in the program directory. Its
    // failure cannot stop the run from here; the cache write that follows goes
    // to the same folder and reports there.
    QString error;
    if (!WriteOreandaCopy(context.folder.isEmpty() ? QDir::currentPath() : context.folder, body, &error))
        qWarning("%s", qPrintable(error));
    return BuildOreanda(TextFile::Decode(body), ServiceFor("oreanda", context));
}

QStringList EzheRule(const QByteArray &body, const RateRules::TRuleContext &context)
{
    return BuildEzhePravda(TextFile::Decode(body), ServiceFor("ezhe", context));
}

QStringList KorrespondentRule(const QByteArray &body, const RateRules::TRuleContext &context)
{
    return BuildNewsColumn(TextFile::Decode(body), TArrayLayout::Korrespondent, ServiceFor("kornet", context));
}

QStringList UaSportRule(const QByteArray &body, const RateRules::TRuleContext &context)
{
    return BuildNewsColumn(TextFile::Decode(body), TArrayLayout::UaSport, ServiceFor("uasport", context));
}

QStringList PodrobnostiRule(const QByteArray &body, const RateRules::TRuleContext &context)
{
    return BuildPodrobnosti(DecodeKoi8(body), ServiceFor("podrobn", context));
}

QStringList PageBodyRule(const QByteArray &body, const RateRules::TRuleContext &)
{
    return BuildPageBody(TextFile::Decode(body));
}

TNewsSource Row(const char *button, const QString &caption, const QRect &place, TNewsSource::Area area,
                const char *key, const char *site, const char *path, const char *cacheFile,
                const QString &emptyCacheMessage, TNewsFormat format, const QString &name, bool captionIsSetting)
{
    TNewsSource s;
    s.button = QLatin1String(button);
    // Example: button "FlatSpeedButton43" gives handler "FlatSpeedButton43Click".
    s.handler = s.button + QStringLiteral("Click");
    s.caption = caption;
    s.place = place;
    s.captionIsSetting = captionIsSetting;
    s.defaultName = name;
    s.area = area;
    s.key = QLatin1String(key);
    s.defaultSite = QLatin1String(site);
    s.requestPath = QLatin1String(path);
    s.cacheFile = QLatin1String(cacheFile);
    s.emptyCacheMessage = emptyCacheMessage;
    // Each row has exactly one format: a name and the rule that builds its view.
    s.formats = {format};
    return s;
}

} // namespace

QList<TNewsSource> Rows()
{
    using Area = TNewsSource::Area;
    // Every row but "unl" uses this message for an empty cache.
    const QString news = RateEmptyCacheMessage;
    const QString draws =
        QStringLiteral("Сохраненного файла с результатами тиражей нет. Необходимо получить его из Интернета.");
    // In reading order, which is also the order of the Tab key.
    QList<TNewsSource> rows{
        Row("FlatSpeedButton43", QStringLiteral("РИА \"Ореанда\""), QRect(8, 96, 89, 17), Area::Text, "oreanda",
            "https://www.oreanda.ru/", "/newstopic/oreandaru.ini", "oreanda.nws", news,
            {QStringLiteral("ini"), &OreandaRule}, QStringLiteral("РИА \"Ореанда\""), false),
        Row("FlatSpeedButton25", QStringLiteral("Podrobnosti.ua"), QRect(104, 96, 89, 17), Area::Page, "podrobn",
            "https://podrobnosti.ua/", "/export/javascript/710/0/20/koi8/0/0/0/", "podrobn.nws", news,
            {QStringLiteral("page"), &PodrobnostiRule}, QStringLiteral("Podrobnosti.ua"), true),
        Row("FlatSpeedButton47", QStringLiteral("EZHEpravda"), QRect(8, 113, 89, 17), Area::Text, "ezhe",
            "https://www.ezhe.ru/", "/data/pravda/topost.txt", "ezhe.nws", news, {QStringLiteral("text"), &EzheRule},
            QStringLiteral("EZHEpravda"), false),
        Row("FlatSpeedButton26", QStringLiteral("uaSport.net"), QRect(104, 113, 89, 17), Area::Text, "uasport",
            "https://uasport.net/", "/newscolumn/newscolumn.js", "uasport.nws", news,
            {QStringLiteral("js"), &UaSportRule}, QStringLiteral("uaSport.net"), true),
        Row("FlatSpeedButton51", QStringLiteral("Korrespondent.net"), QRect(8, 136, 185, 17), Area::Text, "kornet",
            "https://korrespondent.net/", "/data/newscolumn.js", "kornet.nws", news,
            {QStringLiteral("js"), &KorrespondentRule}, QStringLiteral("Korrespondent.net"), true),
        Row("FlatSpeedButton52", QStringLiteral("УНЛ результаты тиражей"), QRect(8, 160, 185, 17), Area::Page, "unl",
            "https://unl.ua/", "/pages/express.shtml", "unl.nws", draws, {QStringLiteral("page"), &PageBodyRule},
            QStringLiteral("УНЛ"), false),
        Row("FlatSpeedButton53", QStringLiteral("RusDisney"), QRect(8, 184, 89, 17), Area::Page, "rusdisn",
            "https://www.rusdisney.ru/", "/news/newstv.php", "rusdisn.nws", news, {QStringLiteral("page"), &PageBodyRule},
            QStringLiteral("RusDisney"), true),
    };
    // Index 2 is the "ezhe" row in the list above; reordering the rows needs this index changed
    // with them. Of the Build functions only BuildEzhePravda shows the editor fields.
    rows[2].defaultEditor = QStringLiteral("редакция EZHEpravda");
    rows[2].defaultEditorContact = QStringLiteral("https://www.ezhe.ru/");
    return rows;
}

QString CaptionOf(const TNewsSource &source, const TSettingsStore &settings)
{
    // Only rows marked captionIsSetting read the settings, under the key plus "Caption", such as
    // "podrobnCaption"; a blank or whitespace value keeps the built-in caption.
    if (!source.captionIsSetting)
        return source.caption;
    const QString caption =
        settings.ReadText(NewsSettings::Section, source.key + QStringLiteral("Caption"), source.caption).trimmed();
    return caption.isEmpty() ? source.caption : caption;
}

TFeedService ServiceOf(const QString &key, const QString &site, const TSettingsStore *settings)
{
    // An unknown key falls back to a row with empty defaults, so the name and editor fields then
    // come from settings or stay empty.
    static const TNewsSource none;
    const TNewsSource *row = FindNewsSourceByKey(key);
    if (!row)
        row = &none;
    // A value from settings counts only when non-blank after trimming; with no settings store
    // every field takes its default.
    const auto read = [&](const char *name, const QString &def) {
        const QString value =
            settings ? settings->ReadText(NewsSettings::Section, key + QLatin1String(name), def).trimmed() : def;
        return value.isEmpty() ? def : value;
    };
    QString host = site;
    // Every trailing slash goes, so a site ending in two slashes still joins the article path with
    // exactly one.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);

    TFeedService s;
    s.name = read("Name", row->defaultName);
    // The home page always comes from the given site; only the other addresses can be overridden
    // in settings.
    s.homePage = site;
    s.pageAddress = read("Page", site);
    s.articleAddress = read("Article", host + QStringLiteral("/jsclick.php?arid="));
    s.editorName = read("Editor", row->defaultEditor);
    s.editorContact = read("EditorContact", row->defaultEditorContact);
    return s;
}

} // namespace FeedSources
