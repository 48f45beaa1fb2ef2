/*
 * Performs plain HTTP/1.0 GET requests over a raw TCP socket, either directly or through an HTTP
 * proxy with optional Basic authorization, while the caller's code stays synchronous. Each wait
 * (name lookup, connect, reply) runs the nested QEventLoop that Get owns. Only Finish quits that
 * loop, and it is triggered by socket events, the single-shot time-out timer or Abort. The outcome
 * comes back through the shared wait_ and waitError_ fields. Get checks the address and follows
 * redirects with status 300 to 302, calling FetchOnce for each hop, which resolves the host,
 * connects, sends the request from BuildRequest and collects the reply through OnReadyRead and
 * ParseHeader. OpenSession must run first to set the time-out and the proxy port.
 */
#include "skarvel/download/THttpSession.h"

#include "common/TextFile.h"

#include <QEventLoop>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

// Names are compared case-insensitively. An existing header keeps its place and spelling and gets
// the new value; otherwise the header is appended, so each name appears once.
void THttpRequest::SetHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    headers.append(qMakePair(name, value));
}

// Returns the value of the first case-insensitive match, or an empty array if there is none. An
// empty array looks the same as a header whose value is empty.
QByteArray THttpRequest::Header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

// Writes the request line, then each header as "name: value", each ended by CR LF, then a blank
// line that closes the header block. No body follows, since only GETs are built.
QByteArray THttpRequest::Serialize() const
{
    QByteArray out = requestLine + "\r\n";
    for (const auto &h : headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "\r\n";
    return out;
}

QByteArray EncodeBase64(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64Encoding);
}

// One timer serves every wait of the session. If it fires, it fails the current wait with the
// time-out in seconds, so 300000 ms reads as 300 s. Finish ignores it when no wait is pending.
THttpSession::THttpSession(QObject *parent) : QObject(parent)
{
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] {
        Finish(Wait::Failed, tr("Time-out: no answer from the server within %1 s").arg(timeoutMs_ / 1000));
    });
}

THttpSession::~THttpSession()
{
    if (loop_)
        loop_->quit();
}

QByteArray THttpSession::Identification()
{
    return QByteArrayLiteral("Skarvel (skarvel.example.org)");
}

bool THttpSession::OpenSession(int timeoutSeconds, const TProxyParameters &proxy, QString *error)
{
    // Negative seconds are clamped to 0, which StartTimer treats as no time-out. A value of 300
    // becomes 300000 ms.
    timeoutMs_ = qMax(0, timeoutSeconds) * 1000;
    proxy_ = proxy;
    proxyPort_ = 0;
    // The port is checked only when a proxy is in use. It must parse after trimming and lie
    // between 1 and 65535, so " 8080 " is accepted while "0", "70000" and "" are refused.
    if (proxy.use) {
        bool ok = false;
        const int port = proxy.port.trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535) {
            if (error)
                *error = tr("'%1' is not a valid proxy port").arg(proxy.port);
            return false;
        }
        proxyPort_ = quint16(port);
    }
    return true;
}

// Every request gets the no-cache headers. Only a proxy that needs a password gets
// Proxy-Authorization, built as "Basic " plus the base64 of "login:password" encoded by
// TextFile::Encode.
void THttpSession::NMHTTP1AboutToSend(THttpRequest *request) const
{
    request->SetHeader("Pragma", "no-cache");
    request->SetHeader("Cache-Control", "no-cache,no-store");
    if (proxy_.use && proxy_.passwordRequired)
        request->SetHeader("Proxy-Authorization",
                           "Basic " + EncodeBase64(TextFile::Encode(proxy_.login + QLatin1Char(':') + proxy_.password)));
}

THttpRequest THttpSession::BuildRequest(const QUrl &url) const
{
    THttpRequest r;
    if (proxy_.use) {
        // Through a proxy, the request line carries the absolute address without user info or
        // fragment, so the proxy learns the target from it. A direct request sends only the path
        // and query.
        r.requestLine = "GET " + url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment) + " HTTP/1.0";
        r.SetHeader("Proxy-Connection", "Keep-Alive");
    } else {
        QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
        if (target.isEmpty())
            target = "/";
        if (url.hasQuery())
            target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
        r.requestLine = "GET " + target + " HTTP/1.0";
    }
    // The port belongs to the host field only when the address names one.
    r.SetHeader("Host", url.authority(QUrl::RemoveUserInfo | QUrl::FullyEncoded).toLatin1());
    r.SetHeader("From", Identification());
    NMHTTP1AboutToSend(&r);
    return r;
}

