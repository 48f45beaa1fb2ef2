// An HTTP reply from a loopback server in this process, arriving in pieces of
// sizes the input chooses, then the connection closes. Promise: the session
// returns (never hangs, never crashes), follows redirects only to the
// loopback server, and a received body is the reply's own bytes.
#include "skarvel/net/THttpSession.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace {
// Writes the reply in pieces, one per event-loop turn, after the request has
// arrived; the sizes repeat the input's first four bytes (1..64 each).
class TPieceServer : public QObject
{
public:
    TPieceServer(const QByteArray &reply, const QByteArray &sizes) : reply_(reply), sizes_(sizes)
    {
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                auto request = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    *request += socket->readAll();
                    if (request->contains("\r\n\r\n") && !socket->property("answered").toBool()) {
                        socket->setProperty("answered", true);
                        Send(socket, 0, 0);
                    }
                });
            }
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    int Connections() const { return connections_; }

private:
    void Send(QTcpSocket *socket, qsizetype at, int turn)
    {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (at >= reply_.size()) {
            socket->disconnectFromHost();
            return;
        }
        const int n = sizes_.isEmpty() ? 64 : 1 + quint8(sizes_.at(turn % sizes_.size())) % 64;
        socket->write(reply_.mid(at, n));
        socket->flush();
        QTimer::singleShot(0, socket, [this, socket, at, n, turn] { Send(socket, at + n, turn + 1); });
    }

    QTcpServer server_;
    QByteArray reply_;
    QByteArray sizes_;
    int connections_ = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray sizes = input.left(4);
    const QByteArray reply = input.mid(4);
    TPieceServer server(reply, sizes);
    FUZZ_CHECK(server.Port() != 0, QStringLiteral("no loopback port"));

    THttpSession session;
    QString error;
    FUZZ_CHECK(session.OpenSession(10, TProxyParameters(), &error), error);
    QStringList asked;
    session.SetResolver([&asked](const QString &host, QString *why) {
        asked << host;
        if (host == QLatin1String("127.0.0.1"))
            return QHostAddress(QHostAddress::LocalHost);
        *why = QStringLiteral("only the loopback server answers here");
        return QHostAddress();
    });
    session.SetMaxBodyBytes(1 << 20);
    const bool got = session.Get(QStringLiteral("http://127.0.0.1:%1/week/files.dat").arg(server.Port()), &error);
    if (got) {
        FUZZ_CHECK(session.StatusCode() >= 0, QString::number(session.StatusCode()));
        FUZZ_CHECK(reply.contains(session.Body()), QStringLiteral("body not from the reply"));
        FUZZ_CHECK(reply.contains(session.HeaderText().left(16)), QStringLiteral("header not from the reply"));
    } else {
        FUZZ_CHECK(!error.isEmpty(), QStringLiteral("failure without a reason"));
    }
    FUZZ_CHECK(!session.IsBusy(), QString());
    // Nothing of the session may linger into the next input.
    QCoreApplication::processEvents();
    return 0;
}
