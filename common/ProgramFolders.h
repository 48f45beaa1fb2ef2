#pragma once

#include <QString>
#include <QStringList>

// Where both programs keep their data and find the files they ship, decided in
// one place. A portable folder (writable, with the marker file beside the
// executables, as build/program and the demo are) keeps everything together as
// it always has. An installed program lives where its user may not write: the
// user's data goes to $XDG_DATA_HOME/skarvel, the shipped files are read from
// the install's share folder and the modules from its library folder.
namespace ProgramFolders {

// The file whose presence beside the executables makes a folder portable.
inline const char *PortableMarker = "skarvel.portable";

struct TLayout
{
    bool portable = true;
    // The executables' folder.
    QString programs;
    // The week store, "times.dat", the caches, "links", "txt2jtv.ini".
    QString data;
    // Read-only files: the help pages, the chime, the default "links" and "txt2jtv.ini".
    QString shipped;
    // "skarvel_web.so" and "dromlet_sound.so".
    QString modules;
};

// True when programDir holds the marker (or, copied before there was one, a
// week list "dats.dat") and its user may write into it.
bool IsPortable(const QString &programDir);

// The installed data folder: $XDG_DATA_HOME/skarvel, ~/.local/share/skarvel without it.
QString InstalledDataFolder();

// portableData is where a portable program keeps its data: the main program's
// working directory, the alarm's own folder.
TLayout Resolve(const QString &programDir, const QString &portableData);

// Files the program ships that the user may edit: copied into the data folder
// when it lacks them, never over the user's own.
QStringList EditableDefaults();

// An installed layout's data folder is created (mode 0700) and given the
// editable defaults it lacks; a portable one is left as it is. False, with a
// message, when the folder cannot be made or a default cannot be copied.
bool Prepare(const TLayout &layout, QString *error);

// The layout in force for this process, set once at start; until then (tests
// that build the window in a folder of their own) a portable one.
void SetCurrent(const TLayout &layout);
const TLayout &Current();

// A shipped file by its relative name ("help/skarvel-en.html"): relative to
// the working directory when portable, as it always was; absolute otherwise.
QString ShippedFile(const QString &name);

} // namespace ProgramFolders
