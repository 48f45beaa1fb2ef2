/*
 * Helpers shared by the tests. They provide a temporary program folder that is the working
 * directory while it lives, fixture writers that produce the programs' line encoding, and access
 * to the user settings file through the same store the programs use. They also run a program with
 * a timeout and snapshot a folder for whole-tree comparison. Each settings helper opens a fresh
 * TSettingsStore, so it sees what a test or a program wrote before.
 */
#include "tests/support/TestSupport.h"

#include "common/TSettingsStore.h"
#include "common/TextFile.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QFileInfo>
#include <QtTest>

// dir_ is declared first, so it already exists when previous_ records the old working directory
// and the switch happens.
TTempProgramDir::TTempProgramDir() : previous_(QDir::currentPath())
{
    QDir::setCurrent(dir_.path());
}

TTempProgramDir::~TTempProgramDir()
{
    // Runs before dir_ is destroyed, so the temporary folder is no longer the working directory
    // when it is removed.
    QDir::setCurrent(previous_);
}

void TTempProgramDir::Write(const QString &rel, const QByteArray &bytes) const
{
    const QString path = dir_.filePath(rel);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // Truncate replaces an earlier fixture completely; a file that cannot be opened aborts the
    // run.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write fixture %s", qPrintable(path));
    f.write(bytes);
}

void TTempProgramDir::WriteLines(const QString &rel, const QStringList &lines) const
{
    Write(rel, Cp1251Lines(lines));
}

QByteArray TTempProgramDir::Read(const QString &rel) const
{
    QFile f(dir_.filePath(rel));
    // A missing or unreadable file reads as empty, just like an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

QByteArray Cp1251Lines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += TextFile::Encode(l) + "\r\n";
    return out;
}

void ResetSettingsFile()
{
    // Cleared through QSettings first: Qt caches a settings file per process,
    // and removing the file alone can leave the old values in that cache.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Plinvast", "skarvel");
    settings.clear();
    settings.sync();
    QFile::remove(settings.fileName());
}

void WriteSetting(const QString &section, const QString &name, const QString &text)
{
    TSettingsStore().WriteText(section, name, text);
}

QString ReadSetting(const QString &section, const QString &name)
{
    return TSettingsStore().ReadText(section, name, QStringLiteral("<missing>"));
}

QByteArray SettingsFileText()
{
    QFile f(TSettingsStore().FileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString FakeTimeLibrary()
{
    // Looks in each folder directly below /usr/lib and returns the first one that holds the
    // library, in entryList's name order.
    for (const QString &dir : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString lib = QStringLiteral("/usr/lib/%1/faketime/libfaketime.so.1").arg(dir);
        if (QFile::exists(lib))
            return lib;
    }
    return QString();
}

TProgramRun RunProgram(const QString &program, const QStringList &args, const QString &workingDir,
                       const QProcessEnvironment &env, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    // A null standard input makes any read return end of file at once instead of blocking.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    TProgramRun r;
    // On timeout the process is killed, and the result keeps exitCode -1 with empty output.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    // A crash maps to -1. Output is read only after the program ends and is decoded as UTF-8.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QMap<QString, QByteArray> FolderSnapshot(const QString &dir)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(dir).relativeFilePath(path);
        // A folder gets a key ending in / and no bytes, so an empty or removed folder still shows
        // up in a comparison.
        if (QFileInfo(path).isDir()) {
            out.insert(rel + QLatin1Char('/'), QByteArray());
            continue;
        }
        QFile f(path);
        out.insert(rel, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return out;
}
