#pragma once

#include <QSet>
#include <QString>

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
