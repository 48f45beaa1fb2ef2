#pragma once

#include <QString>

// The listings server's address as the settings hold it.
namespace ListingsAddress {

// Address of the listings directory when the settings hold none: the local demo server.
QString DefaultListingsUrl();
// The address with a final "/" added when it lacks one; empty with an error
// when it is not an http:// or https:// address with a host.
QString NormalizeBaseUrl(const QString &text, QString *error);

} // namespace ListingsAddress
