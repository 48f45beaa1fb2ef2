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
