#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>

class QEventLoop;
class QSslSocket;
class QTimer;

// Proxy fields as the user typed them; the port is converted when a session opens.
struct TProxyParameters
{
    bool use = false;
    QString host;
    QString port;
    bool passwordRequired = false;
    QString login;
    QString password;
};

// One request: the request line and the header lines in the order they are sent.
struct THttpRequest
{
    QByteArray requestLine;
    QList<QPair<QByteArray, QByteArray>> headers;

    // Replaces a header of that name (letter case ignored) or appends it, so a
    // header is never sent twice.
    void SetHeader(const QByteArray &name, const QByteArray &value);
    QByteArray Header(const QByteArray &name) const;
    QByteArray Serialize() const;
};

// Standard Base64 (RFC 4648), padded, without line breaks.
QByteArray EncodeBase64(const QByteArray &bytes);

// HTTP/1.0 GET over TCP, or over TLS for https addresses, directly or through
// a proxy (https through a CONNECT tunnel). The server's certificate is
// verified against the system's trust store; one that does not verify fails
// the transfer. Get is synchronous for its caller but keeps the event loop
// running, so the window repaints and the abort button works while a reply arrives.
class THttpSession : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 DefaultMaxBodyBytes = qint64(64) * 1024 * 1024;
    static constexpr int MaxRedirects = 10;
    static constexpr int MaxHeaderBytes = 1024 * 1024;

    explicit THttpSession(QObject *parent = nullptr);
    ~THttpSession() override;

    // Takes the time-out in whole seconds (0: no limit) and the proxy fields.
    // False with an error when a proxy is in use and its port is not a whole number.
    bool OpenSession(int timeoutSeconds, const TProxyParameters &proxy, QString *error);

    // Fetches an absolute "http://" or "https://" address, following 300-302
    // redirects between the two.
    // True for every reply that arrives, whatever its status; false with an
    // error when the host is unknown, the connection fails, the time-out
    // expires, the transfer is aborted or the reply is malformed or too large.
    bool Get(const QString &url, QString *error);
    bool IsSuccess() const { return statusCode_ == 200; }
    // Cancels the transfer in progress; the pending Get returns its error.
    void Abort();
    bool IsBusy() const { return busy_; }

    int StatusCode() const { return statusCode_; }
    QByteArray HeaderText() const { return headerText_; }
    // A header of the last reply by name (letter case ignored), empty without one.
    QByteArray ReplyHeader(const QByteArray &name) const { return HeaderValue(name); }
    QByteArray Body() const { return body_; }
    // Bytes of the request sent, bytes of the reply body received, and the
    // reply's Content-Length (0 without one).
    qint64 BytesSent() const { return bytesSent_; }
    qint64 BytesRecvd() const { return bytesRecvd_; }
    qint64 BytesTotal() const { return bytesTotal_; }

    // Runs before every request, each repeated request of a redirect included:
    // sets the no-cache headers and, through a proxy that needs it, the
    // credentials. Inside a tunnel the request reaches the server itself, so
    // the proxy's credentials are never put on it (they travel on CONNECT only).
    void NMHTTP1AboutToSend(THttpRequest *request) const;

    // Asked when a host name does not resolve, at most once per request; false
    // to give up, true with the host to try instead.
    using InvalidHostHandler = std::function<bool(QString *host)>;
    void SetInvalidHostHandler(InvalidHostHandler handler) { invalidHost_ = std::move(handler); }

    // Host lookup; the default asks the system resolver. Tests replace it so
    // that no name ever leaves the machine.
    using Resolver = std::function<QHostAddress(const QString &host, QString *error)>;
    void SetResolver(Resolver resolver) { resolver_ = std::move(resolver); }

    void SetMaxBodyBytes(qint64 bytes) { maxBodyBytes_ = bytes; }
    // How long one Get may last in all, its redirects included, however often
    // data arrives: a server that sends a byte just inside the idle time-out
    // would otherwise hold the session for ever. By default four times the
    // idle time-out and at least ten minutes; none while the time-out is 0
    // ("no time limit"). A value of 0 or more set here replaces the default.
    void SetOverallLimitMs(qint64 ms) { overallLimitMs_ = ms; }
    // What SetOverallLimitMs set; -1 for the default.
    qint64 OverallLimitSetting() const { return overallLimitMs_; }
    qint64 OverallLimitMs() const;
    static constexpr qint64 MinOverallLimitMs = qint64(10) * 60 * 1000;
    static constexpr int OverallLimitFactor = 4;
    // Headers sent with every request besides the session's own (validators).
    void SetExtraHeaders(const QList<QPair<QByteArray, QByteArray>> &headers) { extraHeaders_ = headers; }
    // The body of a 200 reply goes to the sink as it arrives instead of
    // Body(), so a large file is never held in memory; false from the sink
    // ends the transfer with its error. Other replies keep their body as usual.
    using BodySink = std::function<bool(const QByteArray &bytes, QString *error)>;
    void SetBodySink(BodySink sink) { sink_ = std::move(sink); }
    // Follows 301, 302, 303, 307 and 308 too, and refuses a redirect from
    // https to http, which would hand a checked connection to an unchecked one.
    void SetStrictRedirects(bool strict) { strictRedirects_ = strict; }
    // Certificate authorities trusted besides the system's; tests bring their own.
    void AddCaCertificates(const QList<QSslCertificate> &certificates) { extraCas_ += certificates; }
    // How the program names itself in the "From" header: ProductHome's text for
    // the home page address; for its default address until one is set.
    void SetIdentification(const QByteArray &identification) { identification_ = identification; }
    QByteArray Identification() const { return identification_; }