// Does nothing when no Get is running. Otherwise it sets aborted_, which Resolve and FetchOnce
// test, and fails the current wait so its loop quits.
void THttpSession::Abort()
{
    if (!busy_)
        return;
    aborted_ = true;
    Finish(Wait::Failed, tr("The transfer was aborted"));
}

// Only the first result of a wait counts. Later calls, such as a time-out after a disconnect or a
// socket error after Abort, are ignored until the next wait sets wait_ back to Pending.
void THttpSession::Finish(Wait result, const QString &error)
{
    if (wait_ != Wait::Pending)
        return;
    wait_ = result;
    waitError_ = error;
    timer_->stop();
    if (loop_)
        loop_->quit();
}

// A time-out of zero leaves the timer off, so the wait ends only through a socket event or Abort.
void THttpSession::StartTimer()
{
    if (timeoutMs_ > 0)
        timer_->start(timeoutMs_);
}

void THttpSession::WaitForResult()
{
    // Bounded by the time-out or by the user's abort; events keep flowing meanwhile.
    if (wait_ == Wait::Pending)
        loop_->exec();
    // Only Finish quits this loop; anything else is the application leaving.
    if (wait_ == Wait::Pending)
        Finish(Wait::Failed, tr("The transfer was interrupted"));
}

// Returns true whenever a reply arrived, whatever its status, and leaves it to the caller to judge
// that status. False means no usable reply, with error set. The counters and buffers are cleared
// first, so an address that is refused leaves nothing behind from a previous Get.
bool THttpSession::Get(const QString &urlText, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (busy_)
        return fail(tr("Another transfer is still in progress"));

    statusCode_ = 0;
    headerText_.clear();
    body_.clear();
    bytesSent_ = bytesRecvd_ = bytesTotal_ = 0;

    QUrl url(urlText);
    // redirects counts the hops already followed. Once MaxRedirects hops have been followed, the
    // next redirect fails instead of being followed.
    for (int redirects = 0;; ++redirects) {
        if (!url.isValid() || url.host().isEmpty())
            return fail(tr("Invalid address: %1").arg(url.toString()));
        if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
            return fail(tr("Only http:// addresses are supported: %1").arg(url.toString()));
        // Giving a bare host the path "/" also makes the absolute form sent to a proxy end in "/".
        if (url.path().isEmpty())
            url.setPath(QStringLiteral("/"));

        // busy_ and loop_ cover exactly one FetchOnce call. loop_ points at a loop on this stack
        // frame, so it is reset before the redirect check and before any return.
        busy_ = true;
        aborted_ = false;
        QEventLoop loop;
        loop_ = &loop;
        const bool ok = FetchOnce(url, error);
        loop_ = nullptr;
        busy_ = false;
        if (!ok)
            return false;

        // Only status 300, 301 or 302 with a non-empty Location header is followed. Any other
        // status, 303 and 307 included, is returned as the reply.
        if (statusCode_ < 300 || statusCode_ > 302)
            return true;
        const QByteArray location = HeaderValue("Location").trimmed();
        if (location.isEmpty())
            return true;
        if (redirects >= MaxRedirects)
            return fail(tr("Too many redirects (more than %1), last to %2")
                            .arg(MaxRedirects)
                            .arg(QString::fromLatin1(location)));
        // A relative Location is resolved against the current address. The next pass checks the
        // new address again, so a redirect to https fails at the scheme test.
        url = url.resolved(QUrl::fromEncoded(location));
    }
}

// Looks up host through QHostInfo and waits for the callback in the session's loop. It prefers the
// first IPv4 address and otherwise takes the first address. On failure it returns a null address
// with error set. The callback's context object lives on this frame, so a callback that comes
// after a time-out is dropped once the object is destroyed.
QHostAddress THttpSession::SystemLookup(const QString &host, QString *error)
{
    QHostAddress found;
    QString lookupError;
    QObject context;
    QHostInfo::lookupHost(host, &context, [&](const QHostInfo &info) {
        if (info.error() == QHostInfo::NoError && !info.addresses().isEmpty()) {
            found = info.addresses().constFirst();
            for (const QHostAddress &a : info.addresses())
                if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                    found = a;
                    break;
                }
        } else {
            lookupError = info.errorString();
        }
        Finish(Wait::Done);
    });
    wait_ = Wait::Pending;
    StartTimer();
    WaitForResult();
    if (wait_ == Wait::Failed) {
        *error = waitError_;
        return QHostAddress();
    }
    if (found.isNull())
        *error = tr("Host not found: %1 (%2)").arg(host, lookupError);
    return found;
}

