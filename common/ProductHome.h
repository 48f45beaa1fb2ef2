#pragma once

#include <QByteArray>
#include <QString>

class TSettingsStore;

// The product's home: the address printed in the report header, the host
// the HTTP session names in its identification and the version, kept in one place.
namespace ProductHome {

// The home page setting, or its default when it is missing or empty.
QString Address(const TSettingsStore &store);

// "Skarvel (host)": how the program names itself to the servers it asks.
QByteArray Identification(const QString &address);

// The version both programs, the package, the about box and the title show;
// the build's project version is its one source.
QString Version();

} // namespace ProductHome