signals:
    void HostResolved();
    void Connected();
    void PacketSent();
    void PacketRecvd();
    void Success();
    void Failure();
    void Disconnected();
    void ConnectionFailed();

private:
    enum class Wait { Pending, Done, Failed };
    bool FetchOnce(const QUrl &url, QString *error);
    bool OpenTunnel(const QUrl &url, QString *error);
    bool StartEncryption(const QUrl &url, QString *error);
    QByteArray ConnectRequest(const QUrl &url) const;
    bool Resolve(QString *host, QHostAddress *address, QString *error);
    QHostAddress SystemLookup(const QString &host, QString *error);
    THttpRequest BuildRequest(const QUrl &url) const;
    void StartTimer();
    void OnOverallLimit();
    QString OverallLimitText() const;
    void OnReadyRead();
    // A piece of the reply's body: kept, or handed to the sink.
    void TakeBody(QByteArray data);
    void Finish(Wait result, const QString &error = QString());
    bool ParseHeader();
    QByteArray HeaderValue(const QByteArray &name) const;
    void WaitForResult();

    int timeoutMs_ = 0;
    TProxyParameters proxy_;
    quint16 proxyPort_ = 0;
    qint64 maxBodyBytes_ = DefaultMaxBodyBytes;
    qint64 overallLimitMs_ = -1;
    QTimer *overallTimer_ = nullptr;
    bool overallExpired_ = false;
    InvalidHostHandler invalidHost_;
    Resolver resolver_;
    QList<QPair<QByteArray, QByteArray>> extraHeaders_;
    BodySink sink_;
    bool strictRedirects_ = false;

    bool busy_ = false;
    bool aborted_ = false;
    QSslSocket *socket_ = nullptr;
    QList<QSslCertificate> extraCas_;
    QByteArray identification_;
    // The request in flight goes through a CONNECT tunnel.
    bool tunnel_ = false;
    // Reading the proxy's answer to CONNECT rather than the server's reply.
    bool readingTunnelReply_ = false;
    QString sslErrors_;
    QTimer *timer_ = nullptr;
    QEventLoop *loop_ = nullptr;
    Wait wait_ = Wait::Pending;
    QString waitError_;
    bool connected_ = false;
    bool headerDone_ = false;
    QByteArray buffer_;

    int statusCode_ = 0;
    QByteArray headerText_;
    QByteArray body_;
    qint64 bytesSent_ = 0;
    qint64 bytesRecvd_ = 0;
    qint64 bytesTotal_ = 0;
    bool hasContentLength_ = false;
};
