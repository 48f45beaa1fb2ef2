/*
 * Tests TSettingsStore against the INI file it names through FileName(): how stored text reads as
 * integers, flags and text, which lines each kind of write leaves in the file, that each write
 * reaches disk at once, how a failed write is reported, and how lock and temporary files left
 * beside the file are handled. init calls ResetSettingsFile before every test, and cleanup takes
 * away a folder left where the file should be, so one test's file does not reach the next. Most
 * steps open a fresh store, and every store works on the same file.
 */
#include "common/TSettingsStore.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QtTest>

// The settings store against its real INI file in a private config folder.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and again before each of its data rows.
    void init() { ResetSettingsFile(); }
    void cleanup();
    void readsAsEncoded_data();
    void readsAsEncoded();
    void writesAsText_data();
    void writesAsText();
    void everyWriteReachesTheFile();
    void failedWriteNamesTheValue();
    void deadWritersLeaveNothingBehind_data();
    void deadWritersLeaveNothingBehind();
    void liveWritersLockIsRespected();

private:
    // Reads the raw bytes of the file, empty when it cannot be opened, so tests see the lines as
    // written rather than values the store has parsed.
    static QByteArray fileText()
    {
        QFile f(TSettingsStore().FileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Writes a raw value the way a hand edit or an older program would.
    static void writeRaw(const QString &section, const QString &name, const QString &text)
    {
        TSettingsStore().WriteText(section, name, text);
    }
};

// failedWriteNamesTheValue puts a folder at the file's path; if one of its checks fails before it
// removes the folder, cleanup removes it here instead.
void TestSettingsStore::cleanup()
{
    const QString path = TSettingsStore().FileName();
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
}

void TestSettingsStore::readsAsEncoded_data()
{
    // A null row writes nothing, unlike the empty row, which writes an empty value.
    QTest::addColumn<QString>("stored"); // a null string: the value is missing
    QTest::addColumn<int>("integer");
    QTest::addColumn<bool>("flagDefaultFalse");
    QTest::addColumn<bool>("flagDefaultTrue");
    // Integers read with default 0, flags with the default given.
    QTest::newRow("8080") << "8080" << 8080 << true << true;
    // An integer is read only from wholly numeric text: "80a" gives the default 0.
    QTest::newRow("80a") << "80a" << 0 << false << true;
    QTest::newRow("missing") << QString() << 0 << false << true;
    // A flag is false only for "0"; any other number, negative included, reads as true, and text
    // that is not a number gives the flag's default.
    QTest::newRow("-5") << "-5" << -5 << true << true;
    QTest::newRow("flag 1") << "1" << 1 << true << true;
    QTest::newRow("flag 0") << "0" << 0 << false << false;
    QTest::newRow("flag 2") << "2" << 2 << true << true;
    QTest::newRow("flag x") << "x" << 0 << false << true;
    QTest::newRow("empty") << "" << 0 << false << true;
}

void TestSettingsStore::readsAsEncoded()
{
    QFETCH(QString, stored);
    QFETCH(int, integer);
    QFETCH(bool, flagDefaultFalse);
    QFETCH(bool, flagDefaultTrue);
    if (!stored.isNull())
        writeRaw(QStringLiteral("Proxy"), QStringLiteral("port"), stored);
    TSettingsStore store;
    QCOMPARE(store.ReadInteger(QStringLiteral("Proxy"), QStringLiteral("port"), 0), integer);
    QCOMPARE(store.ReadFlag(QStringLiteral("Proxy"), QStringLiteral("port"), false), flagDefaultFalse);
    QCOMPARE(store.ReadFlag(QStringLiteral("Proxy"), QStringLiteral("port"), true), flagDefaultTrue);
    // ReadText returns the stored text unchanged, empty included: the empty row expects "" and the
    // missing row expects "def".
    QCOMPARE(store.ReadText(QStringLiteral("Proxy"), QStringLiteral("port"), QStringLiteral("def")),
             stored.isNull() ? QStringLiteral("def") : stored);
    // A missing section reads as the default too.
    QCOMPARE(store.ReadText(QStringLiteral("Nowhere"), QStringLiteral("port"), QStringLiteral("def")),
             QStringLiteral("def"));
}

void TestSettingsStore::writesAsText_data()
{
    // kind picks the writer the row calls, and with it how value is converted.
    QTest::addColumn<int>("kind"); // 0 text, 1 integer, 2 flag
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("integer") << 1 << QVariant(8080) << QByteArray("port=8080");
    QTest::newRow("negative") << 1 << QVariant(-5) << QByteArray("port=-5");
    // Flags are written as the numbers 1 and 0.
    QTest::newRow("true") << 2 << QVariant(true) << QByteArray("port=1");
    QTest::newRow("false") << 2 << QVariant(false) << QByteArray("port=0");
    QTest::newRow("text") << 0 << QVariant(QStringLiteral("proxy.example")) << QByteArray("port=proxy.example");
    // The expected bytes include the newline, so nothing may follow the equal sign.
    QTest::newRow("empty text") << 0 << QVariant(QString()) << QByteArray("port=\n");
    // The file must hold the same bytes as this literal in the source, not an escaped form of the
    // text.
    QTest::newRow("cyrillic") << 0 << QVariant(QStringLiteral("Шрифт")) << QByteArray("port=Шрифт");
}

void TestSettingsStore::writesAsText()
{
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(QByteArray, line);
    TSettingsStore store;
    const QString s = QStringLiteral("Proxy"), n = QStringLiteral("port");
    const bool ok = kind == 0   ? store.WriteText(s, n, value.toString())
                    : kind == 1 ? store.WriteInteger(s, n, value.toInt())
                                : store.WriteFlag(s, n, value.toBool());
    QVERIFY(ok);
    const QByteArray text = fileText();
    // The section header must stand on a line of its own.
    QVERIFY2(text.contains("[Proxy]\n"), text.constData());
    QVERIFY2(text.contains(line), text.constData());
    // Read back through the store, the value is what was written.
    if (kind == 0)
        QCOMPARE(TSettingsStore().ReadText(s, n, QStringLiteral("def")), value.toString());
}

void TestSettingsStore::everyWriteReachesTheFile()
{
    TSettingsStore writer;
    QVERIFY(writer.WriteText(QStringLiteral("dromlet"), QStringLiteral("WavPath"), QStringLiteral("a.wav")));
    // Still open, and already on disk for another process to read.
    QVERIFY(fileText().contains("WavPath=a.wav"));
    QVERIFY(writer.WriteInteger(QStringLiteral("dromlet"), QStringLiteral("TimeSlideMin"), 7));
    QVERIFY(fileText().contains("TimeSlideMin=7"));

    // A second store that was open before the write sees it after Sync().
    TSettingsStore reader;
    // This reader is opened after both writes and sees the integer at once.
    QCOMPARE(reader.ReadInteger(QStringLiteral("dromlet"), QStringLiteral("TimeSlideMin"), 0), 7);
    QFile f(writer.FileName());
    // The section is appended around the store, as another process would write it; reader sees it
    // only after Sync reloads the file.
    QVERIFY(f.open(QIODevice::Append));
    f.write("[Other]\nvalue=42\n");
    f.close();
    reader.Sync();
    QCOMPARE(reader.ReadInteger(QStringLiteral("Other"), QStringLiteral("value"), 0), 42);
}

void TestSettingsStore::failedWriteNamesTheValue()
{
    TSettingsStore store;
    QVERIFY(store.WriteText(QStringLiteral("Main"), QStringLiteral("Lang"), QStringLiteral("eng")));
    // A folder where the file should be: nothing can be written.
    const QString path = store.FileName();
    // With the file gone and a folder of its name in its place, every write must fail.
    QVERIFY(QFile::remove(path));
    QVERIFY(QDir().mkpath(path));
    QVERIFY(!store.WriteText(QStringLiteral("Proxy"), QStringLiteral("host"), QStringLiteral("h")));
    // The error names the value as section and key joined by one backslash, "Proxy\host"; the
    // literal doubles it for C++.
    QVERIFY2(store.LastError().contains(QStringLiteral("Proxy\\host")), qPrintable(store.LastError()));
    QVERIFY(!store.WriteInteger(QStringLiteral("Proxy"), QStringLiteral("port"), 1));
    QVERIFY2(store.LastError().contains(QStringLiteral("Proxy\\port")), qPrintable(store.LastError()));

    // Once the cause is gone, writing works again.
    QVERIFY(QDir(path).removeRecursively());
    QVERIFY(store.WriteFlag(QStringLiteral("Proxy"), QStringLiteral("proxy"), true));
    // A successful write clears the error of the failed ones before it.
    QVERIFY(store.LastError().isEmpty());
    QVERIFY(fileText().contains("proxy=1"));
}

void TestSettingsStore::deadWritersLeaveNothingBehind_data()
{
    // The lock text is what a dead writer left in the lock file, and the age is how long ago it
    // was last modified.
    QTest::addColumn<QByteArray>("lockText");
    QTest::addColumn<int>("lockAgeSeconds");
    // Killed between creating the lock file and naming itself in it.
    QTest::newRow("empty lock, old") << QByteArray() << 60;
    // Even an empty lock modified just now must be cleared without waiting for it to age.
    QTest::newRow("empty lock, just left") << QByteArray() << 0;
    // The lock holds only part of a process id.
    QTest::newRow("torn lock") << QByteArray("12") << 60;
    // Killed while holding it: the owner named there is gone.
    QTest::newRow("lock of a finished process") << QByteArray("999999999\nskarvel\n") << 0;
}

void TestSettingsStore::deadWritersLeaveNothingBehind()
{
    QFETCH(QByteArray, lockText);
    QFETCH(int, lockAgeSeconds);
    const QString path = TSettingsStore().FileName();
    {
        TSettingsStore store;
        QVERIFY(store.WriteText(QStringLiteral("Main"), QStringLiteral("Lang"), QStringLiteral("eng")));
    }
    auto put = [](const QString &file, const QByteArray &bytes) {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const QString dir = QFileInfo(path).absolutePath();
    // The lock is written first and then dated back by lockAgeSeconds; setFileTime needs the file
    // open.
    QVERIFY(put(path + QStringLiteral(".lock"), lockText));
    QFile lock(path + QStringLiteral(".lock"));
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-lockAgeSeconds), QFileDevice::FileModificationTime));
    lock.close();
    // A temporary named after the settings file with a six-character suffix stands for a half-done
    // replace; its "half" value must not replace the "rus" written below.
    QVERIFY(put(path + QStringLiteral(".Ab12Cd"), "[Main]\nLang=half"));
    // The same suffix on another file's name must stay: only leftovers of this store's file are
    // removed.
    QVERIFY(put(dir + QStringLiteral("/other.conf.Ab12Cd"), "not ours"));

    // Half a minute is what QSettings alone would wait; a few seconds is the
    // most this may take even on a loaded machine.
    QElapsedTimer timer;
    timer.start();
    TSettingsStore store;
    QVERIFY(store.WriteText(QStringLiteral("Main"), QStringLiteral("Lang"), QStringLiteral("rus")));
    // The bound is 15000 ms, well under the half minute named above.
    QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(store.ReadText(QStringLiteral("Main"), QStringLiteral("Lang")), QStringLiteral("rus"));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".Ab12Cd")));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".lock")));
    QVERIFY(QFileInfo::exists(dir + QStringLiteral("/other.conf.Ab12Cd")));
    QFile::remove(dir + QStringLiteral("/other.conf.Ab12Cd"));
}

void TestSettingsStore::liveWritersLockIsRespected()
{
    // The fresh store is used only for the file's name.
    const QString path = TSettingsStore().FileName();
    // QLockFile needs the folder to exist before it can make the lock in it.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QLockFile held(path + QStringLiteral(".lock"));
    // tryLock(0) takes the lock without waiting; held by this live process, the lock is not stale.
    QVERIFY(held.tryLock(0));
    QFile temporary(path + QStringLiteral(".Xy34Zw"));
    QVERIFY(temporary.open(QIODevice::WriteOnly));
    temporary.close();
    // Opening waits a little for the writer, then leaves its files alone.
    TSettingsStore store;
    // The temporary beside a live lock must survive the store's opening.
    QVERIFY(QFileInfo::exists(path + QStringLiteral(".Xy34Zw")));
    // The lock is let go before writing, so the write can take it.
    held.unlock();
    QVERIFY(store.WriteText(QStringLiteral("Main"), QStringLiteral("Lang"), QStringLiteral("eng")));
    QFile::remove(path + QStringLiteral(".Xy34Zw"));
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settingsstore.moc"
