/*
 * Runs a blocking HTTP/1.0 GET over QSslSocket. Get checks each address, follows redirects and
 * calls FetchOnce once per hop. FetchOnce resolves the target or proxy host, connects, opens a
 * CONNECT tunnel and starts TLS when needed, then sends the request from BuildRequest. Each step
 * sets wait_ to Pending, starts the idle timer and runs a local event loop in WaitForResult until
 * Finish records Done or Failed. Socket signals, both timers and Abort all end a step through
 * Finish. OnReadyRead splits the header from the body, and TakeBody enforces Content-Length and
 * size limits while buffering the body or streaming it into a sink.
 */
#include "skarvel/net/THttpSession.h"

#include "common/Messages.h"
#include "common/ProductHome.h"
#include "common/SettingsKeys.h"
#include "common/TextFile.h"

#include <QEventLoop>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>

#include <limits>

// Names match case-insensitively. Setting "host" after "Host" replaces the value in place and
// keeps the first spelling, so each name set through here appears once, at its first position.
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

// Returns the first match. A missing header and an empty value both give an empty array.
QByteArray THttpRequest::Header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

// Writes the request line, one "Name: value" line per header, each ended by CR LF, and then the
// blank line that closes the header. No body is written.
QByteArray THttpRequest::Serialize() const
{
    QByteArray out = requestLine + "\r\n";
    for (const auto &h : headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "\r\n";
    return out;
}

// Standard Base64 with padding, as Basic authorization uses.
QByteArray EncodeBase64(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64Encoding);
}

THttpSession::THttpSession(QObject *parent)
    : QObject(parent), identification_(ProductHome::Identification(SettingsKeys::HomePage.Default()))
{
    // Idle timer: StartTimer and every received chunk restart it, so it measures silence. When it
    // expires it fails whatever wait is pending and shows the limit in whole seconds.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] {
        Finish(Wait::Failed, Messages::Say("Time-out: no answer from the server within %1 s",
                                           "Время ожидания истекло: сервер не ответил за %1 с")
                                 .arg(timeoutMs_ / 1000));
    });
    // Overall timer: started once per Get and stopped when Get returns, so it bounds the whole
    // transfer, redirects included.
    overallTimer_ = new QTimer(this);
    overallTimer_->setSingleShot(true);
    connect(overallTimer_, &QTimer::timeout, this, &THttpSession::OnOverallLimit);
}

// An explicit overallLimitMs_ of zero or more wins. Otherwise there is no overall limit when the
// idle time-out is off; if it is on, the limit is OverallLimitFactor times the idle time-out,
// raised to MinOverallLimitMs if lower. Zero means no limit, because Get starts the timer only for
// a positive value.
qint64 THttpSession::OverallLimitMs() const
{
    if (overallLimitMs_ >= 0)
        return overallLimitMs_;
    if (timeoutMs_ <= 0)
        return 0;
    return qMax(MinOverallLimitMs, qint64(timeoutMs_) * OverallLimitFactor);
}

QString THttpSession::OverallLimitText() const
{
    const qint64 ms = OverallLimitMs();
    // Whole seconds unless the limit is shorter than one.
    const QString limit = ms >= 1000 ? QString::number(ms / 1000) : QString::number(double(ms) / 1000.0, 'f', 1);
    return Messages::Say("The transfer took longer than %1 s in all and was stopped",
                         "Передача длилась дольше %1 с и остановлена")
        .arg(limit);
}

void THttpSession::OnOverallLimit()
{
    // Between two waits nothing is pending; the next wait ends at once.
    overallExpired_ = true;
    Finish(Wait::Failed, OverallLimitText());
}

THttpSession::~THttpSession()
{
    // Ends a nested loop that is still running when the session is destroyed, so exec returns.
    if (loop_)
        loop_->quit();
}

