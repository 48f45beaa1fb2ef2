#include "common/WeekNaming.h"

#include "common/Messages.h"

#include <QStringList>

namespace WeekNaming {

QString WeekDirectoryOf(const QString &label)
{
    if (label.isEmpty())
        return QString();
    QString s = label;
    if (s.size() >= 6)
        s.remove(5, 1);
    if (s.size() >= 3)
        s.remove(2, 1);
    return s + QLatin1Char('/');
}

QDate MondayOf(const QDate &date)
{
    return date.addDays(1 - date.dayOfWeek());
}

QString WeekDirectoryForDate(const QDate &date)
{
    return MondayOf(date).toString(QStringLiteral("ddMMyyyy"));
}

QString DayCode(int day)
{
    static const char *const codes[DayCount] = {"pn", "vt", "sr", "cht", "pt", "sb", "vs", "sledpn"};
    if (day < 0 || day >= DayCount)
        return QString();
    return QLatin1String(codes[day]);
}

QString SelectionFileName(int day)
{
    return QStringLiteral("sel") + DayCode(day);
}

bool IsSafeName(const QString &name, QString *why)
{
    auto fail = [why](const char *english, const char *russian) {
        if (why)
            *why = Messages::Say(english, russian);
        return false;
    };
    if (name.isEmpty())
        return fail("empty name", "пустое имя");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return fail("\".\" or \"..\"", "\".\" или \"..\"");
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return fail("path separator", "разделитель пути");
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return fail("control character", "управляющий символ");
    }
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return fail("drive letter", "буква диска");
    // Qt opens every path that begins with ":" from its built-in resources, so
    // such a folder could be made on disk but never read, extended or deleted.
    if (name.startsWith(QLatin1Char(':')))
        return fail("begins with \":\"", "начинается с \":\"");
    // A listing stored under the name of the week's own index or selection
    // files would replace them.
    for (int day = 0; day < DayCount; ++day)
        if (name.compare(SelectionFileName(day), Qt::CaseInsensitive) == 0)
            return fail("name of a selection file", "имя файла отобранных передач");
    if (name.compare(QLatin1String("aplp.dat"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("aplp.tmp"), Qt::CaseInsensitive) == 0)
        return fail("name of the channel index", "имя списка каналов");
    if (name.compare(QLatin1String("favmarks.dat"), Qt::CaseInsensitive) == 0)
        return fail("name of the favourites' record", "имя записи избранного");
    // Nor may it take the name of a file of the program directory: the week
    // list, the corrections, the work files, the caches, the settings or the
    // programs themselves.
    static const char *const programFiles[] = {
        "dats.dat", "times.dat", "favourites.dat", "times.tmp", "files.dat", "ttt.txt", "error.dat", "ag_news.dat", "links",
        "oreanda.tmp", "skarvel", "dromlet", "skarvel.exe", "dromlet.exe", "dromlet_sound.so", "begin.wav",
        "skarvel.chm", "skarvel.hlp", "txt2jtv.dll", "txt2jtv.ini", "skarvel.conf", "skarvel.desktop",
        "dromlet.desktop", "skarvel.portable", "skarvel_web.so"};
    for (const char *file : programFiles)
        if (name.compare(QLatin1String(file), Qt::CaseInsensitive) == 0)
            return fail("name of a file of the program", "имя файла программы");
    if (name.endsWith(QLatin1String(".nws"), Qt::CaseInsensitive))
        return fail("name of a news cache", "имя кэша новостей");
    return true;
}

bool IsSafeWeekLabel(const QString &label, QString *why)
{
    if (label.isEmpty())
        return true;
    QString dir = WeekDirectoryOf(label);
    dir.chop(1);
    return IsSafeName(dir, why);
}

} // namespace WeekNaming
