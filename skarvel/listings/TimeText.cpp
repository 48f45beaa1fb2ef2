/*
 * Finds a clock time such as "9.30" or "12:30" at the start of a listing line, turns it into
 * minutes and can put a corrected time in front of the line. ApplyShift is the entry point: it
 * checks the leading text with IsTimeText first, because ShiftLeadingTime passes that text to
 * MinutesOf, which needs a well-formed time.
 */
#include "skarvel/listings/TimeText.h"

namespace TimeText {

QString ExtractLeadingTime(const QString &line)
{
    // indexOf gives -1 when the character is absent, so p or q is then 0. Only a separator at
    // index 1 or 2 counts. With "12:30 News" the ':' is at 2, so q is 3 and five characters are
    // taken. With "9.30 News" p is 2 and four are taken.
    const qsizetype p = line.indexOf(QLatin1Char('.')) + 1;
    const qsizetype q = line.indexOf(QLatin1Char(':')) + 1;
    if (p == 3 || q == 3)
        return line.left(5);
    if (p == 2 || q == 2)
        return line.left(4);
    return QString();
}

static bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

static bool isSep(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(':');
}

bool IsTimeText(const QString &t)
{
    // Only the shape is checked: one or two digits, a '.' or ':', then two digits.
    if (t.size() == 4)
        return isDigit(t[0]) && isSep(t[1]) && isDigit(t[2]) && isDigit(t[3]);
    if (t.size() == 5)
        return isDigit(t[0]) && isDigit(t[1]) && isSep(t[2]) && isDigit(t[3]) && isDigit(t[4]);
    return false;
}

QString LeadingTimeOf(const QString &line)
{
    const QString t = ExtractLeadingTime(line);
    return IsTimeText(t) ? t : QString();
}

int MinutesOf(const QString &t)
{
    // Expects text that IsTimeText accepts. For "9.30", sep is 1, hours is 9 and minutes is 30,
    // giving 570.
    const qsizetype sep = t.size() == 4 ? 1 : 2;
    int hours = 0;
    for (qsizetype i = 0; i < sep; ++i)
        hours = hours * 10 + (t[i].unicode() - '0');
    const int minutes = (t[sep + 1].unicode() - '0') * 10 + (t[sep + 2].unicode() - '0');
    return hours * 60 + minutes;
}

QString FormatMinutes(int minutes)
{
    // Wraps into one day, also for negative input: -30 gives 1410, shown as "23:30", and 1500
    // gives "01:00".
    int m = minutes % 1440;
    if (m < 0)
        m += 1440;
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

QString ShiftLeadingTime(const QString &line, int hours, int minutes)
{
    // 64-bit: a hand-edited correction may hold any whole number.
    const qint64 total = MinutesOf(ExtractLeadingTime(line)) + qint64(hours) * 60 + minutes;
    // The shifted time goes in front of the whole unchanged line, so "23.50 Film" shifted by +20
    // minutes becomes "00:10 23.50 Film".
    return FormatMinutes(int(total % 1440)) + QLatin1Char(' ') + line;
}

QString ApplyShift(const QString &line, int hours, int minutes)
{
    if ((hours != 0 || minutes != 0) && IsTimeText(ExtractLeadingTime(line)))
        return ShiftLeadingTime(line, hours, minutes);
    return line;
}

} // namespace TimeText