bool THttpSession::OpenSession(int timeoutSeconds, const TProxyParameters &proxy, QString *error)
{
    // Negative seconds become 0, which turns the idle time-out off.
    timeoutMs_ = qMax(0, timeoutSeconds) * 1000;
    proxy_ = proxy;
    proxyPort_ = 0;
    if (proxy.use) {
        bool ok = false;
        // The port is trimmed and must lie in 1 to 65535: " 8080 " is accepted, "0" and "70000"
        // are refused. error may be null.
        const int port = proxy.port.trimmed().toInt(&ok);
        if (!ok || port < 1 || port > 65535) {
            if (error)
                *error = Messages::Say("'%1' is not a valid proxy port", "\"%1\" не является допустимым портом прокси")
                             .arg(proxy.port);
            return false;
        }
        proxyPort_ = quint16(port);
    }
    return true;
}

void THttpSession::NMHTTP1AboutToSend(THttpRequest *request) const
{
    // Asks the server and any proxy on the way not to answer from a cache.
    request->SetHeader("Pragma", "no-cache");
    request->SetHeader("Cache-Control", "no-cache,no-store");
    // Proxy credentials go on the request itself only for plain proxying. Through a tunnel the
    // proxy sees only the CONNECT, which carries them instead.
    if (proxy_.use && proxy_.passwordRequired && !tunnel_)
        request->SetHeader("Proxy-Authorization",
                           "Basic " + EncodeBase64(TextFile::Encode(proxy_.login + QLatin1Char(':') + proxy_.password)));
}

THttpRequest THttpSession::BuildRequest(const QUrl &url) const
{
    THttpRequest r;
    if (proxy_.use && !tunnel_) {
        // A proxy needs the absolute address, with user info and fragment stripped.
        r.requestLine = "GET " + url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment) + " HTTP/1.0";
        r.SetHeader("Proxy-Connection", "Keep-Alive");
    } else {
        // Direct or tunnelled, only path and query are sent: path /a with query b=1 gives "GET
        // /a?b=1 HTTP/1.0", and an empty path becomes "/".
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
    // Extra headers come after Host and From and may replace them.
    for (const auto &h : extraHeaders_)
        r.SetHeader(h.first, h.second);
    // Runs last, so its cache and proxy headers override any extra header of the same name.
    NMHTTP1AboutToSend(&r);
    return r;
}

void THttpSession::Abort()
{
    // Outside a transfer this does nothing. aborted_ lets Resolve and FetchOnce report the abort
    // instead of the socket error that follows it.
    if (!busy_)
        return;
    aborted_ = true;
    Finish(Wait::Failed, Messages::Say("The transfer was aborted", "Передача прервана"));
}

void THttpSession::Finish(Wait result, const QString &error)
{
    // The first result of a wait wins. Later calls are ignored until a new wait sets wait_ back to
    // Pending. Only the idle timer stops here; the overall timer keeps running.
    if (wait_ != Wait::Pending)
        return;
    wait_ = result;
    waitError_ = error;
    timer_->stop();
    if (loop_)
        loop_->quit();
}

void THttpSession::StartTimer()
{
    // With a time-out of 0, the wait is bounded only by the overall limit, Abort or a socket
    // event.
    if (timeoutMs_ > 0)
        timer_->start(timeoutMs_);
}

void THttpSession::WaitForResult()
{
    // Checked before waiting, because an expiry between two waits found no pending wait to end.
    if (overallExpired_)
        Finish(Wait::Failed, OverallLimitText());
    // Bounded by the time-outs or by the user's abort; events keep flowing meanwhile.
    if (wait_ == Wait::Pending)
        loop_->exec();
    // Only Finish quits this loop; anything else is the application leaving.
    if (wait_ == Wait::Pending)
        Finish(Wait::Failed, Messages::Say("The transfer was interrupted", "Передача не завершена"));
}

