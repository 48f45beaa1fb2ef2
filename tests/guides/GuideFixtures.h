#pragma once

#include <QByteArray>
#include <QString>

// Small XMLTV guides for the guide address tests, and their gzip forms.
namespace GuideFixtures {

// Two channels over the week of 14.12.2026, times in +03:00; title names the
// evening programme so a changed guide differs.
QByteArray Guide(const QString &title = QStringLiteral("Вечер"));
QByteArray Gzip(const QByteArray &bytes);
void WriteFile(const QString &path, const QByteArray &bytes);

} // namespace GuideFixtures
