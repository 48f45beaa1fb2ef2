#pragma once

#include "common/SingleInstance.h"

#include <QString>
#include <QStringList>
#include <vector>

// One option of the command line: its names ("h", "help"), the name of its
// value in both languages (none for a switch) and its line of help. Adding an
// option is adding a row to CommandOptions().
struct TCommandOption
{
    QStringList names;
    const char *valueEnglish = nullptr;
    const char *valueRussian = nullptr;
    const char *helpEnglish = "";
    const char *helpRussian = "";
};

// What a command line asks the program to do.
struct TCommandLine
{
    enum class TAction { Window, Import, Help, Version, Error };
    TAction action = TAction::Window;
    // Why the command line was refused (Error), in the interface language.
    QString error;
};

// The options the program takes, in the order --help lists them.
const std::vector<TCommandOption> &CommandOptions();

// Reads a command line (the program's name first). Qt's own window options
// (-platform, -style, ...) pass through to the application.
TCommandLine ParseCommandLine(const QStringList &arguments);

// The usage with a line for every option, in the interface language in force.
QString UsageText();

// Program entry: the command line, one instance per user, the data folder,
// then the main window until it closes.
int RunSkarvel(int argc, char *argv[]);
// The application's name, version and icon, set once the application exists.
void SetUpSkarvelApplication();