static bool IsSecureUrl(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool THttpSession::Get(const QString &urlText, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // Refused before anything is reset, so the reply of the running transfer stays intact.
    if (busy_)
        return fail(Messages::Say("Another transfer is still in progress", "Еще идет другая передача"));

    // Cleared here so that a Get failing before FetchOnce leaves no earlier reply behind.
    statusCode_ = 0;
    headerText_.clear();
    body_.clear();
    bytesSent_ = bytesRecvd_ = bytesTotal_ = 0;

    overallExpired_ = false;
    if (OverallLimitMs() > 0)
        overallTimer_->start(int(qMin<qint64>(OverallLimitMs(), std::numeric_limits<int>::max())));
    // Stops the overall timer on every return from Get, including redirects and early failures.
    struct TStopOverall
    {
        QTimer *timer;
        ~TStopOverall() { timer->stop(); }
    } stopOverall{overallTimer_};

    QUrl url(urlText);
    for (int redirects = 0;; ++redirects) {
        // Each hop is checked again, since a Location header may name any address or scheme.
        if (!url.isValid() || url.host().isEmpty())
            return fail(Messages::Say("Invalid address: %1", "Недопустимый адрес: %1").arg(url.toString()));
        if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 &&
            url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
            return fail(Messages::Say("Only http:// and https:// addresses are supported: %1",
                                      "Поддерживаются только адреса http:// и https://: %1")
                            .arg(url.toString()));
        if (url.path().isEmpty())
            url.setPath(QStringLiteral("/"));

        // busy_ and loop_ are set only while FetchOnce runs. Each hop gets its own loop on the
        // stack, and loop_ is cleared before that loop goes out of scope.
        busy_ = true;
        aborted_ = false;
        QEventLoop loop;
        loop_ = &loop;
        const bool ok = FetchOnce(url, error);
        loop_ = nullptr;
        busy_ = false;
        if (!ok)
            return false;

        // 300 to 302 are always followed. 303, 307 and 308 are followed only with
        // strictRedirects_; otherwise the reply is returned as the result, with its body.
        const bool redirect = (statusCode_ >= 300 && statusCode_ <= 302) ||
                              (strictRedirects_ && (statusCode_ == 303 || statusCode_ == 307 || statusCode_ == 308));
        if (!redirect)
            return true;
        const QByteArray location = HeaderValue("Location").trimmed();
        // A redirect without a Location is returned as the final reply.
        if (location.isEmpty())
            return true;
        // redirects counts the redirects already followed. With MaxRedirects equal to N, N
        // redirects are followed and the next one fails.
        if (redirects >= MaxRedirects)
            return fail(Messages::Say("Too many redirects (more than %1), last to %2",
                                      "Слишком много перенаправлений (больше %1), последнее на %2")
                            .arg(MaxRedirects)
                            .arg(QString::fromLatin1(location)));
        // Relative locations resolve against the current address, so "/x" keeps the current scheme
        // and host.
        const QUrl next = url.resolved(QUrl::fromEncoded(location));
        // Only strict mode refuses a step down from https to http.
        if (strictRedirects_ && IsSecureUrl(url) && !IsSecureUrl(next))
            return fail(Messages::Say("Refused: %1 redirects to the unsecured address %2",
                                      "Отказано: %1 перенаправляет на незащищенный адрес %2")
                            .arg(url.toString(), next.toString()));
        url = next;
    }
}

// Waits through the nested loop like any other step. The callback is tied to a context object on
// the stack, so it cannot run after this method returns. The first IPv4 address is preferred,
// otherwise the first address is taken. A failure shows up as a null address with the lookup's
// error text. error must not be null.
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
        *error = Messages::Say("Host not found: %1 (%2)", "Сервер не найден: %1 (%2)").arg(host, lookupError);
    return found;
}

bool THttpSession::Resolve(QString *host, QHostAddress *address, QString *error)
{
    // At most two rounds. A literal IP address is used without any lookup.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (address->setAddress(*host))
            return true;
        QString why;
        *address = resolver_ ? resolver_(*host, &why) : SystemLookup(*host, &why);
        // An abort or an expired time-out ends resolution at once, without asking for another
        // host.
        if (aborted_ || wait_ == Wait::Failed) {
            *error = why;
            return false;
        }
        if (!address->isNull())
            return true;
        *error = why.isEmpty() ? Messages::Say("Host not found: %1", "Сервер не найден: %1").arg(*host) : why;
        // Another host may be asked for only after the first failure and only when invalidHost_ is
        // set. A false return or a blank answer keeps the error.
        if (attempt > 0 || !invalidHost_)
            return false;
        // The replacement is written back through host, so FetchOnce can put it into the URL.
        QString other;
        if (!invalidHost_(&other) || other.trimmed().isEmpty())
            return false;
        *host = other.trimmed();
    }
    return false;
}