// A literal address is used as given. Otherwise one lookup is made, through resolver_ if one is
// set. If that lookup fails, the invalid-host handler may supply a single replacement name, which
// gets one more attempt. host is changed in place, so FetchOnce can put the replacement into the
// address.
bool THttpSession::Resolve(QString *host, QHostAddress *address, QString *error)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (address->setAddress(*host))
            return true;
        QString why;
        *address = resolver_ ? resolver_(*host, &why) : SystemLookup(*host, &why);
        // A time-out or abort during the lookup ends resolving at once, without asking the user
        // for another host.
        if (aborted_ || wait_ == Wait::Failed) {
            *error = why;
            return false;
        }
        if (!address->isNull())
            return true;
        *error = why.isEmpty() ? tr("Host not found: %1").arg(*host) : why;
        if (attempt > 0 || !invalidHost_)
            return false;
        QString other;
        if (!invalidHost_(&other) || other.trimmed().isEmpty())
            return false;
        *host = other.trimmed();
    }
    return false;
}

bool THttpSession::FetchOnce(const QUrl &requested, QString *error)
{
    QUrl url = requested;
    statusCode_ = 0;
    headerText_.clear();
    body_.clear();
    buffer_.clear();
    headerDone_ = false;
    connected_ = false;
    hasContentLength_ = false;
    bytesSent_ = bytesRecvd_ = bytesTotal_ = 0;
    wait_ = Wait::Pending;

    QString host = proxy_.use ? proxy_.host.trimmed() : url.host();
    const QString before = host;
    QHostAddress address;
    if (!Resolve(&host, &address, error))
        return false;
    // Only a direct request puts a replacement name into the address. Through a proxy, the name
    // that was replaced is the proxy's own, and the address is sent as requested.
    if (!proxy_.use && host != before)
        url.setHost(host);
    const quint16 port = proxy_.use ? proxyPort_ : quint16(url.port(80));
    const QByteArray request = BuildRequest(url).Serialize();
    emit HostResolved();
    // A handler of HostResolved may call Abort, so the abort is checked before a connection is
    // made.
    if (aborted_) {
        *error = tr("The transfer was aborted");
        return false;
    }

    QTcpSocket socket;
    // The session does its own proxying, so the socket is kept away from any application-wide
    // proxy.
    socket.setProxy(QNetworkProxy::NoProxy);
    socket_ = &socket;
    // connected_ tells a Done that came from connecting apart from an early disconnect. It also
    // marks the stage after which a remote close is expected.
    connect(&socket, &QTcpSocket::connected, this, [this] {
        connected_ = true;
        Finish(Wait::Done);
    });
    connect(&socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // Once connected, a server that closes the connection is the normal end of an HTTP/1.0
        // reply, and the disconnected handler deals with it.
        if (connected_ && e == QAbstractSocket::RemoteHostClosedError)
            return;
        Finish(Wait::Failed, socket_->errorString());
    });
    connect(&socket, &QTcpSocket::bytesWritten, this, [this](qint64 n) {
        bytesSent_ += n;
        emit PacketSent();
    });
    connect(&socket, &QTcpSocket::readyRead, this, &THttpSession::OnReadyRead);
    connect(&socket, &QTcpSocket::disconnected, this, [this] {
        // Data can arrive together with the close, so the remaining bytes are read before the wait
        // finishes.
        OnReadyRead();
        Finish(Wait::Done);
    });

    // Removing this session's connections before aborting keeps the abort's own signals away from
    // the handlers above. socket_ is cleared because the socket dies with this frame.
    auto cleanup = [this, &socket] {
        socket.disconnect(this);
        socket.abort();
        socket_ = nullptr;
    };

    wait_ = Wait::Pending;
    StartTimer();
    socket.connectToHost(address, port);
    WaitForResult();
    if (wait_ == Wait::Failed || !connected_) {
        *error = waitError_;
        cleanup();
        emit ConnectionFailed();
        return false;
    }
    emit Connected();

    wait_ = Wait::Pending;
    StartTimer();
    socket.write(request);
    // Send now rather than on the next turn of the event loop.
    socket.flush();
    WaitForResult();
    const Wait result = wait_;
    QString failure = waitError_;
    cleanup();

    // A Done result is checked further. A header that never ended, a status outside 100 to 999 (0
    // when the status line could not be read), or a body shorter than its Content-Length all count
    // as failures.
    if (result == Wait::Done) {
        if (!headerDone_)
            failure = buffer_.isEmpty() ? tr("The server closed the connection without a reply")
                                        : tr("The server's reply ended inside its header");
        else if (statusCode_ < 100 || statusCode_ > 999)
            failure = tr("The server's reply has no valid status line");
        else if (hasContentLength_ && body_.size() < bytesTotal_)
            failure = tr("The connection closed after %1 of %2 bytes of the reply").arg(body_.size()).arg(bytesTotal_);
    }
    if (result == Wait::Failed || !failure.isEmpty()) {
        // A failed transfer leaves no reply behind: nothing half-received is taken for a success.
        statusCode_ = 0;
        body_.clear();
        *error = failure;
        emit Disconnected();
        return false;
    }
    // Statuses below 300 emit Success, and 400 and above emit Failure. The 3xx statuses emit
    // neither, and every case still returns true.
    if (statusCode_ < 300)
        emit Success();
    else if (statusCode_ >= 400)
        emit Failure();
    emit Disconnected();
    return true;
}

