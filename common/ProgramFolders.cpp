#include "common/ProgramFolders.h"

#include "common/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

// The install's share and module folders relative to its bin folder, given by
// the build from the install layout, so an install tree works wherever it is put.
#ifndef SKARVEL_SHARE_FROM_BIN
#define SKARVEL_SHARE_FROM_BIN "../share/skarvel"
#endif
#ifndef SKARVEL_MODULES_FROM_BIN
#define SKARVEL_MODULES_FROM_BIN "../lib/skarvel"
#endif

namespace ProgramFolders {

namespace {

TLayout &current()
{
    static TLayout layout;
    return layout;
}

} // namespace

bool IsPortable(const QString &programDir)
{
    const QFileInfo dir(programDir);
    const QDir folder(programDir);
    // A copy made before the marker existed holds its week list beside the
    // programs; it stays portable, so its store is not left behind.
    return (QFileInfo::exists(folder.filePath(QLatin1String(PortableMarker))) ||
            QFileInfo::exists(folder.filePath(QStringLiteral("dats.dat")))) &&
           dir.isDir() && dir.isWritable();
}

QString InstalledDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("skarvel"));
}

TLayout Resolve(const QString &programDir, const QString &portableData)
{
    TLayout layout;
    layout.programs = QDir(programDir).absolutePath();
    layout.portable = IsPortable(programDir);
    if (layout.portable) {
        layout.data = QDir(portableData).absolutePath();
        layout.shipped = layout.data;
        layout.modules = layout.programs;
    } else {
        const QDir bin(layout.programs);
        layout.data = InstalledDataFolder();
        layout.shipped = QDir::cleanPath(bin.filePath(QStringLiteral(SKARVEL_SHARE_FROM_BIN)));
        layout.modules = QDir::cleanPath(bin.filePath(QStringLiteral(SKARVEL_MODULES_FROM_BIN)));
    }
    return layout;
}

QStringList EditableDefaults()
{
    return {QStringLiteral("links"), QStringLiteral("txt2jtv.ini")};
}

bool Prepare(const TLayout &layout, QString *error)
{
    if (layout.portable)
        return true;
    const QFileInfo data(layout.data);
    if (!data.isDir()) {
        // Only the user reads the selections and the settings that end up here.
        if (!QDir().mkpath(layout.data) ||
            !QFile::setPermissions(layout.data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            *error = Messages::Say("Cannot create the data folder \"%1\".", "Не удается создать папку данных \"%1\".")
                         .arg(layout.data);
            return false;
        }
    }
    for (const QString &name : EditableDefaults()) {
        const QString from = QDir(layout.shipped).filePath(name);
        const QString to = QDir(layout.data).filePath(name);
        if (QFileInfo::exists(to) || !QFileInfo::exists(from))
            continue;
        // Through a temporary name, so a failed copy never leaves half a file the next start would keep.
        const QString part = to + QStringLiteral(".part");
        QFile::remove(part);
        if (!QFile::copy(from, part) ||
            !QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner) || !QFile::rename(part, to)) {
            QFile::remove(part);
            *error = Messages::Say("Cannot copy \"%1\" into the data folder \"%2\".",
                                   "Не удается скопировать \"%1\" в папку данных \"%2\".")
                         .arg(from, layout.data);
            return false;
        }
    }
    return true;
}

void SetCurrent(const TLayout &layout)
{
    current() = layout;
}

const TLayout &Current()
{
    return current();
}

QString ShippedFile(const QString &name)
{
    const TLayout &layout = Current();
    return layout.portable ? name : QDir(layout.shipped).filePath(name);
}

} // namespace ProgramFolders