namespace {

bool IsSecure(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// Builds the authority for CONNECT. IPv6 literals get brackets, and a missing port becomes 443 or
// 80 by scheme: an https address on ::1 gives "[::1]:443".
QByteArray HostAndPort(const QUrl &url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    return host + ':' + QByteArray::number(url.port(IsSecure(url) ? 443 : 80));
}

} // namespace

// Built only when tunnelling. The credentials go here because the request sent inside the tunnel
// does not reach the proxy readable.
QByteArray THttpSession::ConnectRequest(const QUrl &url) const
{
    THttpRequest r;
    r.requestLine = "CONNECT " + HostAndPort(url) + " HTTP/1.0";
    r.SetHeader("Host", HostAndPort(url));
    r.SetHeader("Proxy-Connection", "Keep-Alive");
    if (proxy_.passwordRequired)
        r.SetHeader("Proxy-Authorization",
                    "Basic " + EncodeBase64(TextFile::Encode(proxy_.login + QLatin1Char(':') + proxy_.password)));
    return r.Serialize();
}

bool THttpSession::OpenTunnel(const QUrl &url, QString *error)
{
    const QString target = QString::fromLatin1(HostAndPort(url));
    // readingTunnelReply_ routes incoming bytes to buffer_ and keeps the CONNECT out of the
    // sent-bytes counter.
    readingTunnelReply_ = true;
    buffer_.clear();
    wait_ = Wait::Pending;
    StartTimer();
    socket_->write(ConnectRequest(url));
    socket_->flush();
    WaitForResult();
    readingTunnelReply_ = false;
    if (wait_ == Wait::Failed) {
        *error = waitError_;
        return false;
    }
    // A Done without a blank line means the proxy closed the connection, because the disconnected
    // handler also finishes with Done.
    qsizetype end = buffer_.indexOf("\r\n\r\n");
    if (end < 0)
        end = buffer_.indexOf("\n\n");
    if (end < 0) {
        *error = Messages::Say("The proxy closed the connection instead of opening a tunnel to %1",
                               "Прокси закрыл соединение, не открыв туннель к %1")
                     .arg(target);
        return false;
    }
    const QByteArray statusLine = buffer_.left(buffer_.indexOf('\n')).trimmed();
    const QList<QByteArray> parts = statusLine.split(' ');
    // "HTTP/1.1 200 Connection established" gives 200. Any 2xx opens the tunnel; any other status,
    // or an unreadable line that gives 0, is a refusal.
    const int status = parts.size() >= 2 && parts.at(0).startsWith("HTTP/") ? parts.at(1).toInt() : 0;
    // Cleared so the reply header read later starts from an empty buffer.
    buffer_.clear();
    if (status < 200 || status > 299) {
        *error = Messages::Say("The proxy refused the tunnel to %1: %2", "Прокси отказал в туннеле к %1: %2")
                     .arg(target, QString::fromLatin1(statusLine));
        return false;
    }
    return true;
}

bool THttpSession::StartEncryption(const QUrl &url, QString *error)
{
    const QString host = url.host();
    if (!QSslSocket::supportsSsl()) {
        *error = Messages::Say("Secure connection to %1 failed: TLS is not available on this system",
                               "Защищенное соединение с %1 не установлено: TLS в этой системе недоступен")
                     .arg(host);
        return false;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Peer verification stays on. Extra CAs are added to the system set rather than replacing it.
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraCas_.isEmpty())
        config.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraCas_);
    socket_->setSslConfiguration(config);
    // Checked against the address's host name even though the connection was made to an address.
    socket_->setPeerVerifyName(host);
    // Filled by the sslErrors handler set up in FetchOnce, so a failed handshake can name the
    // certificate problems.
    sslErrors_.clear();
    wait_ = Wait::Pending;
    StartTimer();
    socket_->startClientEncryption();
    WaitForResult();
    // Done alone is not enough, because a closed connection also ends the wait with Done;
    // encryption is checked as well.
    if (wait_ == Wait::Done && socket_->isEncrypted())
        return true;
    if (!sslErrors_.isEmpty())
        *error = Messages::Say("The certificate of %1 was not accepted: %2", "Сертификат %1 не принят: %2")
                     .arg(host, sslErrors_);
    else
        *error = Messages::Say("Secure connection to %1 failed: %2", "Защищенное соединение с %1 не установлено: %2")
                     .arg(host, waitError_.isEmpty()
                                    ? Messages::Say("the server closed the connection", "сервер закрыл соединение")
                                    : waitError_);
    return false;
}

