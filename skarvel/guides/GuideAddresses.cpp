/*
 * Keeps the guide addresses in the Guides section of the settings store as numbered keys ("Url1",
 * "Zone1", … "Url2", …) under a Count. It also checks options entered by the user and derives the
 * refresh schedule and status line from the fields a refresh leaves behind. NextRefresh serves
 * both IsDue and StateText, so the time shown and the time obeyed agree. Times are stored as ISO
 * text in UTC; an invalid time is stored as an empty text.
 */
#include "skarvel/guides/GuideAddresses.h"

#include "common/Messages.h"
#include "common/TSettingsStore.h"
#include "skarvel/store/XmltvGuide.h"

#include <QLocale>
#include <QUrl>

namespace GuideAddresses {

namespace {

const QString Section = QStringLiteral("Guides");

QString key(const char *name, int i)
{
    // The suffix counts from 1: key("Url", 0) is "Url1".
    return QLatin1String(name) + QString::number(i + 1);
}

QString timeText(const QDateTime &t)
{
    return t.isValid() ? t.toUTC().toString(Qt::ISODate) : QString();
}

QDateTime timeOf(const QString &text)
{
    // timeText always writes UTC. Setting the spec afterwards makes a text without a zone be read
    // as UTC too, rather than as local time.
    QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    if (t.isValid())
        t.setTimeSpec(Qt::UTC);
    return t;
}

int boundedInteger(TSettingsStore &settings, const QString &name, int def, int low, int high)
{
    const int v = settings.ReadInteger(Section, name, def);
    // An out-of-range value falls back to the default instead of being clamped, so a stored
    // DayStart of 30 reads as 6.
    return v >= low && v <= high ? v : def;
}

} // namespace

QList<TGuideAddress> Load(TSettingsStore &settings)
{
    QList<TGuideAddress> out;
    // A stored Count above 1000 or below 0 reads as the default 0, and then no address is loaded.
    const int count = boundedInteger(settings, QStringLiteral("Count"), 0, 0, 1000);
    for (int i = 0; i < count; ++i) {
        TGuideAddress a;
        a.url = settings.ReadText(Section, key("Url", i)).trimmed();
        // Rows with an empty Url are skipped. The list position can then differ from the key
        // number, and the next Save renumbers the rows from 1.
        if (a.url.isEmpty())
            continue;
        a.zone = settings.ReadText(Section, key("Zone", i));
        a.dayStartHour = boundedInteger(settings, key("DayStart", i), 6, 0, 23);
        a.everyHours = boundedInteger(settings, key("Every", i), TGuideAddress::DefaultEveryHours, 1, 24 * 31);
        a.limitMegabytes = boundedInteger(settings, key("LimitMB", i), TGuideAddress::DefaultLimitMegabytes, 1, 65536);
        a.etag = settings.ReadText(Section, key("ETag", i)).toLatin1();
        a.lastModified = settings.ReadText(Section, key("LastModified", i)).toLatin1();
        a.lastGood = timeOf(settings.ReadText(Section, key("LastGood", i)));
        a.lastTry = timeOf(settings.ReadText(Section, key("LastTry", i)));
        a.failures = boundedInteger(settings, key("Failures", i), 0, 0, 1000000);
        a.error = settings.ReadText(Section, key("Error", i));
        a.unchanged = settings.ReadFlag(Section, key("Unchanged", i));
        a.weeks = boundedInteger(settings, key("Weeks", i), 0, 0, 1000000);
        a.channels = boundedInteger(settings, key("Channels", i), 0, 0, 1000000);
        out.append(a);
    }
    return out;
}

bool Save(TSettingsStore &settings, const QList<TGuideAddress> &addresses)
{
    // The old Count is read with the same bounds as Load. Every row it covered is rewritten, even
    // when the new list is shorter.
    const int before = boundedInteger(settings, QStringLiteral("Count"), 0, 0, 1000);
    // All writes go between BeginBatch and EndBatch. EndBatch's result tells the caller whether
    // the file was written.
    settings.BeginBatch();
    settings.WriteInteger(Section, QStringLiteral("Count"), int(addresses.size()));
    for (int i = 0; i < qMax(before, int(addresses.size())); ++i) {
        // Rows past the end are emptied rather than left to be read back one day.
        const TGuideAddress a = i < addresses.size() ? addresses.at(i) : TGuideAddress();
        settings.WriteText(Section, key("Url", i), a.url);
        settings.WriteText(Section, key("Zone", i), a.zone);
        settings.WriteInteger(Section, key("DayStart", i), a.dayStartHour);
        settings.WriteInteger(Section, key("Every", i), a.everyHours);
        settings.WriteInteger(Section, key("LimitMB", i), a.limitMegabytes);
        settings.WriteText(Section, key("ETag", i), QString::fromLatin1(a.etag));
        settings.WriteText(Section, key("LastModified", i), QString::fromLatin1(a.lastModified));
        settings.WriteText(Section, key("LastGood", i), timeText(a.lastGood));
        settings.WriteText(Section, key("LastTry", i), timeText(a.lastTry));
        settings.WriteInteger(Section, key("Failures", i), a.failures);
        settings.WriteText(Section, key("Error", i), a.error);
        settings.WriteFlag(Section, key("Unchanged", i), a.unchanged);
        settings.WriteInteger(Section, key("Weeks", i), a.weeks);
        settings.WriteInteger(Section, key("Channels", i), a.channels);
    }
    return settings.EndBatch();
}

QString CheckUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (text.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return Messages::Say("\"%1\" is not an http:// or https:// address",
                             "«%1» не является адресом http:// или https://")
            .arg(text.trimmed());
    return QString();
}

QString CheckOptions(const TGuideAddress &a)
{
    const QString bad = CheckUrl(a.url);
    if (!bad.isEmpty())
        return bad;
    // An empty zone means the system's zone. Any other text must be a zone TXmltvGuide::ZoneFrom
    // recognizes.
    if (!a.zone.isEmpty() && !TXmltvGuide::ZoneFrom(a.zone).isValid())
        return Messages::Say("Unknown time zone \"%1\"", "Неизвестный часовой пояс «%1»").arg(a.zone);
    // These bounds match those Load applies. Options that pass here therefore come back unchanged
    // after Save and Load.
    if (a.dayStartHour < 0 || a.dayStartHour > 23)
        return Messages::Say("The day start must be an hour from 0 to 23", "Начало суток должно быть часом от 0 до 23");
    if (a.everyHours < 1 || a.everyHours > 24 * 31)
        return Messages::Say("The interval must be from 1 to 744 hours", "Интервал должен быть от 1 до 744 часов");
    if (a.limitMegabytes < 1 || a.limitMegabytes > 65536)
        return Messages::Say("The size limit must be from 1 to 65536 MB", "Предел размера должен быть от 1 до 65536 МБ");
    return QString();
}

QDateTime NextRefresh(const TGuideAddress &a)
{
    // The result is the later of two times: lastGood plus the interval, and after failures lastTry
    // plus a wait. The wait is RetryMinutes for one or two failures and a whole interval from
    // three on. With everyHours 12, lastGood 00:00, one failure and lastTry 13:00, it is the later
    // of 12:00 and 13:15, which is 13:15. With no good refresh and no failures it stays invalid.
    QDateTime next;
    if (a.lastGood.isValid())
        next = a.lastGood.addSecs(qint64(a.everyHours) * 3600);
    if (a.failures > 0 && a.lastTry.isValid()) {
        const qint64 wait = a.failures >= TGuideAddress::FailuresBeforeBackOff ? qint64(a.everyHours) * 3600
                                                                                 : TGuideAddress::RetryMinutes * 60;
        const QDateTime retry = a.lastTry.addSecs(wait);
        if (!next.isValid() || retry > next)
            next = retry;
    }
    return next;
}

bool IsDue(const TGuideAddress &a, const QDateTime &now)
{
    const QDateTime next = NextRefresh(a);
    // An invalid next time, as for an address never refreshed, means due at once.
    return !next.isValid() || now >= next;
}

QString StateText(const TGuideAddress &a)
{
    // Times are written in the locale of the message language, in the system's local time.
    const QLocale locale = Messages::Russian() ? QLocale(QLocale::Russian) : QLocale(QLocale::English);
    auto when = [&locale](const QDateTime &t) { return locale.toString(t.toLocalTime(), QLocale::ShortFormat); };
    // A failure streak takes precedence, so the last good refresh is not mentioned while failures
    // is above zero.
    if (a.failures > 0) {
        QString text = Messages::Say("Failed %1: %2", "Ошибка %1: %2").arg(when(a.lastTry), a.error);
        if (a.failures >= TGuideAddress::FailuresBeforeBackOff)
            text += Messages::Say(" — failed %1 times in a row; next try %2",
                                  " — %1 неудачи подряд; следующая попытка %2")
                        .arg(a.failures)
                        .arg(when(NextRefresh(a)));
        return text;
    }
    if (!a.lastGood.isValid())
        return Messages::Say("Not refreshed yet", "Еще не обновлялся");
    const QString brought = Messages::Say("%1 weeks, %2 channels", "недель: %1, каналов: %2")
                                .arg(a.weeks)
                                .arg(a.channels);
    if (a.unchanged)
        return Messages::Say("Refreshed %1: unchanged (%2)", "Обновлен %1: без изменений (%2)")
            .arg(when(a.lastGood), brought);
    return Messages::Say("Refreshed %1: %2", "Обновлен %1: %2").arg(when(a.lastGood), brought);
}

} // namespace GuideAddresses
