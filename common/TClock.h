#pragma once

#include <QDateTime>

// Everything that asks for "now" asks this object, so tests can set the time.
class TClock
{
public:
    virtual ~TClock() = default;
    virtual QDateTime Now() const;

    static TClock &Instance();
    // Tests install their own clock; nullptr restores the system clock.
    static void SetInstance(TClock *clock);
};

// A clock that stands still until told otherwise.
class TFixedClock : public TClock
{
public:
    explicit TFixedClock(const QDateTime &now) : now_(now) {}
    QDateTime Now() const override { return now_; }
    void Set(const QDateTime &now) { now_ = now; }
    void AddSecs(qint64 s) { now_ = now_.addSecs(s); }

private:
    QDateTime now_;
};
