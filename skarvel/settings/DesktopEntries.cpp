/*
 * Writes and removes freedesktop desktop entry files: a login autostart entry for the alarm
 * program and a desktop launcher for the main program, each pointing at an icon copied out of the
 * program's resources. The two public writers first refuse paths with control characters, then
 * install the icon, then build the entry text with ExecArgument for the Exec key and StringValue
 * for Path and Icon. They hand the text to WriteEntry, which creates the folder, writes the file
 * and optionally sets execute bits. Every failure returns false with a two-language message in
 * *error.
 */
#include "skarvel/settings/DesktopEntries.h"

#include "common/TextFile.h"
#include "common/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace DesktopEntries {

namespace {

// Creates the file's folder chain, writes the text as UTF-8 in one piece, and only then, when
// executable is set, adds execute bits for everyone to the permissions the file already has; each
// failing step sets *error and returns at once, so a failed permission change leaves the written
// file behind.
bool WriteEntry(const QString &path, const QString &text, bool executable, QString *error)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = Messages::Say("Cannot create the folder \"%1\".", "Не удается создать папку \"%1\".").arg(QFileInfo(path).absolutePath());
        return false;
    }
    if (!TextFile::WriteWhole(path, text.toUtf8(), error))
        return false;
    if (executable) {
        const QFileDevice::Permissions p = QFile::permissions(path) | QFileDevice::ExeOwner |
                                           QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        if (!QFile::setPermissions(path, p)) {
            *error = Messages::Say("Cannot make \"%1\" executable.", "Не удается сделать \"%1\" исполняемым.").arg(path);
            return false;
        }
    }
    return true;
}

// True for any character below space or for DEL, which covers line breaks and tabs; ExecArgument
// escapes none of these, and a line break in a path would end the entry's Exec line early.
bool HasControlCharacter(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// Copies one of the built-in icons into the user's icon folder, where the
// desktop finds it; its path goes into the entry's Icon key.
bool InstallIcon(const QString &name, QString *iconPath, QString *error)
{
    // The icons live in the program's Qt resources; a name with no such resource fails before
    // anything is written.
    QFile source(QStringLiteral(":/icons/%1.svg").arg(name));
    if (!source.open(QIODevice::ReadOnly)) {
        *error = Messages::Say("The icon \"%1\" is missing from the program.", "В программе нет значка \"%1\".").arg(name);
        return false;
    }
    const QString path = IconFilePath(name);
    // *iconPath is set only after the copy succeeded.
    if (!WriteEntry(path, QString::fromUtf8(source.readAll()), false, error))
        return false;
    *iconPath = path;
    return true;
}

QString Directory(const QString &dir)
{
    // Absolute, cleaned and ending in exactly one slash so a file name can be appended: a relative
    // "bin/../prog" resolves against the working directory to ".../prog/", while the root "/"
    // stays "/".
    QString d = QDir::cleanPath(QDir(dir).absolutePath());
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

} // namespace

QString AutostartFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart/Dromlet.desktop"));
}

bool AutostartReadByDesktop()
{
    const QString folder = QFileInfo(AutostartFilePath()).absolutePath();
    // Both sides are cleaned so a trailing slash or a ".." step does not make the same folder
    // compare unequal; a config location moved away from ~/.config gives false.
    return QDir::cleanPath(folder) == QDir::cleanPath(QDir::home().filePath(QStringLiteral(".config/autostart")));
}

QString LauncherFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
        .filePath(QStringLiteral("skarvel.desktop"));
}

QString IconFilePath(const QString &name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(name));
}

QString ExecArgument(const QString &argument)
{
    // Inside double quotes, ", `, $ and \ take a backslash; the string escape
    // then doubles every backslash, and % is the field-code character.
    QString quoted;
    for (QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Example: for x"y the loop gives x\"y, this line gives x\\"y and the result is "x\\"y"; 50%
    // becomes "50%%".
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString StringValue(const QString &value)
{
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char(' ') && i == 0)
            out += QLatin1String("\\s");
        else
            out += c;
    }
    return out;
}

bool WriteAutostart(const QString &programDir, bool minimized, QString *error)
{
    const QString dir = Directory(programDir);
    // Checked before the icon is installed, so a refused folder leaves no file written.
    if (HasControlCharacter(dir)) {
        *error = Messages::Say("The program folder \"%1\" cannot be written into an autostart entry.",
                                "Папку программы \"%1\" нельзя записать в элемент автозапуска.").arg(dir);
        return false;
    }
    QString icon;
    if (!InstallIcon(QStringLiteral("dromlet"), &icon, error))
        return false;
    // The program path is the one quoted argument; --minimized goes outside the quotes as a second
    // argument.
    QString exec = ExecArgument(dir + QStringLiteral("dromlet"));
    if (minimized)
        exec += QStringLiteral(" --minimized");
    // The multi-argument arg fills %1 to %3 in one pass, so a % or %2 inside the escaped paths is
    // not substituted again; Exec already carries its string escaping from ExecArgument.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Dromlet\n"
                                        "Comment=Announces the selected TV programmes of the day\n"
                                        "Exec=%1\n"
                                        "Path=%2\n"
                                        "Icon=%3\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(exec, StringValue(dir), StringValue(icon));
    return WriteEntry(AutostartFilePath(), text, false, error);
}

bool RemoveAutostart(QString *error)
{
    const QString path = AutostartFilePath();
    // A missing entry counts as success, so unticking twice is harmless.
    if (!QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!file.remove()) {
        *error = Messages::Say("Cannot remove \"%1\": %2", "Не удается удалить \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool WriteLauncher(const QString &executable, QString *error)
{
    const QFileInfo info(executable);
    const QString exe = info.absoluteFilePath();
    const QString dir = Directory(info.absolutePath());
    // Only the full path is checked; its folder is a prefix of it and is covered too.
    if (HasControlCharacter(exe)) {
        *error = Messages::Say("The program path \"%1\" cannot be written into a launcher.",
                                "Путь программы \"%1\" нельзя записать в ярлык.").arg(exe);
        return false;
    }
    QString icon;
    if (!InstallIcon(QStringLiteral("skarvel"), &icon, error))
        return false;
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Skarvel\n"
                                        "Exec=%1\n"
                                        "Path=%2\n"
                                        "Icon=%3\n"
                                        "Terminal=false\n")
                             .arg(ExecArgument(exe), StringValue(dir), StringValue(icon));
    // Only the launcher gets execute bits; the autostart entry and the icons are written without
    // them.
    return WriteEntry(LauncherFilePath(), text, true, error);
}

} // namespace DesktopEntries
