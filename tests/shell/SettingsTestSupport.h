#pragma once

#include "common/TSettingsStore.h"
#include "tests/support/TestSupport.h"

#include <QFile>

// Helpers shared by the window tests of the settings.
namespace SettingsTest {

// Both first-run markers present: the window starts as on any later day.
inline void PrepareNormalRun(const TTempProgramDir &dir)
{
    dir.Write(QStringLiteral("dats.dat"), QByteArray());
    dir.Write(QStringLiteral("ag_news.dat"), QByteArray());
}

inline void Write(const QString &section, const QString &name, const QString &text)
{
    TSettingsStore().WriteText(section, name, text);
}

inline QString Read(const QString &section, const QString &name)
{
    return TSettingsStore().ReadText(section, name, QStringLiteral("<missing>"));
}

inline QByteArray FileText()
{
    QFile f(TSettingsStore().FileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace SettingsTest
