#pragma once

#include <QByteArrayView>
#include <QString>

// Recognising and correcting the leading time of a listing line
// ("07:00 Новости", "7.30 Утро").
namespace TimeText {

// The first five characters when the first "." or ":" stands at position 3,
// else the first four when one stands at position 2, else empty.
QString ExtractLeadingTime(const QString &line);

// d[.:]dd or dd[.:]dd, digits 0-9 only, no range check.
bool IsTimeText(const QString &text);

// The line's leading time when it has one, else empty.
QString LeadingTimeOf(const QString &line);

// Minutes since midnight of the line's leading time, or -1 without one.
int LeadingMinutesOf(const QString &line);
// The same of a line's Windows-1251 bytes, for reading a listing without
// decoding the lines that are not shown.
int LeadingMinutesOf(QByteArrayView line);

// Minutes since midnight of a time text that passes IsTimeText.
int MinutesOf(const QString &timeText);

// "hh:nn" of minutes since midnight, wrapped into 0..1439.
QString FormatMinutes(int minutes);

// The corrected time "hh:nn", a blank, then the line unchanged; the line must
// have a leading time. The correction wraps around midnight both ways.
QString ShiftLeadingTime(const QString &line, int hours, int minutes);

// ShiftLeadingTime when the correction is not zero and the line has a leading
// time; otherwise the line itself.
QString ApplyShift(const QString &line, int hours, int minutes);

} // namespace TimeText