// Makes one request on one fresh connection: resolve, connect, tunnel if needed, TLS for https,
// send, then read until the server closes or Content-Length is reached. Every step uses the same
// wait pattern, and every exit after connecting runs cleanup.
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
    const bool secure = IsSecure(url);
    // A tunnel is used only for https through a proxy. Plain http goes to the proxy as an absolute
    // request.
    tunnel_ = proxy_.use && secure;

    // With a proxy, the proxy's host is resolved, not the target's.
    QString host = proxy_.use ? proxy_.host.trimmed() : url.host();
    const QString before = host;
    QHostAddress address;
    if (!Resolve(&host, &address, error))
        return false;
    // A host replaced during resolution goes into the URL, so the Host header and the TLS name
    // follow it. A replaced proxy host does not.
    if (!proxy_.use && host != before)
        url.setHost(host);
    const quint16 port = proxy_.use ? proxyPort_ : quint16(url.port(secure ? 443 : 80));
    // Built before connecting, with tunnel_ already set, since tunnel_ decides the request's form
    // and headers.
    const QByteArray request = BuildRequest(url).Serialize();
    emit HostResolved();
    if (aborted_) {
        *error = Messages::Say("The transfer was aborted", "Передача прервана");
        return false;
    }

    QSslSocket socket;
    // Qt's application proxy setting is bypassed, because this class does the proxying itself.
    socket.setProxy(QNetworkProxy::NoProxy);
    socket_ = &socket;
    connect(&socket, &QSslSocket::connected, this, [this] {
        connected_ = true;
        Finish(Wait::Done);
    });
    connect(&socket, &QSslSocket::encrypted, this, [this] { Finish(Wait::Done); });
    // Errors are only recorded here. The failed handshake itself ends the wait through
    // errorOccurred or disconnected.
    connect(&socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
        QStringList reasons;
        for (const QSslError &e : errors)
            reasons << e.errorString();
        reasons.removeDuplicates();
        sslErrors_ = reasons.join(QStringLiteral("; "));
    });
    connect(&socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // Once connected, a remote close is the normal end of an HTTP/1.0 reply and is handled by
        // the disconnected handler.
        if (connected_ && e == QAbstractSocket::RemoteHostClosedError)
            return;
        Finish(Wait::Failed, socket_->errorString());
    });
    connect(&socket, &QSslSocket::bytesWritten, this, [this](qint64 n) {
        // The tunnel request is the proxy's business; the counter shows the request.
        if (readingTunnelReply_)
            return;
        bytesSent_ += n;
        emit PacketSent();
    });
    connect(&socket, &QSslSocket::readyRead, this, &THttpSession::OnReadyRead);
    // Reads what is left before ending the wait. Without Content-Length, the close marks the end
    // of the body.
    connect(&socket, &QSslSocket::disconnected, this, [this] {
        OnReadyRead();
        Finish(Wait::Done);
    });

    // Connections to this are cut first, so neither the abort nor the socket's destruction reaches
    // a handler. socket_ is cleared before the stack socket disappears.
    auto cleanup = [this, &socket] {
        socket.disconnect(this);
        socket.abort();
        socket_ = nullptr;
        tunnel_ = false;
        readingTunnelReply_ = false;
    };

    wait_ = Wait::Pending;
    StartTimer();
    socket.connectToHost(address, port);
    WaitForResult();
    // Done alone does not prove a connection; connected_ shows that the connected signal fired.
    bool ready = wait_ != Wait::Failed && connected_;
    if (!ready)
        *error = waitError_;
    // The tunnel comes first, then TLS runs through it.
    if (ready && tunnel_)
        ready = OpenTunnel(url, error);
    if (ready && secure)
        ready = StartEncryption(url, error);
    if (!ready) {
        if (aborted_)
            *error = Messages::Say("The transfer was aborted", "Передача прервана");
        cleanup();
        emit ConnectionFailed();
        return false;
    }
    emit Connected();

    // One idle timer covers the reply, and OnReadyRead restarts it for every chunk.
    wait_ = Wait::Pending;
    StartTimer();
    socket.write(request);
    // Send now rather than on the next turn of the event loop.
    socket.flush();
    WaitForResult();
    const Wait result = wait_;
    QString failure = waitError_;
    cleanup();

    if (result == Wait::Done) {
        // A closed connection is checked. No header at all, a header cut short, a status outside
        // 100 to 999 such as 0, or fewer body bytes than Content-Length all become failures.
        if (!headerDone_)
            failure = buffer_.isEmpty() ? Messages::Say("The server closed the connection without a reply",
                                                        "Сервер закрыл соединение, не ответив")
                                        : Messages::Say("The server's reply ended inside its header",
                                                        "Ответ сервера оборвался в заголовке");
        else if (statusCode_ < 100 || statusCode_ > 999)
            failure = Messages::Say("The server's reply has no valid status line",
                                    "В ответе сервера нет правильной строки состояния");
        else if (hasContentLength_ && bytesRecvd_ < bytesTotal_)
            failure = Messages::Say("The connection closed after %1 of %2 bytes of the reply",
                                    "Соединение закрылось после %1 из %2 байт ответа")
                          .arg(bytesRecvd_)
                          .arg(bytesTotal_);
    }
    if (result == Wait::Failed || !failure.isEmpty()) {
        // A failed transfer leaves no reply behind: nothing half-received is taken for a success.
        statusCode_ = 0;
        body_.clear();
        *error = failure;
        emit Disconnected();
        return false;
    }
    // 3xx replies emit neither signal, since Get may follow them.
    if (statusCode_ < 300)
        emit Success();
    else if (statusCode_ >= 400)
        emit Failure();
    emit Disconnected();
    return true;
}

