/*
 * Supplies the listings server address. It gives the settings default and turns typed text into an
 * http or https base address that ends in "/".
 */
#include "skarvel/net/ListingsAddress.h"

#include "common/Messages.h"
#include "common/SettingsKeys.h"

#include <QUrl>

namespace ListingsAddress {

QString DefaultListingsUrl()
{
    return SettingsKeys::ListingsUrl.Default();
}

QString NormalizeBaseUrl(const QString &text, QString *error)
{
    QString t = text.trimmed();
    // The trimmed text is parsed strictly, but the error quotes the text as typed. A path "/tv"
    // comes back as "/tv/"; an ftp scheme or an address without a host is refused and yields an
    // empty string.
    const QUrl url(t, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        *error = Messages::Say("The listings server address \"%1\" is not an http:// or https:// address",
                               "Адрес сервера телепрограмм \"%1\" не является адресом http:// или https://")
                     .arg(text);
        return QString();
    }
    if (!t.endsWith(QLatin1Char('/')))
        t += QLatin1Char('/');
    return t;
}

} // namespace ListingsAddress
