#pragma once

#include <QString>

// The lock file that keeps one instance per user: the name in the user's runtime folder.
QString InstanceLockPath(const QString &name);

// Program entry: one instance per user, then the main window until it closes.
int RunSkarvel(int argc, char *argv[]);
