/*
 * Gives each fuzz target a disposable program directory and a way to fail as a crash.
 * TFuzzProgramDir seeds a temporary root with files outside its program folder, records them with
 * filesBelow, then makes the program folder the working directory. OutsideUntouched repeats the
 * same walk and compares it with that record. FuzzInitialize, reached through
 * LLVMFuzzerInitialize, must run before any input so settings go to a private folder. SplitParts
 * cuts one input into the pieces a target needs.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

namespace {
// Names under the root that the program never has a reason to touch: a week
// directory name, "dats.dat" and "times.dat" among them, so an escape that
// reaches them is seen.
const char *const OutsideFiles[] = {"dats.dat", "times.dat", "05012004/aplp.dat", "05012004/k1.txt",
                                    "keep/selpn", "program.txt"};

// Maps each entry's path relative to dir to its bytes. Folders get a trailing slash and no bytes,
// so an empty new folder still shows, and a symlink is kept under its own name. An entry equal to
// skip or below it is left out, but a sibling such as "programs" is kept.
QMap<QString, QByteArray> filesBelow(const QString &dir, const QString &skip)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(dir).relativeFilePath(path);
        if (!skip.isEmpty() && (rel == skip || rel.startsWith(skip + QLatin1Char('/'))))
            continue;
        QFile f(path);
        const QFileInfo info(path);
        // A file that cannot be opened is recorded as "<unreadable>", so taking away read access
        // alone also shows as a difference.
        if (info.isDir() && !info.isSymLink())
            out.insert(rel + QLatin1Char('/'), QByteArray());
        else
            out.insert(rel, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return out;
}
} // namespace

void FuzzFail(const char *file, int line, const QString &what)
{
    std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, qPrintable(what));
    // Flushed so the message is out before abort ends the process.
    std::fflush(stderr);
    std::abort();
}

void FuzzInitialize()
{
    // The statics live until exit. The variable is set before the application exists, so QSettings
    // on Unix sees the private folder from its first use.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // QCoreApplication keeps references to argc and argv, so they must outlive it.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

TFuzzProgramDir::TFuzzProgramDir() : previous_(QDir::currentPath())
{
    QDir root(root_.path());
    for (const char *rel : OutsideFiles) {
        const QString path = root.filePath(QLatin1String(rel));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray("outside ") + rel);
    }
    // The record is taken before the program folder exists and skips it anyway, so writes inside
    // the program folder never count as outside changes.
    outside_ = filesBelow(root_.path(), QStringLiteral("program"));
    root.mkdir(QStringLiteral("program"));
    QDir::setCurrent(Path());
}

TFuzzProgramDir::~TFuzzProgramDir()
{
    // The old working directory comes back first. root_ is destroyed after this body and removes
    // the tree, which needs owner write and execute on every folder.
    QDir::setCurrent(previous_);
    // Whatever a run left read-only must not keep the next run's root alive.
    QDirIterator it(root_.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!QFileInfo(path).isSymLink())
            QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::ReadOwner |
                                            QFile::ExeOwner);
    }
}

QString TFuzzProgramDir::Path() const
{
    return root_.filePath(QStringLiteral("program"));
}

void TFuzzProgramDir::Write(const QString &rel, const QByteArray &bytes) const
{
    // Parent folders of rel are made first. A fixture that cannot be written ends the run like a
    // broken promise.
    const QString path = Path() + QLatin1Char('/') + rel;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        FuzzFail(__FILE__, __LINE__, QStringLiteral("cannot write the fixture ") + path);
}

QByteArray TFuzzProgramDir::Read(const QString &rel) const
{
    QFile f(Path() + QLatin1Char('/') + rel);
    // A missing or unreadable file reads as empty, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool TFuzzProgramDir::Exists(const QString &rel) const
{
    return QFileInfo::exists(Path() + QLatin1Char('/') + rel);
}

bool TFuzzProgramDir::OutsideUntouched() const
{
    // Map equality catches a changed, removed or added entry alike.
    return filesBelow(root_.path(), QStringLiteral("program")) == outside_;
}

QMap<QString, QByteArray> TFuzzProgramDir::Snapshot() const
{
    return filesBelow(Path(), QString());
}

// For example, "a\n--8<--\nb" with count 3 gives "a", "b" and "". The marker takes the newline
// before it, so a marker on the very first line is not seen. At most count - 1 cuts are made, so
// with count 2 any later marker stays in the second part.
QList<QByteArray> SplitParts(const QByteArray &data, int count)
{
    // Parts are separated by a line "--8<--"; missing parts are empty.
    QList<QByteArray> parts;
    qsizetype start = 0;
    while (parts.size() < count - 1) {
        const qsizetype at = data.indexOf("\n--8<--\n", start);
        if (at < 0)
            break;
        parts.append(data.mid(start, at - start));
        // 8 is the marker's length, both newlines included.
        start = at + 8;
    }
    parts.append(data.mid(start));
    while (parts.size() < count)
        parts.append(QByteArray());
    return parts;
}

// libFuzzer calls this once before any input; ReplayMain calls FuzzInitialize itself.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInitialize();
    return 0;
}
