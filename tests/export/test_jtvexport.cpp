/*
 * Checks JtvExport by reading back the zip it writes, which holds one .pdt and one .ndx per
 * channel, with code independent of the exporter. readArchive takes the flag bits straight from
 * the central directory bytes and gets names and data through libzip. readJtv decodes index
 * records and titles on its own. Further tests cover the FILETIME conversion, the encoding of
 * entry names, the rules that make names safe and unique, and failures that must leave no file
 * behind.
 */
#include "skarvel/export/JtvExport.h"
#include "tests/support/TestSupport.h"

#include <QStringDecoder>
#include <QtEndian>
#include <QtTest>

#include <zip.h>

using namespace WeekExport;

namespace {

// Builds a UTC moment, so expected starts do not depend on the machine's time zone.
QDateTime at(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

// Makes a channel from (start, title) pairs with empty descriptions; entry names follow name, as
// roundTrip shows, so every channel shares the same fileName.
TChannelWeek channel(const QString &name, const QList<QPair<QDateTime, QString>> &programmes)
{
    TChannelWeek c;
    c.name = name;
    c.fileName = "f.txt";
    for (const auto &p : programmes)
        c.programmes.append({p.first, p.second, QString()});
    return c;
}

// The archive as a reader sees it: entry names as stored (raw bytes), whether
// any entry is marked UTF-8, whether all are made "by DOS" (so unmarked names
// are read in the DOS code page), and each entry's contents.
struct Archive
{
    QList<QByteArray> names;
    QList<QByteArray> contents;
    bool anyUtf8Flag = false;
    bool allMadeByDos = true;
};

// Fills out and returns true only if the file opens, libzip opens it and every entry reads back in
// full; flags come from the raw bytes, names and data from libzip.
bool readArchive(const QString &path, Archive *out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // General-purpose flag bit 11 and the host of "version made by" (0: DOS)
    // of each central directory header.
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4)) {
        // Header offset 8 is the little-endian flag word and offset 5 the high byte of "version
        // made by"; the search resumes 4 bytes on, past the signature just found.
        out->anyUtf8Flag |= (qFromLittleEndian<quint16>(bytes.constData() + at + 8) & 0x0800) != 0;
        out->allMadeByDos &= bytes.at(at + 5) == 0;
    }

    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return false;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        // ZIP_FL_ENC_RAW returns the stored bytes undecoded, so each test decodes them with the
        // code page it expects.
        out->names.append(QByteArray(zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_RAW)));
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t *file = zip_fopen_index(z, zip_uint64_t(i), 0);
        const zip_int64_t got = file ? zip_fread(file, data.data(), st.size) : -1;
        if (file)
            zip_fclose(file);
        // A failed or short read aborts the whole reading, so a truncated entry cannot pass as
        // shorter contents.
        if (got != zip_int64_t(st.size)) {
            zip_discard(z);
            return false;
        }
        out->contents.append(data);
    }
    zip_discard(z);
    return true;
}

// An independent reading of one channel's .ndx and .pdt.
struct Entry
{
    QDateTime start;
    QString title;
    // Byte position in the .pdt of the title's 2-byte length prefix.
    quint16 offset;
    // First two bytes of each index record, expected to be 0.
    quint16 zero;
};

// The .ndx is a 2-byte little-endian count followed by 12-byte records: 2 bytes expected zero, an
// 8-byte FILETIME start and a 2-byte .pdt offset; any size other than 2 + 12 × count, such as 38
// bytes for 3 records, yields an empty list.
QList<Entry> readJtv(const QByteArray &ndx, const QByteArray &pdt)
{
    QList<Entry> out;
    const quint16 count = qFromLittleEndian<quint16>(ndx.constData());
    if (ndx.size() != 2 + 12 * count)
        return out;
    const QDateTime epoch(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
    QStringDecoder cp1251("windows-1251");
    for (int i = 0; i < count; ++i) {
        const char *rec = ndx.constData() + 2 + 12 * i;
        Entry e;
        e.zero = qFromLittleEndian<quint16>(rec);
        const quint64 ticks = qFromLittleEndian<quint64>(rec + 2);
        e.offset = qFromLittleEndian<quint16>(rec + 10);
        // FILETIME counts 100-nanosecond ticks from 1601-01-01 UTC, so dividing by 10000 gives
        // milliseconds.
        e.start = epoch.addMSecs(qint64(ticks / 10000));
        const quint16 len = qFromLittleEndian<quint16>(pdt.constData() + e.offset);
        // Titles are Windows-1251 bytes after their length; a zero length decodes to an empty
        // string.
        e.title = cp1251(pdt.mid(e.offset + 2, len));
        out.append(e);
    }
    return out;
}

} // namespace

