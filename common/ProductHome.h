#pragma once

#include <QByteArray>
#include <QString>

class TSettingsStore;

// The product's home: the address printed in the report header and the host
// the HTTP session names in its identification, kept in one place.
namespace ProductHome {

// The home page setting, or its default when it is missing or empty.
QString Address(const TSettingsStore &store);

// "Skarvel (host)": how the program names itself to the servers it asks.
QByteArray Identification(const QString &address);

} // namespace ProductHome
