#pragma once

// "skarvel --import GUIDE": opens an XMLTV guide into the week store of the
// working directory without a window, for scripts and a terminal, and says
// what it did. It refuses while the window runs, since the window keeps the
// week list in memory and would later write it back without the new weeks.
namespace ImportCommand {

// The exit code: 0 done (or the usage shown), 1 bad command line, 2 unreadable guide, 3 a file
// could not be written, 4 the window is running, 5 cancelled.
int Run(int argc, char *argv[]);

} // namespace ImportCommand