class TestJtvExport : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        TTempProgramDir dir;
        const QList<TChannelWeek> channels = {
            channel("Первый канал", {{at(2004, 1, 5, 6, 0), "Новости"},
                                     {at(2004, 1, 5, 23, 30), "Фильм «Ирония судьбы»"},
                                     {at(2004, 1, 6, 1, 5), ""}}),
            channel("Sport 1", {}),
        };
        QString error;
        QVERIFY2(JtvExport::WriteArchive(dir.FilePath("week.zip"), channels, TExportOptions(), &error),
                 qPrintable(error));

        Archive archive;
        QVERIFY(readArchive(dir.FilePath("week.zip"), &archive));
        QStringDecoder cp866("IBM866");
        QStringList names;
        for (const QByteArray &n : archive.names)
            names.append(cp866(n));
        // Entries come as .pdt then .ndx per channel, in the given order; names are decoded as 866
        // because no entry carries the UTF-8 flag.
        QCOMPARE(names, QStringList({"Первый канал.pdt", "Первый канал.ndx", "Sport 1.pdt", "Sport 1.ndx"}));
        QVERIFY(!archive.anyUtf8Flag);
        QVERIFY(archive.allMadeByDos);
        // Code page 866, not Windows-1251: "П" is 0x8F there.
        QCOMPARE(archive.names[0].at(0), char(0x8F));

        // Every .pdt opens with this 26-byte header, so the first title's length prefix sits at
        // offset 26.
        const QByteArray header("JTV 3.x TV Program Data\n\n\n");
        QCOMPARE(header.size(), 26);
        QVERIFY(archive.contents[0].startsWith(header));
        const QList<Entry> read = readJtv(archive.contents[1], archive.contents[0]);
        QCOMPARE(read.size(), 3);
        QCOMPARE(read[0].offset, quint16(26));
        QCOMPARE(read[0].zero, quint16(0));
        QCOMPARE(read[0].start, at(2004, 1, 5, 6, 0));
        QCOMPARE(read[0].title, QString("Новости"));
        // The second title follows the first: 26 header bytes + 2 length bytes + the 7 bytes of
        // Новости in Windows-1251 = 35.
        QCOMPARE(read[1].offset, quint16(26 + 2 + 7));
        QCOMPARE(read[1].start, at(2004, 1, 5, 23, 30));
        QCOMPARE(read[1].title, QString("Фильм «Ирония судьбы»"));
        QCOMPARE(read[2].start, at(2004, 1, 6, 1, 5));
        QCOMPARE(read[2].title, QString());
        // The header's 26 bytes, then each title as 2 + its length (7, 21 and 0), make 60 bytes.
        QCOMPARE(archive.contents[0].size(), 26 + 2 + 7 + 2 + 21 + 2);

        // A channel with no programmes gets a bare header and an index whose count is zero.
        QCOMPARE(archive.contents[2], header);
        QCOMPARE(archive.contents[3], QByteArray("\0\0", 2));
        // Apart from the archive, no other file is left in the directory.
        QVERIFY(QDir(dir.Path()).entryList(QDir::Files) == QStringList({"week.zip"}));
    }

    void fileTimeIsTheWallClock()
    {
        // 2015-09-14 05:52 as a reader of real archives shows it.
        QCOMPARE(JtvExport::FileTimeOf(at(2015, 9, 14, 5, 52)), Q_INT64_C(130866835200000000));
        // The FILETIME epoch itself maps to zero.
        QCOMPARE(JtvExport::FileTimeOf(at(1601, 1, 1, 0, 0)), Q_INT64_C(0));
    }

    void utf8NamesAreMarked()
    {
        TTempProgramDir dir;
        TExportOptions options;
        // With utf8Names set, €, which code page 866 lacks, survives, and the entries carry the
        // UTF-8 flag.
        options.utf8Names = true;
        QString error;
        QVERIFY(JtvExport::WriteArchive(dir.FilePath("w.zip"), {channel("Канал €", {})}, options, &error));
        Archive archive;
        QVERIFY(readArchive(dir.FilePath("w.zip"), &archive));
        QVERIFY(archive.anyUtf8Flag);
        QCOMPARE(QString::fromUtf8(archive.names[0]), QString("Канал €.pdt"));
    }

    // Each row maps input names to SafeEntryNames output: separators, wildcards, control
    // characters and characters missing from code page 866 become _; dots and blanks at the ends
    // are stripped; device names get a trailing _; names are cut to 100 characters; a name already
    // taken, ignoring case, gets (2), (3) and so on.
    void safeNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("safe");
        QTest::newRow("plain") << QStringList{"НТВ", "Sport 1"} << QStringList{"НТВ", "Sport 1"};
        QTest::newRow("separators") << QStringList{"A/B\\C:D*E?F\"G<H>I|J"} << QStringList{"A_B_C_D_E_F_G_H_I_J"};
        QTest::newRow("control characters") << QStringList{QString("Tab\tNew\nNul") + QChar(0) + "x"}
                                            << QStringList{"Tab_New_Nul_x"};
        QTest::newRow("not in code page 866") << QStringList{"Канал €"} << QStringList{"Канал _"};
        QTest::newRow("numero sign is in 866") << QStringList{"Канал №1"} << QStringList{"Канал №1"};
        QTest::newRow("dots and blanks at the ends") << QStringList{"  ТВ 3. . "} << QStringList{"ТВ 3"};
        // "..." strips to nothing and becomes _, so the empty name's _ is taken and becomes "_
        // (2)".
        QTest::newRow("nothing left") << QStringList{"...", ""} << QStringList{"_", "_ (2)"};
        // Device names are matched with or without an extension; COM without a digit is left
        // alone.
        QTest::newRow("device names") << QStringList{"CON", "nul.tv", "COM1", "COM"}
                                      << QStringList{"CON_", "nul.tv_", "COM1_", "COM"};
        QTest::newRow("taken, ignoring case") << QStringList{"A/B", "A_B", "a_b"}
                                              << QStringList{"A_B", "A_B (2)", "a_b (3)"};
        QTest::newRow("too long") << QStringList{QString(150, QChar(u'Ж'))} << QStringList{QString(100, QChar(u'Ж'))};
    }
    void safeNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, safe);
        // false selects code page 866 naming, as the € row shows.
        QCOMPARE(JtvExport::SafeEntryNames(names, false), safe);
    }

    void tooMuchTextIsRefused()
    {
        TTempProgramDir dir;
        QList<QPair<QDateTime, QString>> many;
        // 400 titles of 200 characters take 202 bytes each in the .pdt, 80800 past the header,
        // more than the 16-bit offsets read by readJtv can reach; the error must name that
        // channel.
        for (int i = 0; i < 400; ++i)
            many.append({at(2004, 1, 5, 0, 0).addSecs(60 * i), QString(200, QChar(u'Ы'))});
        QString error;
        QVERIFY(!JtvExport::WriteArchive(dir.FilePath("w.zip"), {channel("Ок", {}), channel("Много", many)},
                                         TExportOptions(), &error));
        QVERIFY2(error.contains("Много"), qPrintable(error));
        // Hidden files are listed too, so the refused write must leave no file of any kind.
        QVERIFY(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void unwritablePlace()
    {
        TTempProgramDir dir;
        QString error;
        // The parent folder does not exist; the refusal must name the path.
        QVERIFY(!JtvExport::WriteArchive(dir.FilePath("missing/w.zip"), {channel("Ок", {})}, TExportOptions(),
                                         &error));
        QVERIFY2(error.contains("missing/w.zip"), qPrintable(error));
    }

    void replacesAnOldArchiveWhole()
    {
        TTempProgramDir dir;
        // Not a zip at all; the export must replace it rather than open or extend it, leaving only
        // the new channel's two entries.
        dir.Write("w.zip", "old contents");
        QString error;
        QVERIFY(JtvExport::WriteArchive(dir.FilePath("w.zip"), {channel("Ок", {})}, TExportOptions(), &error));
        Archive archive;
        QVERIFY(readArchive(dir.FilePath("w.zip"), &archive));
        QCOMPARE(archive.names.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestJtvExport)
#include "test_jtvexport.moc"
