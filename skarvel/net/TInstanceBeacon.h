#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

// How a second start reaches the running window: the holder of the instance
// lock listens on a local socket beside the lock (in the user's runtime
// folder, open to this user only), and a second start asks it to show itself
// before it ends. The one request is a fixed word; anything else is ignored.
class TInstanceBeacon : public QObject
{
    Q_OBJECT

public:
    explicit TInstanceBeacon(QObject *parent = nullptr);

    // Listens under the instance name; call it only while holding the lock.
    // False when the socket cannot be made: the program runs on without it.
    bool Listen(const QString &name);

    // Asks the instance listening under the name to show itself; false when
    // none took the request within the time.
    static bool AskToShow(const QString &name, int timeoutMs = 2000);

    static QString SocketPath(const QString &name);

signals:
    void ShowRequested();

private:
    void Accept();

    QLocalServer server_;
};
