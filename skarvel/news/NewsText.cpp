/*
 * Cutting helpers for the news rules: free functions that slice a decoded body by markers, and
 * TBodyRest, which applies the same cuts to one body it consumes from the front while caching
 * markers found missing. BoundForReading caps finished lines, each line and their running total,
 * before they reach the text area or the cache.
 */
#include "skarvel/news/NewsText.h"

#include "common/Messages.h"

#include <algorithm>

namespace NewsText {

QString LineCutNote(qsizetype leftOut)
{
    return Messages::Say("[... %1 more characters of the line above were left out]",
                         "[... еще %1 знаков строки выше не показаны]")
        .arg(leftOut);
}

QString TextCutNote()
{
    return Messages::Say("[... the rest of the text was left out: it is longer than a reader can use]",
                         "[... остаток текста не показан: он длиннее, чем можно прочитать]");
}

QStringList BoundForReading(const QStringList &lines)
{
    // Room for the closing note within the total; a note shorter than this,
    // met again on a second pass, is kept or replaced by itself.
    constexpr qsizetype noteRoom = 500;
    QStringList out;
    qsizetype total = 0;
    for (const QString &line : lines) {
        // Example: a 12000-character line keeps 10000; if character 10000 is a high surrogate,
        // keep drops to 9999 and the note reports 2001 characters left out.
        qsizetype keep = qMin(line.size(), MaxShownLineChars);
        // A cut never splits a character that takes two code units.
        if (keep < line.size() && keep > 0 && line.at(keep - 1).isHighSurrogate())
            --keep;
        const QString note = keep < line.size() ? LineCutNote(line.size() - keep) : QString();
        // Each line also costs its line end.
        const qsizetype cost = keep + 1 + (note.isEmpty() ? 0 : note.size() + 1);
        // The closing note is never added to total; noteRoom is the space held back for it, so
        // appending it stays within MaxShownChars.
        if (total + cost > MaxShownChars - noteRoom) {
            out += TextCutNote();
            return out;
        }
        total += cost;
        if (note.isEmpty()) {
            out += line;
        } else {
            out += line.left(keep);
            out += note;
        }
    }
    return out;
}

int SkipPast(QString &text, const QString &marker, Qt::CaseSensitivity cs)
{
    // An absent marker gives indexOf -1, so p is 0. Example: "ab<td>x" with "<td>" gives p = 3 and
    // removes 3 + 4 - 1 = 6 characters, leaving "x".
    const int p = marker.isEmpty() ? 0 : int(text.indexOf(marker, 0, cs)) + 1;
    text.remove(0, std::max(0, p + int(marker.size()) - 1));
    return p;
}

QString TextBefore(const QString &text, const QString &stop, Qt::CaseSensitivity cs)
{
    const qsizetype at = stop.isEmpty() ? -1 : text.indexOf(stop, 0, cs);
    return at < 0 ? QString() : text.left(at);
}

QString ReplaceAll(const QString &text, const QString &search, const QString &replacement)
{
    if (search.isEmpty())
        return text;
    QString result = text;
    // QString::replace continues after each inserted replacement.
    return result.replace(search, replacement, Qt::CaseSensitive);
}

QString Trim(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only codes 0 to 32 count, so a no-break space (160) is kept, unlike with QString::trimmed.
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

bool TBodyRest::Missing(const QString &marker, Qt::CaseSensitivity cs)
{
    // Separate sets, since a marker absent exactly may still occur caselessly. Only absences are
    // cached; a found marker is searched for again on the next call.
    QSet<QString> &missing = cs == Qt::CaseSensitive ? missing_ : missingCaseless_;
    if (missing.contains(marker))
        return true;
    if (text_.contains(marker, cs))
        return false;
    missing.insert(marker);
    return true;
}

bool TBodyRest::Contains(const QString &marker, Qt::CaseSensitivity cs)
{
    return !Missing(marker, cs);
}

QString TBodyRest::Before(const QString &stop, Qt::CaseSensitivity cs)
{
    return Missing(stop, cs) ? QString() : TextBefore(text_, stop, cs);
}

int TBodyRest::SkipPast(const QString &marker, Qt::CaseSensitivity cs)
{
    if (!Missing(marker, cs))
        return NewsText::SkipPast(text_, marker, cs);
    // A missing marker still costs the rest its first (length - 1) characters.
    text_.remove(0, std::max(qsizetype(0), marker.size() - 1));
    return 0;
}

QString TBodyRest::TakeUntil(QChar stop)
{
    const qsizetype at = text_.indexOf(stop);
    QString taken = at < 0 ? text_ : text_.left(at);
    // at + 1 also drops the stop character; without a match the rest becomes empty.
    text_.remove(0, at < 0 ? text_.size() : at + 1);
    return taken;
}

} // namespace NewsText
