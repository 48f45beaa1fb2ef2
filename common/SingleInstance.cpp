/*
 * Builds the per-user lock path, falling back to the temp folder when no runtime folder is known,
 * and tries the lock once without waiting.
 */
#include "common/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

QString InstanceLockPath(const QString &name)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return QDir(dir).filePath(name + QStringLiteral(".lock"));
}

std::unique_ptr<QLockFile> TakeInstanceLock(const QString &name)
{
    auto lock = std::make_unique<QLockFile>(InstanceLockPath(name));
    // Zero turns off staleness by age, so only a lock whose owner process is gone is taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}
