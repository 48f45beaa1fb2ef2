// Writes a demo week store for the current calendar week into a program
// directory: "dats.dat", "ag_news.dat", the week directory with "aplp.dat",
// one listing per channel, a few selections, and "times.dat". A file that
// exists already is left as it is, so what a user did in the demo stays.
// With --record-week it also records the last week of "dats.dat" as the last
// week received in the settings, so a check finds the store and the settings
// in agreement; run it so with XDG_CONFIG_HOME pointing at the demo's own
// settings folder.
// With --xmltv it writes this week and the next as an XMLTV file, which
// skarvel-publish turns into a listings server directory for the demo; DIR
// may then be left out, and no store is written.
// Usage: skarvel-demo-store [DIR [--record-week]] [--date yyyy-MM-dd] [--xmltv FILE]
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "common/WeekNaming.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamWriter>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QStringList>
#include <cstdio>

namespace {

// One demo channel: its display name, its listing file name in the week folder (the part before
// the dot also serves as the XMLTV id), and a kind that picks the title pool.
struct Channel
{
    const char *name;
    const char *file;
    const char *kind; // news, sport, kids, film, music, science
};

// Array positions matter. Each index seeds its own listing, index 1 gets dotted times, even
// indices get a week line, and main takes selections from indices 6 and 7.
const Channel channels[] = {
    {"Первый городской", "pervy_gorodskoy.txt", "news"},
    {"Северный экран", "severny_ekran.txt", "film"},
    {"Спорт Арена", "sport_arena.txt", "sport"},
    {"Детский остров", "detsky_ostrov.txt", "kids"},
    {"Наука и жизнь ТВ", "nauka_tv.txt", "science"},
    {"Музыкальная волна", "muz_volna.txt", "music"},
    {"Новости 24", "novosti24.txt", "news"},
    {"Кино Классика", "kino_klassika.txt", "film"},
    {"Путешествия", "puteshestviya.txt", "science"},
    {"Региональный канал", "region.txt", "news"},
    {"Домашний уют", "domashny_uyut.txt", "kids"},
    {"Ретро ТВ", "retro_tv.txt", "music"},
};

// Returns the title pool for a kind; any kind not matched above, science included, gets the last
// list.
QStringList titlesFor(const char *kind)
{
    const QString k = QLatin1String(kind);
    if (k == QLatin1String("news"))
        return {"Новости", "Утро с нами", "Время события", "Погода", "Итоги дня", "Мир за неделю",
                "Экономика сегодня", "Ток-шоу \"Открытый разговор\"", "Документальный цикл \"Города\""};
    if (k == QLatin1String("sport"))
        return {"Футбол. Обзор тура", "Хоккей. Прямая трансляция", "Биатлон. Эстафета", "Спортивные новости",
                "Теннис. Турнир недели", "Лёгкая атлетика", "Профессиональный бокс"};
    if (k == QLatin1String("kids"))
        return {"Мультфильмы", "Спокойной ночи, малыши!", "Весёлые уроки", "Сказка за сказкой",
                "Мастерская умельцев", "Кулинарная школа", "Дачный сезон"};
    if (k == QLatin1String("film"))
        return {"Х/ф \"Зимний перевал\"", "Х/ф \"Последний трамвай\"", "Т/с \"Дом у реки\"",
                "Х/ф \"Северное сияние\"", "Т/с \"Следователь Орлов\"", "Х/ф \"Тихая гавань\"",
                "Киноафиша недели"};
    if (k == QLatin1String("music"))
        return {"Хит-парад", "Концерт симфонического оркестра", "Песни нашего двора", "Джаз на ночь",
                "Звёзды эстрады", "Утренняя зарядка под музыку"};
    return {"Тайны океана", "Космос рядом", "Как это устроено", "Великие изобретения",
            "Дикая природа Сибири", "Города мира", "Вокруг света"};
}

// Description lines follow a timed line at random; none starts with a digit, so the parsing below
// reads them as untimed.
const char *descriptions[] = {
    "Ведущие рассказывают о главном за день.",
    "Повтор от воскресенья.",
    "В ролях: А. Ветров, М. Соколова.",
    "Прямой эфир.",
    "Премьера сезона.",
};

// minutes may run past midnight and wrap to the next day's hour: 1530 gives 01:30, or 1.30 when
// dotted. Dotted hours have no leading zero, so 450 gives 7.30.
QString timeText(int minutes, bool dotted)
{
    const int h = (minutes / 60) % 24, m = minutes % 60;
    if (dotted)
        return QStringLiteral("%1.%2").arg(h).arg(m, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
}

QStringList listingFor(int index, const QDate &monday)
{
    const Channel &c = channels[index];
    // A fixed seed per channel makes the listing identical on every call and every run. That is
    // what lets the XMLTV output and the selections in main match the written files.
    QRandomGenerator rng(quint32(1000 + index));
    const QStringList titles = titlesFor(c.kind);
    QStringList lines;
    // Header lines come before the first day separator; even-indexed channels also get a week line
    // with Monday's date.
    lines << QStringLiteral("Программа передач: %1").arg(QString::fromUtf8(c.name));
    if (index % 2 == 0)
        lines << QStringLiteral("Неделя с %1").arg(monday.toString(QStringLiteral("dd.MM.yyyy")));
    // One channel writes times as 7.30, the others as 07:30.
    const bool dotted = index == 1;
    for (int day = 0; day < 7; ++day) {
        // Days are separated by an empty line and a single space in turn, so every reader here
        // treats both as separators.
        lines << (day % 2 == 0 ? QString() : QStringLiteral(" "));
        // A day starts at 06:00, 06:15, 06:30 or 06:45, and its loop ends at 01:00, 01:30 or 02:00
        // the next night. For example, a start draw of 2 gives 390 minutes.
        int t = 6 * 60 + int(rng.bounded(4)) * 15;
        const int end = 24 * 60 + 60 + int(rng.bounded(3)) * 30; // past midnight
        while (t < end) {
            const QString title = titles.at(int(rng.bounded(int(titles.size()))));
            lines << timeText(t, dotted) + QLatin1Char(' ') + title;
            // About one timed line in four is followed by a description.
            if (rng.bounded(4) == 0)
                lines << QString::fromUtf8(descriptions[rng.bounded(int(std::size(descriptions)))]);
            // Consecutive programmes are 20 to 90 minutes apart, in 10-minute steps.
            t += 20 + int(rng.bounded(8)) * 10;
        }
    }
    return lines;
}

QString xmltvTime(const QDateTime &t)
{
    // The offset is in minutes and is written as ±hhmm after the local time: 180 gives +0300, and
    // -210 gives -0330.
    const int offset = t.offsetFromUtc() / 60;
    return t.toString(QStringLiteral("yyyyMMddhhmmss ")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1%2").arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0')).arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
}

// The same listings as XMLTV: a programme runs until the next one starts, and
// times before six in the morning belong to the next calendar day.
bool writeXmltv(const QString &path, const QDate &firstMonday, int weeks)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    QXmlStreamWriter xml(&f);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("tv"));
    xml.writeAttribute(QStringLiteral("generator-info-name"), QStringLiteral("skarvel-demo-store"));
    for (const Channel &c : channels) {
        xml.writeStartElement(QStringLiteral("channel"));
        // A channel id is its file name before the first dot, the same value used for the
        // programmes' channel attribute below.
        xml.writeAttribute(QStringLiteral("id"), QString::fromLatin1(c.file).section(QLatin1Char('.'), 0, 0));
        xml.writeTextElement(QStringLiteral("display-name"), QString::fromUtf8(c.name));
        xml.writeEndElement();
    }
    for (int i = 0; i < int(std::size(channels)); ++i) {
        const QString id = QString::fromLatin1(channels[i].file).section(QLatin1Char('.'), 0, 0);
        for (int w = 0; w < weeks; ++w) {
            const QDate monday = firstMonday.addDays(7 * w);
            struct Item { QDateTime start; QString title; QString desc; };
            QList<Item> items;
            int day = -1;
            // Reparses the text listing so the XMLTV carries the same programmes. day stays -1
            // through the header, and each separator line moves it on by one.
            for (const QString &line : listingFor(i, monday)) {
                if (line.isEmpty() || line == QLatin1String(" ")) {
                    ++day;
                    continue;
                }
                if (day < 0)
                    continue;
                // A line is timed when its first . or : is at position 1 or 2 and the line starts
                // with a digit, as in 7.30 or 07:30. Any other line after a programme becomes that
                // programme's description.
                const int sep = int(line.indexOf(QRegularExpression(QStringLiteral("[.:]"))));
                const bool timed = (sep == 1 || sep == 2) && line.at(0).isDigit();
                if (!timed) {
                    if (!items.isEmpty())
                        items.last().desc = line;
                    continue;
                }
                const int h = line.left(sep).toInt(), m = line.mid(sep + 1, 2).toInt();
                // Hours before six belong to the night after the listing day, so 01:30 on day 0 is
                // dated the Tuesday.
                const QDate date = monday.addDays(day + (h < 6 ? 1 : 0));
                // The title starts after the separator, two minute digits and a space, hence sep +
                // 4.
                items.append({QDateTime(date, QTime(h, m)), line.mid(sep + 4), QString()});
            }
            for (int k = 0; k < items.size(); ++k) {
                // A programme stops when the next one in the same week starts; the week's last
                // programme gets one hour.
                const QDateTime stop = k + 1 < items.size() ? items[k + 1].start : items[k].start.addSecs(3600);
                xml.writeStartElement(QStringLiteral("programme"));
                xml.writeAttribute(QStringLiteral("start"), xmltvTime(items[k].start));
                xml.writeAttribute(QStringLiteral("stop"), xmltvTime(stop));
                xml.writeAttribute(QStringLiteral("channel"), id);
                xml.writeTextElement(QStringLiteral("title"), items[k].title);
                if (!items[k].desc.isEmpty())
                    xml.writeTextElement(QStringLiteral("desc"), items[k].desc);
                xml.writeEndElement();
            }
        }
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // Returns false on a writer error or when the buffered bytes cannot be flushed to the file.
    return !xml.hasError() && f.flush();
}

bool write(const QString &path, const QStringList &lines)
{
    // An existing file is kept and counts as success without any comparison of its content, so a
    // rerun never overwrites what a user changed.
    if (QFileInfo::exists(path))
        return true;
    QString error;
    if (!TextFile::WriteLines(path, TextFile::EncodeLines(lines), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    const char *usage = "usage: skarvel-demo-store [DIR [--record-week]] [--date yyyy-MM-dd] [--xmltv FILE]\n";
    QDate today = QDate::currentDate();
    QString xmltvPath, storeDir;
    bool recordWeek = false;
    // Options may come in any order, and --date and --xmltv take the next argument. Only the first
    // bare argument is the folder. Anything else, an option whose value is missing included,
    // prints usage and exits with code 2.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--date") && i + 1 < args.size()) {
            today = QDate::fromString(args.at(++i), Qt::ISODate);
        } else if (a == QLatin1String("--xmltv") && i + 1 < args.size()) {
            xmltvPath = QFileInfo(args.at(++i)).absoluteFilePath();
        } else if (a == QLatin1String("--record-week")) {
            recordWeek = true;
        } else if (!a.startsWith(QLatin1String("--")) && storeDir.isEmpty()) {
            storeDir = a;
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (!today.isValid()) {
        std::fprintf(stderr, "invalid --date\n");
        return 2;
    }
    // A folder is required unless only XMLTV is wanted; --record-week always needs a folder.
    if (storeDir.isEmpty() && (xmltvPath.isEmpty() || recordWeek)) {
        std::fputs(usage, stderr);
        return 2;
    }
    const QDate monday = WeekNaming::MondayOf(today);
    // The XMLTV file covers the week that contains today and the week after.
    if (!xmltvPath.isEmpty() && !writeXmltv(xmltvPath, monday, 2))
        return 1;
    if (storeDir.isEmpty())
        return 0;

    QDir dir(storeDir);
    // The store folder becomes the working directory, so every relative path below lands in it.
    if (!dir.mkpath(QStringLiteral(".")) || !QDir::setCurrent(dir.absolutePath())) {
        std::fprintf(stderr, "cannot use directory %s\n", qPrintable(storeDir));
        return 1;
    }
    const QString label = monday.toString(QStringLiteral("dd.MM.yyyy"));
    const QString weekDir = WeekNaming::WeekDirectoryOf(label);
    QDir().mkpath(weekDir);

    QStringList index;
    for (int i = 0; i < int(std::size(channels)); ++i) {
        // Each aplp.dat line pairs a display name and a file name with a colon, one line per
        // channel.
        index << QString::fromUtf8(channels[i].name) + QLatin1Char(':') + QLatin1String(channels[i].file);
        if (!write(weekDir + QLatin1String(channels[i].file), listingFor(i, monday)))
            return 1;
    }
    if (!write(weekDir + QStringLiteral("aplp.dat"), index))
        return 1;

    // Two selections for today so the start-up view and the alarm have something to show.
    const int todayIndex = today.dayOfWeek() - 1;
    // For today, picks the first programme at or after 19:00 on channel 6 and at or after 21:00 on
    // channel 7; dayOfWeek 1 to 7 gives todayIndex 0 to 6.
    QStringList picks;
    for (const auto &[channel, from] : {std::pair{6, 19 * 60}, std::pair{7, 21 * 60}}) {
        const QStringList lines = listingFor(channel, monday);
        int separators = 0;
        for (const QString &line : lines) {
            if (line.isEmpty() || line == QLatin1String(" "))
                ++separators;
            const int colon = int(line.indexOf(QLatin1Char(':')));
            // Today's block begins at separator todayIndex + 1; Wednesday, index 2, follows the
            // third. Only colon times with two hour digits qualify, and a channel with no match
            // adds no line.
            if (separators == todayIndex + 1 && colon == 2 && line.left(2).toInt() * 60 + line.mid(3, 2).toInt() >= from) {
                // A selection line is the listing line, then " - ", then the channel's name.
                picks << line + QStringLiteral(" - ") + QString::fromUtf8(channels[channel].name);
                break;
            }
        }
    }
    // The selection file is written even when it is empty.
    if (!write(weekDir + WeekNaming::SelectionFileName(todayIndex), picks))
        return 1;

    // dats.dat lists only this week, and times.dat gets one line for the sports channel.
    if (!write(QStringLiteral("dats.dat"), {label}) || !write(QStringLiteral("ag_news.dat"), {}) ||
        !write(QStringLiteral("times.dat"), {QStringLiteral("Спорт Арена|-1|0")}))
        return 1;
    if (recordWeek) {
        QList<QByteArray> weeks;
        QString error;
        // Reads dats.dat back instead of using label, so an already existing dats.dat decides
        // which week is recorded.
        if (!TextFile::ReadLines(QStringLiteral("dats.dat"), &weeks, &error) || weeks.isEmpty()) {
            std::fprintf(stderr, "%s\n", error.isEmpty() ? "dats.dat lists no week" : qPrintable(error));
            return 1;
        }
        TSettingsStore settings;
        // Besides the week, the flag named new is cleared; if either write fails, the store's last
        // error is printed and the program exits with 1.
        if (!settings.WriteText(QStringLiteral("Main"), QStringLiteral("lastdate"), TextFile::Decode(weeks.last())) ||
            !settings.WriteFlag(QStringLiteral("Main"), QStringLiteral("new"), false)) {
            std::fprintf(stderr, "%s\n", qPrintable(settings.LastError()));
            return 1;
        }
    }
    std::printf("demo week %s: %d channels in %s\n", qPrintable(label), int(std::size(channels)),
                qPrintable(dir.absoluteFilePath(weekDir)));
    return 0;
}