void THttpSession::OnReadyRead()
{
    // Data is taken only while a wait is pending and a socket exists.
    if (!socket_ || wait_ != Wait::Pending)
        return;
    const QByteArray chunk = socket_->readAll();
    if (chunk.isEmpty())
        return;
    // Every chunk restarts the idle timer.
    StartTimer();
    // During CONNECT the reply is only collected until its blank line, bounded by MaxHeaderBytes.
    if (readingTunnelReply_) {
        buffer_ += chunk;
        if (buffer_.contains("\r\n\r\n") || buffer_.contains("\n\n"))
            Finish(Wait::Done);
        else if (buffer_.size() > MaxHeaderBytes)
            Finish(Wait::Failed,
                   Messages::Say("The proxy's answer is larger than %1 bytes", "Ответ прокси больше %1 байт")
                       .arg(MaxHeaderBytes));
        return;
    }
    if (!headerDone_) {
        buffer_ += chunk;
        qsizetype end = buffer_.indexOf("\r\n\r\n");
        qsizetype skip = 4;
        // Bare line ends are looked for only before the first CR LF pair, so a
        // large body is not scanned for them.
        const qsizetype lfEnd = (end < 0 ? buffer_ : buffer_.left(end)).indexOf("\n\n");
        // The earlier of the two ends wins. "HTTP/1.0 200 OK\n\nbody" ends at the LF pair with
        // skip 2, while a CR LF header ends with skip 4.
        if (lfEnd >= 0 && (end < 0 || lfEnd < end)) {
            end = lfEnd;
            skip = 2;
        }
        if (end < 0) {
            if (buffer_.size() > MaxHeaderBytes)
                Finish(Wait::Failed, Messages::Say("The server's reply header is larger than %1 bytes",
                                                   "Заголовок ответа сервера больше %1 байт")
                                         .arg(MaxHeaderBytes));
            // Progress is signalled even while the header is still incomplete.
            emit PacketRecvd();
            return;
        }
        headerText_ = buffer_.left(end);
        // The bytes after the blank line are the start of the body.
        QByteArray first = buffer_.mid(end + skip);
        buffer_.clear();
        headerDone_ = true;
        // When parsing fails, Finish has already ended the wait.
        if (!ParseHeader())
            return;
        TakeBody(first);
    } else {
        TakeBody(chunk);
    }
}

