#include "common/ProductHome.h"

#include "common/TSettingsStore.h"

#include <QUrl>

namespace ProductHome {

QString Address(const TSettingsStore &store)
{
    const QString stored = store.ReadText(QStringLiteral("Main"), QStringLiteral("homepage")).trimmed();
    return stored.isEmpty() ? QString::fromLatin1(DefaultAddress) : stored;
}

QByteArray Identification(const QString &address)
{
    const QString host = QUrl(address).host();
    return "Skarvel (" + (host.isEmpty() ? QUrl(QString::fromLatin1(DefaultAddress)).host() : host).toUtf8() + ")";
}

} // namespace ProductHome
