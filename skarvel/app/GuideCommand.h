#pragma once

// "skarvel --add-guide URL [--time-zone Z] [--day-start H] [--every HOURS]"
// and "skarvel --refresh [--all]": guide addresses kept current from a script,
// a cron line or a systemd timer, without the window. Both refuse while the
// window runs, as --import does: it keeps the week list and the address rows
// in memory.
namespace GuideCommand {

// True when the command line asks for one of the two.
bool Requested(int argc, char *argv[]);

// The exit code: 0 done, 1 bad command line, 2 an address failed to refresh,
// 3 the settings could not be written, 4 the window is running.
int Run(int argc, char *argv[]);

} // namespace GuideCommand
