/*
 * Streams one guide reply into a device. Fetch sets the session up for a single request
 * (validators, strict redirects, a body size cap, an optional overall time limit, and a body sink
 * into a TGuideWriter), runs Get, restores the session, then judges the status. TGuideWriter tells
 * gzip from plain data by the first two bytes and passes every output byte through Put, which
 * enforces the unpacked size limit. Finish must follow the last Write: it flushes bytes still
 * undecided and detects a cut-off gzip stream.
 */
#include "skarvel/guides/GuideFetch.h"

#include "common/Messages.h"
#include "skarvel/net/THttpSession.h"

#include <QIODevice>
#include <zlib.h>

// The zlib state is declared only here, so the header can name it without including zlib.h.
struct TGuideWriter::TInflater
{
    z_stream z{};
};

TGuideWriter::TGuideWriter(QIODevice &out, qint64 limitBytes) : out_(out), limit_(limitBytes)
{
}

TGuideWriter::~TGuideWriter()
{
    if (inflater_) {
        inflateEnd(&inflater_->z);
        delete inflater_;
    }
}

bool TGuideWriter::Put(const char *data, qint64 size, QString *error)
{
    // The check is made before writing, so a chunk that would cross the limit is written not at
    // all. With a 1 MB limit and 10 bytes to spare, a 64 KB chunk is refused whole.
    if (written_ + size > limit_) {
        *error = Messages::Say("The guide is larger than the limit of %1 MB set for this address",
                               "Телепрограмма больше предела в %1 МБ, заданного для этого адреса")
                     .arg(limit_ / (1024 * 1024));
        return false;
    }
    // A short write counts as a failure, just as an error does.
    if (out_.write(data, size) != size) {
        *error = Messages::Say("Cannot write the guide to disk: %1", "Не удается записать телепрограмму на диск: %1")
                     .arg(out_.errorString());
        return false;
    }
    written_ += size;
    return true;
}

bool TGuideWriter::Inflate(const QByteArray &bytes, QString *error)
{
    // Called only once Write has created inflater_, that is, when gzip_ is set.
    z_stream &z = inflater_->z;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    char buffer[64 * 1024];
    while (z.avail_in > 0) {
        if (streamEnded_) {
            // Another gzip member follows, as concatenated .gz files have.
            inflateReset(&z);
            streamEnded_ = false;
        }
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof buffer;
        // Each round unpacks into the buffer and hands whatever came out to Put. Z_BUF_ERROR while
        // output space remains means the input so far is used up without progress, so the loop
        // waits for the next chunk.
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
            *error = Messages::Say("The guide's gzip data is damaged (%1)", "Сжатые данные телепрограммы повреждены (%1)")
                         .arg(QString::fromLatin1(z.msg ? z.msg : "inflate"));
            return false;
        }
        if (!Put(buffer, qint64(sizeof buffer - z.avail_out), error))
            return false;
        if (rc == Z_STREAM_END)
            streamEnded_ = true;
        else if (rc == Z_BUF_ERROR && z.avail_out > 0)
            break;
    }
    return true;
}

bool TGuideWriter::Write(const QByteArray &bytes, QString *error)
{
    // Bytes are held in head_ until at least two have arrived, so a one-byte first chunk decides
    // nothing yet.
    if (!decided_) {
        head_ += bytes;
        if (head_.size() < 2)
            return true;
        decided_ = true;
        gzip_ = uchar(head_.at(0)) == 0x1f && uchar(head_.at(1)) == 0x8b;
        if (gzip_) {
            inflater_ = new TInflater;
            // 16 + window bits: gzip framing only.
            if (inflateInit2(&inflater_->z, 16 + MAX_WBITS) != Z_OK) {
                *error = Messages::Say("Cannot unpack the guide", "Не удается распаковать телепрограмму");
                return false;
            }
        }
        // The bytes are copied out first, because head_ is cleared before they are processed.
        const QByteArray first = head_;
        head_.clear();
        return gzip_ ? Inflate(first, error) : Put(first.constData(), first.size(), error);
    }
    return gzip_ ? Inflate(bytes, error) : Put(bytes.constData(), bytes.size(), error);
}

bool TGuideWriter::Finish(QString *error)
{
    // A reply shorter than two bytes never reached a decision and is written as plain data.
    if (!decided_ && !head_.isEmpty() && !Put(head_.constData(), head_.size(), error))
        return false;
    // A gzip reply that never reached Z_STREAM_END is refused even when some of it was written.
    if (gzip_ && !streamEnded_) {
        *error = Messages::Say("The guide's gzip data ends too early: the file is truncated",
                               "Сжатые данные телепрограммы обрываются: файл не полон");
        return false;
    }
    // Zero bytes fail too, including a gzip stream that unpacks to nothing.
    if (written_ == 0) {
        *error = Messages::Say("The server sent an empty guide", "Сервер прислал пустую телепрограмму");
        return false;
    }
    return true;
}

namespace GuideFetch {

TGuideFetchResult Fetch(THttpSession &session, const TGuideAddress &address, QIODevice &out, int totalSeconds)
{
    TGuideFetchResult result;
    TGuideWriter writer(out, address.LimitBytes());
    QList<QPair<QByteArray, QByteArray>> validators;
    if (!address.etag.isEmpty())
        validators.append({"If-None-Match", address.etag});
    if (!address.lastModified.isEmpty())
        validators.append({"If-Modified-Since", address.lastModified});
    session.SetExtraHeaders(validators);
    session.SetStrictRedirects(true);
    // Counted before unpacking as well: a reply may not carry more than the limit either.
    session.SetMaxBodyBytes(address.LimitBytes());
    // The sink holds the local writer by reference. It is cleared right after Get, before writer
    // goes out of scope.
    session.SetBodySink([&writer](const QByteArray &bytes, QString *error) { return writer.Write(bytes, error); });

    // The session's idle time-out watches for silence, its overall limit for a
    // server that keeps sending slowly for ever; a guide may take longer than
    // other transfers.
    const qint64 limitBefore = session.OverallLimitSetting();
    if (totalSeconds > 0)
        session.SetOverallLimitMs(qint64(totalSeconds) * 1000);

    QString error;
    const bool got = session.Get(address.url, &error);
    // The session is restored on success and failure alike, before any status is examined.
    session.SetBodySink({});
    session.SetExtraHeaders({});
    session.SetStrictRedirects(false);
    session.SetMaxBodyBytes(THttpSession::DefaultMaxBodyBytes);
    session.SetOverallLimitMs(limitBefore);

    if (!got) {
        result.error = error;
        return result;
    }
    // A 304 keeps the validators already stored, so the next request asks the same question.
    if (session.StatusCode() == 304) {
        result.kind = TGuideFetchResult::Kind::NotModified;
        result.etag = address.etag;
        result.lastModified = address.lastModified;
        return result;
    }
    if (session.StatusCode() != 200) {
        const QByteArray header = session.HeaderText();
        // The error quotes only the first line of the reply header, the status line.
        const QByteArray statusLine = header.left(header.indexOf('\n')).trimmed();
        result.error = Messages::Say("The server answered \"%1\"", "Сервер ответил «%1»")
                           .arg(QString::fromLatin1(statusLine));
        return result;
    }
    // Finish is reached only for a 200 reply; other statuses never check the written data.
    if (!writer.Finish(&error)) {
        result.error = error;
        return result;
    }
    result.kind = TGuideFetchResult::Kind::Fetched;
    result.etag = session.ReplyHeader("ETag");
    result.lastModified = session.ReplyHeader("Last-Modified");
    result.bytes = writer.Written();
    return result;
}

} // namespace GuideFetch
