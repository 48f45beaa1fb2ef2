#pragma once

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

} // namespace NewsText