// Data that arrives after the wait has ended is ignored. Each chunk restarts the time-out, so the
// limit applies to silence rather than to the whole transfer.
void THttpSession::OnReadyRead()
{
    if (!socket_ || wait_ != Wait::Pending)
        return;
    const QByteArray chunk = socket_->readAll();
    if (chunk.isEmpty())
        return;
    StartTimer();
    if (!headerDone_) {
        buffer_ += chunk;
        qsizetype end = buffer_.indexOf("\r\n\r\n");
        qsizetype skip = 4;
        // Bare line ends are looked for only before the first CR LF pair, so a
        // large body is not scanned for them.
        const qsizetype lfEnd = (end < 0 ? buffer_ : buffer_.left(end)).indexOf("\n\n");
        // A header ended by a bare LF LF counts only if it comes before any CR LF CR LF, and skip
        // is the length of the separator that is removed. For example, "HTTP/1.0 200 OK\n\nabc"
        // gives end 15 and body "abc".
        if (lfEnd >= 0 && (end < 0 || lfEnd < end)) {
            end = lfEnd;
            skip = 2;
        }
        if (end < 0) {
            // Until the header ends, the buffer may grow to MaxHeaderBytes; past that the wait
            // fails.
            if (buffer_.size() > MaxHeaderBytes)
                Finish(Wait::Failed, tr("The server's reply header is larger than %1 bytes").arg(MaxHeaderBytes));
            emit PacketRecvd();
            return;
        }
        headerText_ = buffer_.left(end);
        body_ = buffer_.mid(end + skip);
        buffer_.clear();
        headerDone_ = true;
        if (!ParseHeader())
            return;
    } else {
        body_ += chunk;
    }
    // Counted like the total: bytes of the body.
    bytesRecvd_ = body_.size();
    emit PacketRecvd();
    // The limit applies to the body as received, which covers replies that carry no
    // Content-Length.
    if (body_.size() > maxBodyBytes_) {
        Finish(Wait::Failed, tr("The reply is larger than the limit of %1 bytes").arg(maxBodyBytes_));
        return;
    }
    // With a Content-Length, the reply ends as soon as that many body bytes have arrived, without
    // waiting for the close, and any extra bytes are cut off.
    if (hasContentLength_ && body_.size() >= bytesTotal_) {
        body_.truncate(bytesTotal_);
        bytesRecvd_ = bytesTotal_;
        Finish(Wait::Done);
    }
}

// The status code is taken from the first line only when that line starts with "HTTP/" and its
// second word has three characters, so "HTTP/1.1 404 Not Found" gives 404. Otherwise statusCode_
// stays 0. A Content-Length that does not parse or is negative is ignored, so that reply ends when
// the connection closes.
bool THttpSession::ParseHeader()
{
    const qsizetype lineEnd = headerText_.indexOf('\n');
    const QByteArray statusLine = (lineEnd < 0 ? headerText_ : headerText_.left(lineEnd)).trimmed();
    const QList<QByteArray> parts = statusLine.split(' ');
    if (parts.size() >= 2 && parts.at(0).startsWith("HTTP/") && parts.at(1).size() == 3)
        statusCode_ = parts.at(1).toInt();
    const QByteArray length = HeaderValue("Content-Length");
    if (!length.isEmpty()) {
        bool ok = false;
        const qint64 n = length.trimmed().toLongLong(&ok);
        if (ok && n >= 0) {
            hasContentLength_ = true;
            bytesTotal_ = n;
        }
    }
    // A declared size over maxBodyBytes_ fails before any body is kept. The false return tells
    // OnReadyRead to stop.
    if (bytesTotal_ > maxBodyBytes_) {
        Finish(Wait::Failed, tr("The reply is larger than the limit of %1 bytes").arg(maxBodyBytes_));
        return false;
    }
    return true;
}

// Searches the header lines after the status line for name, ignoring case, and returns the first
// value trimmed, which also removes a trailing CR. A line without a colon, or one that starts with
// a colon, is skipped.
QByteArray THttpSession::HeaderValue(const QByteArray &name) const
{
    const QList<QByteArray> lines = headerText_.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}
