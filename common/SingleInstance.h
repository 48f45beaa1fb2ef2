#pragma once

#include <QString>

// The lock file that keeps one instance of a program per user: the name in the
// user's runtime folder, so one user's copy never blocks another user's.
QString InstanceLockPath(const QString &name);
