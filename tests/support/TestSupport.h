#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A fresh temporary program directory that is also the working directory
// while the object lives; the previous working directory comes back after.
class TTempProgramDir
{
public:
    TTempProgramDir();
    ~TTempProgramDir();
    QString Path() const { return dir_.path(); }
    QString FilePath(const QString &rel) const { return dir_.filePath(rel); }

    // Writes bytes to a file below the directory, creating folders on the way.
    void Write(const QString &rel, const QByteArray &bytes) const;
    // Writes Windows-1251 lines (given as UTF-8 source text) with CR LF.
    void WriteLines(const QString &rel, const QStringList &lines) const;
    QByteArray Read(const QString &rel) const;

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Windows-1251 bytes of lines joined with CR LF after each.
QByteArray Cp1251Lines(const QStringList &lines);

// Removes the settings file so a test starts with a fresh store.
void ResetSettingsFile();

// Values of the settings file, read and written as the programs do.
void WriteSetting(const QString &section, const QString &name, const QString &text);
// "<missing>" for a value that is not there.
QString ReadSetting(const QString &section, const QString &name);
// The settings file's bytes.
QByteArray SettingsFileText();

// The library the "faketime" command preloads, empty when it is not installed.
// The command itself forks, so tests preload it directly and the process they
// start is the program under test.
QString FakeTimeLibrary();

// What a program run to its end printed and returned; exitCode is -1 when it
// crashed or did not end in time (it is killed then).
struct TProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};
// Runs a program in a folder (the test's own when empty) with nothing on its
// standard input, so nothing waits for a terminal's answer.
TProgramRun RunProgram(const QString &program, const QStringList &args, const QString &workingDir = QString(),
                       const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                       int timeoutMs = 60000);

// Every entry below dir (relative name -> bytes), folders as "name/", hidden
// and special files included: two snapshots compare whole folders.
QMap<QString, QByteArray> FolderSnapshot(const QString &dir);
