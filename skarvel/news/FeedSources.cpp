#include "skarvel/news/FeedSources.h"

#include "skarvel/news/NewsText.h"

#include <QSaveFile>
#include <QSet>

namespace FeedSources {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The rest of a body as the rules cut it. It only ever loses its front, so a
// marker that is missing once stays missing; remembering that keeps a body of
// many broken records linear instead of rescanning it to its end for each one.
class TBodyRest
{
public:
    explicit TBodyRest(QString text) : text_(std::move(text)) {}

    bool Contains(const QString &marker) { return !Missing(marker); }

    QString Before(const QString &marker)
    {
        return Missing(marker) ? QString() : NewsText::TextBefore(text_, marker);
    }

    void SkipPast(const QString &marker)
    {
        if (Missing(marker))
            // A missing marker still costs the rest its first (length - 1) characters.
            text_.remove(0, marker.size() - 1);
        else
            NewsText::SkipPast(text_, marker);
    }

    // Everything before the first occurrence of the character, or all of it;
    // the rest then continues after it, or is empty.
    QString TakeUntil(QChar stop)
    {
        const qsizetype at = text_.indexOf(stop);
        QString taken = at < 0 ? text_ : text_.left(at);
        text_.remove(0, at < 0 ? text_.size() : at + 1);
        return taken;
    }

private:
    bool Missing(const QString &marker)
    {
        if (missing_.contains(marker))
            return true;
        if (text_.contains(marker))
            return false;
        missing_.insert(marker);
        return true;
    }

    QString text_;
    QSet<QString> missing_;
};

// One value of a quoted array text: after the next apostrophe, up to the one
// after it, trimmed; the text continues after that closing apostrophe.
QString NextQuoted(QString &array)
{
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

QStringList Attribution(const QString &name, const QString &homePage)
{
    return {QStringLiteral("При использовании информации, обязательна ссылка на"),
            name + QStringLiteral(" ( ") + homePage + QStringLiteral(" )")};
}

QStringList BuildOreanda(const QString &body, const TFeedService &service)
{
    QStringList view{QStringLiteral("РИА \"Ореанда\" - десять последних новостей"), service.homePage, QString()};
    TBodyRest rest(NewsText::ReplaceAll(body, QStringLiteral("<p>"), CrLf));
    const QString head = QStringLiteral("head=");
    const QString bodyKey = QStringLiteral("body=");
    const QString date = QStringLiteral("date=");
    const QString url = QStringLiteral("url=");
    const QString topicKey = QStringLiteral("topic=");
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
    QSaveFile file(folder + QLatin1Char('/') + QLatin1String(OreandaCopyName));
    if (file.open(QIODevice::WriteOnly) && file.write(body) == body.size() && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
    return false;
}

QStringList BuildEzhePravda(const QString &body, const TFeedService &service)
{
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
    QString ids = ReadArray(rest, QStringLiteral("var __kp_ids = new Array ("));
    QString titles = ReadArray(rest, QStringLiteral("var __kp_titles = new Array ("));
    QString dates = ReadArray(rest, QStringLiteral("var __kp_dates = new Array ("));
    QString subs = ReadArray(rest, QStringLiteral("var __kp_subs = new Array ("));
    if (korrespondent)
        subs = UnlinkSubtitles(subs);

    for (int i = 1; i <= 20; ++i) {
        QString id = NextId(ids, i == 20);
        const QString title = NextQuoted(titles);
        const QString date = NextQuoted(dates);
        const QString sub = NextQuoted(subs);
        if (korrespondent) {
            view << QStringLiteral("(") + date + QStringLiteral(") ") + title + CrLf + service.articleAddress + id
                        + CrLf + sub + CrLf;
        } else {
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

} // namespace FeedSources
