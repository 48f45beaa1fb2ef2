#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// The lock file that keeps one instance of a program per user: the name in the
// user's runtime folder, so one user's copy never blocks another user's.
QString InstanceLockPath(const QString &name);

// Takes the program's instance lock at once; null while another instance
// holds it. A lock left by a crashed instance is taken over. Keep the lock
// until the process ends.
std::unique_ptr<QLockFile> TakeInstanceLock(const QString &name);
