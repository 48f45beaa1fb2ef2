#pragma once

#include "skarvel/guides/GuideAddresses.h"

#include <QByteArray>
#include <QString>

class THttpSession;
class QIODevice;

// Writes a guide as it arrives: gzip data (a .gz file or a reply sent with
// Content-Encoding: gzip, told by its magic bytes) is unpacked on the way, so
// neither form is ever held whole in memory. The unpacked size is bounded too.
class TGuideWriter
{
public:
    TGuideWriter(QIODevice &out, qint64 limitBytes);
    ~TGuideWriter();
    TGuideWriter(const TGuideWriter &) = delete;
    TGuideWriter &operator=(const TGuideWriter &) = delete;

    bool Write(const QByteArray &bytes, QString *error);
    // The reply has ended: false when a gzip stream stopped short.
    bool Finish(QString *error);
    qint64 Written() const { return written_; }

private:
    bool Put(const char *data, qint64 size, QString *error);
    bool Inflate(const QByteArray &bytes, QString *error);

    QIODevice &out_;
    qint64 limit_;
    qint64 written_ = 0;
    QByteArray head_;          // the first bytes, until gzip or not is known
    bool decided_ = false;
    bool gzip_ = false;
    bool streamEnded_ = false;
    struct TInflater;
    TInflater *inflater_ = nullptr;
};

// One fetch of a guide address over an open session.
struct TGuideFetchResult
{
    enum class Kind { Fetched, NotModified, Failed };
    Kind kind = Kind::Failed;
    QString error;
    // The validators of the reply, for the next request.
    QByteArray etag;
    QByteArray lastModified;
    qint64 bytes = 0;          // the guide's size as written
};

namespace GuideFetch {

// The longest a whole fetch may take, whatever the server does.
constexpr int DefaultTotalSeconds = 30 * 60;

// Fetches the address into out (an open, empty file): follows redirects
// (never from https to http), asks only for a change when the address has
// validators, stops at its size limit and after totalSeconds. On failure out
// holds nothing to be used.
TGuideFetchResult Fetch(THttpSession &session, const TGuideAddress &address, QIODevice &out,
                        int totalSeconds = DefaultTotalSeconds);

} // namespace GuideFetch
