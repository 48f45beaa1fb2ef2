#include "skarvel/store/TimeText.h"

namespace TimeText {

namespace {
// Only a first "." or ":" at position 1 or 2 matters, so the search stops
// there instead of running through the whole line.
qsizetype firstWithinThree(QStringView line, QChar c)
{
    for (qsizetype i = 0; i < qMin<qsizetype>(3, line.size()); ++i)
        if (line[i] == c)
            return i;
    return -1;
}

QStringView leadingTimeView(QStringView line)
{
    const qsizetype p = firstWithinThree(line, QLatin1Char('.')) + 1;
    const qsizetype q = firstWithinThree(line, QLatin1Char(':')) + 1;
    if (p == 3 || q == 3)
        return line.left(5);
    if (p == 2 || q == 2)
        return line.left(4);
    return QStringView();
}
} // namespace

QString ExtractLeadingTime(const QString &line)
{
    return leadingTimeView(line).toString();
}

static bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

static bool isSep(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(':');
}

static bool isTimeText(QStringView t)
{
    if (t.size() == 4)
        return isDigit(t[0]) && isSep(t[1]) && isDigit(t[2]) && isDigit(t[3]);
    if (t.size() == 5)
        return isDigit(t[0]) && isDigit(t[1]) && isSep(t[2]) && isDigit(t[3]) && isDigit(t[4]);
    return false;
}

bool IsTimeText(const QString &t)
{
    return isTimeText(t);
}

QString LeadingTimeOf(const QString &line)
{
    const QString t = ExtractLeadingTime(line);
    return IsTimeText(t) ? t : QString();
}

static int minutesOf(QStringView t)
{
    const qsizetype sep = t.size() == 4 ? 1 : 2;
    int hours = 0;
    for (qsizetype i = 0; i < sep; ++i)
        hours = hours * 10 + (t[i].unicode() - '0');
    const int minutes = (t[sep + 1].unicode() - '0') * 10 + (t[sep + 2].unicode() - '0');
    return hours * 60 + minutes;
}

int MinutesOf(const QString &t)
{
    return minutesOf(t);
}

int LeadingMinutesOf(const QString &line)
{
    const QStringView t = leadingTimeView(line);
    return isTimeText(t) ? minutesOf(t) : -1;
}

int LeadingMinutesOf(QByteArrayView line)
{
    // Only the first five characters count, and digits, "." and ":" are the
    // same bytes in Windows-1251 as in Latin-1.
    char16_t head[5];
    const qsizetype n = qMin<qsizetype>(5, line.size());
    for (qsizetype i = 0; i < n; ++i)
        head[i] = uchar(line[i]);
    const QStringView t = leadingTimeView(QStringView(head, n));
    return isTimeText(t) ? minutesOf(t) : -1;
}

// Written digit by digit: this runs for every listing line shown, and a
// formatted QString::arg was most of the time of opening a channel.
static void appendMinutes(QString *out, int minutes)
{
    int m = minutes % 1440;
    if (m < 0)
        m += 1440;
    const char text[5] = {char('0' + m / 600), char('0' + m / 60 % 10), ':', char('0' + m % 60 / 10),
                          char('0' + m % 10)};
    out->append(QLatin1String(text, 5));
}

QString FormatMinutes(int minutes)
{
    QString text;
    appendMinutes(&text, minutes);
    return text;
}

QString ShiftLeadingTime(const QString &line, int hours, int minutes)
{
    // 64-bit: a hand-edited correction may hold any whole number.
    const qint64 total = minutesOf(leadingTimeView(line)) + qint64(hours) * 60 + minutes;
    QString shifted;
    shifted.reserve(6 + line.size());
    appendMinutes(&shifted, int(total % 1440));
    shifted.append(QLatin1Char(' '));
    shifted.append(line);
    return shifted;
}

QString ApplyShift(const QString &line, int hours, int minutes)
{
    if ((hours != 0 || minutes != 0) && isTimeText(leadingTimeView(line)))
        return ShiftLeadingTime(line, hours, minutes);
    return line;
}

} // namespace TimeText
