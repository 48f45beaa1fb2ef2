#pragma once

#include <QString>

// The program's places on the desktop: the login autostart entry of the
// alarm program and the launcher of the main program, as freedesktop.org
// desktop entry files.
namespace DesktopEntries {

// "Dromlet.desktop" in the user's autostart folder.
QString AutostartFilePath();
// True when the autostart entry goes where a desktop session reads it, the
// user's ~/.config/autostart; a program run with settings of its own (the
// demo) writes it where no desktop looks.
bool AutostartReadByDesktop();
// "skarvel.desktop" in the user's desktop folder.
QString LauncherFilePath();

// Where the built-in icon of that name ("skarvel", "dromlet") is put for the
// entries: the user's icon folder.
QString IconFilePath(const QString &name);

// Writes the autostart entry that starts programDir/dromlet in programDir,
// with "--minimized" when it is to start in the tray.
bool WriteAutostart(const QString &programDir, bool minimized, QString *error);
// Removes the entry; a missing entry is no error.
bool RemoveAutostart(QString *error);

// Writes the launcher of the executable, run in its own directory, made executable.
bool WriteLauncher(const QString &executable, QString *error);

// One argument of an Exec line, quoted and escaped as desktop entries require.
QString ExecArgument(const QString &argument);
// A string value with the escapes of desktop entries (\\, \s, \n, \t, \r).
QString StringValue(const QString &value);

} // namespace DesktopEntries
