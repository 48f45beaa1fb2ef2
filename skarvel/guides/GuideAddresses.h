#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class TSettingsStore;

// One XMLTV address the guide is refreshed from, with how it is imported and
// what its last refresh did. Kept in section Guides of the settings file.
struct TGuideAddress
{
    static constexpr int DefaultEveryHours = 12;
    static constexpr int DefaultLimitMegabytes = 500;
    // Failures in a row after which the address is tried only once per interval.
    static constexpr int FailuresBeforeBackOff = 3;
    // Between two tries of an address that failed fewer times than that.
    static constexpr int RetryMinutes = 15;

    QString url;
    QString zone;              // as the import takes it; empty: the system's
    int dayStartHour = 6;
    int everyHours = DefaultEveryHours;
    int limitMegabytes = DefaultLimitMegabytes;

    // The validators of the last reply imported, sent with the next request.
    QByteArray etag;
    QByteArray lastModified;
    QDateTime lastGood;        // last refresh that ended well (new guide or unchanged)
    QDateTime lastTry;         // last refresh, whatever its end
    int failures = 0;          // failed refreshes in a row
    QString error;             // the reason of the last failure
    bool unchanged = false;    // the last good refresh found the guide unchanged
    int weeks = 0;             // what the last imported guide brought
    int channels = 0;

    qint64 LimitBytes() const { return qint64(limitMegabytes) * 1024 * 1024; }
};

namespace GuideAddresses {

// The addresses in the order the user added them.
QList<TGuideAddress> Load(TSettingsStore &settings);
// Writes the whole list with one sync; false when the file could not be written.
bool Save(TSettingsStore &settings, const QList<TGuideAddress> &addresses);

// Empty when the address can be fetched; otherwise why not, in words.
QString CheckUrl(const QString &url);
// Empty when the options can be used; otherwise why not.
QString CheckOptions(const TGuideAddress &address);

// The address is refreshed now: its last good refresh is older than its
// interval and it is not waiting after failures (a short wait after one or
// two, a whole interval after three in a row).
bool IsDue(const TGuideAddress &address, const QDateTime &now);
// When it will be due next (invalid: now).
QDateTime NextRefresh(const TGuideAddress &address);

// What the row says: when it was last refreshed and what that brought, or
// the last error (and plainly so after three failures in a row).
QString StateText(const TGuideAddress &address);

} // namespace GuideAddresses
