#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

// Shared by the fuzz targets: each target defines LLVMFuzzerTestOneInput; it
// is linked either with libFuzzer or with ReplayMain.cpp, which runs it over
// corpus files.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// A broken promise ends the run at once, as a crash, so libFuzzer keeps the
// input and a replay fails with the reason.
[[noreturn]] void FuzzFail(const char *file, int line, const QString &what);
#define FUZZ_CHECK(condition, what)                                                                                   \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            FuzzFail(__FILE__, __LINE__, QStringLiteral("%1: %2").arg(QLatin1String(#condition), (what)));             \
    } while (false)

// Called once before the first input: a core application, and a private
// settings folder so no target can reach the user's settings.
void FuzzInitialize();

// A fresh program directory that is the working directory while the object
// lives. Beside it, inside the same temporary root, lie files that belong to
// nobody ("outside"); OutsideUntouched() tells whether they are all still
// there, unchanged, and nothing new appeared next to them.
class TFuzzProgramDir
{
public:
    TFuzzProgramDir();
    ~TFuzzProgramDir();
    QString Path() const;
    void Write(const QString &rel, const QByteArray &bytes) const;
    QByteArray Read(const QString &rel) const;
    bool Exists(const QString &rel) const;
    bool OutsideUntouched() const;
    // Every file below the program directory, relative path to content.
    QMap<QString, QByteArray> Snapshot() const;

private:
    QTemporaryDir root_;
    QString previous_;
    QMap<QString, QByteArray> outside_;
};

// Splits fuzz input into parts at a marker line, so one input can carry
// a file and the arguments of the operation run on it.
QList<QByteArray> SplitParts(const QByteArray &data, int count);
