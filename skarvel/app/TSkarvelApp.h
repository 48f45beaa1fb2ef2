#pragma once

#include "common/SingleInstance.h"

// Program entry: one instance per user, then the main window until it closes.
int RunSkarvel(int argc, char *argv[]);
// The application's name, version and icon, set once the application exists.
void SetUpSkarvelApplication();
