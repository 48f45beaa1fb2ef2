/*
 * Derives the product's home address from the settings, falling back to the table's default, and
 * the self-identification the HTTP session sends.
 */
#include "common/ProductHome.h"

#include "common/SettingsKeys.h"
#include "common/TSettingsStore.h"

#include <QUrl>

namespace ProductHome {

QString Address(const TSettingsStore &store)
{
    const QString stored = store.ReadText(SettingsKeys::HomePage).trimmed();
    return stored.isEmpty() ? SettingsKeys::HomePage.Default() : stored;
}

QByteArray Identification(const QString &address)
{
    const QString host = QUrl(address).host();
    // An address with no host, such as an empty or relative one, names the default home page's
    // host instead.
    return "Skarvel (" + (host.isEmpty() ? QUrl(SettingsKeys::HomePage.Default()).host() : host).toUtf8() + ")";
}

QString Version()
{
    return QStringLiteral(SKARVEL_VERSION);
}

} // namespace ProductHome
