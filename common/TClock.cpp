/*
 * Instance points at a static system clock reading local wall time until a test installs another.
 */
#include "common/TClock.h"

namespace {
TClock systemClock;
TClock *current = &systemClock;
} // namespace

QDateTime TClock::Now() const
{
    return QDateTime::currentDateTime();
}

TClock &TClock::Instance()
{
    return *current;
}

void TClock::SetInstance(TClock *clock)
{
    current = clock ? clock : &systemClock;
}
