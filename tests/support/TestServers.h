#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QQueue>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>
#include <functional>

class QTcpSocket;

// A free TCP port on 127.0.0.1 at the moment of asking.
quint16 FreeLocalPort();
// Waits (bounded) until something accepts connections on 127.0.0.1:port.
bool WaitForListener(quint16 port, int timeoutMs = 10000);

// A server on 127.0.0.1 that answers each request with the next scripted
// reply, recording every request as received. For the cases where exact bytes
// matter: request lines, odd replies, stalls.
class TScriptedServer : public QObject
{
    Q_OBJECT

public:
    struct TReply
    {
        QByteArray bytes;          // written at once, then the connection closes
        bool stall = false;        // nothing is sent and the connection stays open
        QList<QByteArray> blocks;  // written one by one, blockIntervalMs apart, then closed
        int blockIntervalMs = 0;
    };

    TScriptedServer();
    quint16 Port() const { return server_.serverPort(); }
    QString Url(const QString &path) const;
    void Queue(const TReply &reply) { replies_.enqueue(reply); }
    void Queue(const QByteArray &bytes)
    {
        TReply r;
        r.bytes = bytes;
        replies_.enqueue(r);
    }
    // Used when the queue is empty: the same reply for every request.
    void SetDefault(const TReply &reply) { default_ = reply; hasDefault_ = true; }
    QList<QByteArray> Requests() const { return requests_; }

    static QByteArray Reply(int status, const QByteArray &body, bool withLength = true,
                            const QByteArray &extraHeaders = QByteArray());

private:
    void OnConnection();
    void Answer(QTcpSocket *socket, const TReply &reply);

    QTcpServer server_;
    QQueue<TReply> replies_;
    TReply default_;
    bool hasDefault_ = false;
    QList<QByteArray> requests_;
};

// nginx serving a directory, run unprivileged from a temporary folder.
class TNginx
{
public:
    // Empty when nginx is not installed.
    static QString Binary();
    // serverExtra: more directives inside the server block (locations, headers).
    bool Start(const QString &root, QString *error, const QString &serverExtra = QString());
    ~TNginx();
    quint16 Port() const { return port_; }
    QString BaseUrl() const;

private:
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
};

// tinyproxy with Basic authentication "user"/"secret".
class TTinyproxy
{
public:
    static QString Binary();
    bool Start(QString *error);
    ~TTinyproxy();
    quint16 Port() const { return port_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
};

// Writes a small listings server directory: datas.dat, and for the week
// "14.12.2026" data.dat, files.dat and the channel files. Returns the
// channel files' contents by name.
struct TServerWeek
{
    QString label = QStringLiteral("14.12.2026");
    QByteArray offers;                          // files.dat
    QList<QPair<QString, QByteArray>> files;    // listing files
};
TServerWeek WriteServerDirectory(const QString &root);
