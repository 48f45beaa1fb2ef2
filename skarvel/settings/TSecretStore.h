#pragma once

#include <QString>

// Secrets of the program in the desktop's secret store (the Secret Service),
// never in the settings file and never in a plain-text fallback. Each call
// waits for the store's answer while window events keep being processed.
class TSecretStore
{
public:
    enum class Result { Ok, NotFound, NoStore };

    static Result Read(const QString &key, QString *secret, QString *error = nullptr);
    static Result Write(const QString &key, const QString &secret, QString *error = nullptr);
    // Removing a secret that is not there succeeds.
    static Result Remove(const QString &key, QString *error = nullptr);

    static QString ProxyPasswordKey() { return QStringLiteral("Proxy/pasw"); }
};
