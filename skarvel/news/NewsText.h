#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Text cutting used by the news build rules. A reply body is Windows-1251
// decoded one byte to one character, so positions match the bytes. Caseless
// comparisons follow the code page's lowering, Cyrillic included, and always
// cut from the unconverted text.
namespace NewsText {

// Drops everything up to and including the first occurrence of the marker and
// returns its 1-based position. Not found: returns 0 and the text still loses
// its first (length of marker - 1) characters, as the rules expect.
int SkipPast(QString &text, const QString &marker, Qt::CaseSensitivity cs = Qt::CaseSensitive);

// The part of the text before the first occurrence of the stop text; empty
// when it does not occur. The text itself is not changed.
QString TextBefore(const QString &text, const QString &stop = QStringLiteral("<"),
                   Qt::CaseSensitivity cs = Qt::CaseSensitive);

// Replaces every exact occurrence left to right; inserted text is never scanned again.
QString ReplaceAll(const QString &text, const QString &search, const QString &replacement);

// Removes blanks and control characters (codes 0 to 32) at both ends.
QString Trim(const QString &text);

// What a source shows at most. A line longer than a reader can use is cut,
// and a note line after it says how much was left out; a text longer in all
// ends with a note that the rest was left out. Laying out one very long line
// blocks the window for minutes (the cost grows with the square of its
// length), so a reply or a cache file never reaches the text area whole. The
// text so bounded is also what the cache keeps: well below its file bound,
// whatever the characters, and bounding it again changes nothing.
inline constexpr qsizetype MaxShownLineChars = 10000;
inline constexpr qsizetype MaxShownChars = 1000000;
QStringList BoundForReading(const QStringList &lines);
// The notes, in the interface language.
QString LineCutNote(qsizetype leftOut);
QString TextCutNote();

// The rest of a body as a rule cuts it, with the functions above. It only ever
// loses its front, so a marker that is missing once stays missing; remembering
// that keeps a body of many broken records linear instead of rescanning it to
// its end for each one.
class TBodyRest
{
public:
    explicit TBodyRest(QString text) : text_(std::move(text)) {}

    bool Contains(const QString &marker, Qt::CaseSensitivity cs = Qt::CaseSensitive);
    // TextBefore on the rest.
    QString Before(const QString &stop = QStringLiteral("<"), Qt::CaseSensitivity cs = Qt::CaseSensitive);
    // SkipPast on the rest.
    int SkipPast(const QString &marker, Qt::CaseSensitivity cs = Qt::CaseSensitive);
    // Everything before the first occurrence of the character, or all of it;
    // the rest then continues after it, or is empty.
    QString TakeUntil(QChar stop);

private:
    bool Missing(const QString &marker, Qt::CaseSensitivity cs);

    QString text_;
    QSet<QString> missing_;
    QSet<QString> missingCaseless_;
};

} // namespace NewsText