void THttpSession::TakeBody(QByteArray data)
{
    // Bytes past Content-Length are dropped: with 100 declared and 90 received, a 20-byte chunk is
    // cut to 10.
    if (hasContentLength_ && bytesRecvd_ + data.size() > bytesTotal_)
        data.truncate(bytesTotal_ - bytesRecvd_);
    // Counted like the total: bytes of the body.
    bytesRecvd_ += data.size();
    // Only 200 replies go to the sink, so error pages and redirects stay in body_.
    const bool streamed = sink_ && statusCode_ == 200;
    // A body kept in memory stays within the default bound, whatever a sink's limit is.
    const qint64 limit = sink_ && !streamed ? qMin(maxBodyBytes_, DefaultMaxBodyBytes) : maxBodyBytes_;
    // The check comes before storing, so a chunk that crosses the limit is neither kept nor passed
    // to the sink.
    if (bytesRecvd_ > limit) {
        Finish(Wait::Failed,
               Messages::Say("The reply is larger than the limit of %1 bytes", "Ответ больше предела в %1 байт")
                   .arg(limit));
        return;
    }
    if (streamed) {
        QString why;
        // Empty chunks are not passed to the sink. A false return fails the transfer with the
        // sink's reason.
        if (!data.isEmpty() && !sink_(data, &why)) {
            Finish(Wait::Failed, why);
            return;
        }
    } else {
        body_ += data;
    }
    emit PacketRecvd();
    // Reaching Content-Length ends the wait without waiting for the server to close.
    if (hasContentLength_ && bytesRecvd_ >= bytesTotal_)
        Finish(Wait::Done);
}

bool THttpSession::ParseHeader()
{
    const qsizetype lineEnd = headerText_.indexOf('\n');
    const QByteArray statusLine = (lineEnd < 0 ? headerText_ : headerText_.left(lineEnd)).trimmed();
    const QList<QByteArray> parts = statusLine.split(' ');
    // The status is taken only when the second token has exactly three characters. Otherwise it
    // stays 0, and FetchOnce reports that there is no valid status line.
    if (parts.size() >= 2 && parts.at(0).startsWith("HTTP/") && parts.at(1).size() == 3)
        statusCode_ = parts.at(1).toInt();
    const QByteArray length = HeaderValue("Content-Length");
    if (!length.isEmpty()) {
        bool ok = false;
        const qint64 n = length.trimmed().toLongLong(&ok);
        // A negative or unreadable length is ignored, and the body then ends when the connection
        // closes.
        if (ok && n >= 0) {
            hasContentLength_ = true;
            bytesTotal_ = n;
        }
    }
    // A declared length above maxBodyBytes_ fails before any body is read.
    if (bytesTotal_ > maxBodyBytes_) {
        Finish(Wait::Failed,
               Messages::Say("The reply is larger than the limit of %1 bytes", "Ответ больше предела в %1 байт")
                   .arg(maxBodyBytes_));
        return false;
    }
    return true;
}

QByteArray THttpSession::HeaderValue(const QByteArray &name) const
{
    // The first line is the status line and is skipped. Trimming removes the CR of CR LF line
    // ends, the first matching header wins, and lines with no name before a colon are ignored.
    const QList<QByteArray> lines = headerText_.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}
