#include "skarvel/net/TInstanceBeacon.h"

#include "common/SingleInstance.h"

#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace {

const QByteArray showRequest = "show\n";

} // namespace

TInstanceBeacon::TInstanceBeacon(QObject *parent) : QObject(parent)
{
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &TInstanceBeacon::Accept);
}

QString TInstanceBeacon::SocketPath(const QString &name)
{
    QString path = InstanceLockPath(name);
    path.chop(int(qstrlen(".lock")));
    return path + QStringLiteral(".socket");
}

bool TInstanceBeacon::Listen(const QString &name)
{
    // The lock is ours, so a socket left there is a crashed instance's.
    const QString path = SocketPath(name);
    QLocalServer::removeServer(path);
    return server_.listen(path);
}

void TInstanceBeacon::Accept()
{
    while (QLocalSocket *socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() < showRequest.size())
                return;
            const bool show = socket->read(showRequest.size()) == showRequest;
            socket->disconnectFromServer();
            if (show)
                emit ShowRequested();
        });
        // A peer that never says its word is not kept waiting on.
        QPointer<QLocalSocket> guard(socket);
        QTimer::singleShot(5000, this, [guard] {
            if (guard)
                guard->abort();
        });
    }
}

bool TInstanceBeacon::AskToShow(const QString &name, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath(name));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(showRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running window closes the connection once it has read the word.
    socket.waitForDisconnected(timeoutMs);
    return true;
}
