#include "skarvel/news/NewsText.h"

#include <algorithm>

namespace NewsText {

int SkipPast(QString &text, const QString &marker, Qt::CaseSensitivity cs)
{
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
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace NewsText
