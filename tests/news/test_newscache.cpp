/*
 * Tests the conversion of cache text between line lists and RTF bytes, and the file handling of
 * TNewsCache around it. The ToRtf/FromRtf pair must give back every input line list unchanged and
 * must write only 7-bit ASCII declared as code page 1251. Save, Load and Exists work on files in a
 * temporary program directory: a failed or refused save leaves the earlier file as it was and
 * leaves no other file behind. FromRtf is also fed RTF from word processors, other code pages, cut
 * and nested input, and plain text, and must return whatever text it can find.
 */
#include "common/TextFile.h"
#include "skarvel/news/TNewsCache.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestNewsCache : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QStringList>("lines");
        QString everyHighByte;
        // Decodes each byte from 0x80 to 0xFF on its own, so the row carries whatever
        // TextFile::Decode gives for every high byte and ToRtf has to escape each of them.
        for (int b = 0x80; b < 0x100; ++b)
            everyHighByte += TextFile::Decode(QByteArray(1, char(b)));
        // An empty list and a list holding one empty line must come back apart, so ToRtf has to
        // encode the two differently.
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("one empty line") << QStringList{QString()};
        QTest::newRow("rates") << QStringList{
            QStringLiteral("Информация получена с официального сервера Центрального Банка Российской Федерации"),
            QStringLiteral("https://www.cbr.ru/"), QString(), QStringLiteral("036\tAUD\t1\tАвстралийский доллар\t47,4374"),
            QString(), QString()};
        // The second line repeats the first five characters, so a line is not read back as a copy
        // of the one before it.
        QTest::newRow("every byte 0x80-0xFF") << QStringList{everyHighByte, everyHighByte.left(5)};
        QTest::newRow("rtf syntax in the text")
            << QStringList{QStringLiteral("{\\rtf1 \\par} \\'e0 \\u1234? {\\*\\fonttbl x}"), QStringLiteral("\\"),
                           QStringLiteral("}{")};
        QTest::newRow("blanks and tabs at the ends") << QStringList{QStringLiteral("  two"), QStringLiteral("\t\ttab "),
                                                                   QStringLiteral(" ")};
        QTest::newRow("control characters") << QStringList{QStringLiteral("a\x01") + QChar(0x1f) + QStringLiteral("b")};
        QTest::newRow("beyond the code page") << QStringList{QStringLiteral("Ελλάδα ☺ 中文 ") + QString::fromUcs4(U"\U0001F600")};
        // RTF control words take a numeric parameter. A digit right after an escape would be read
        // as that parameter unless ToRtf puts a delimiter between them.
        QTest::newRow("digits after escapes") << QStringList{QStringLiteral("\t1"), QStringLiteral("ж1") + QChar(0x263A) + "2"};
    }
    void roundTrip()
    {
        QFETCH(QStringList, lines);
        // Every data row must survive ToRtf followed by FromRtf exactly, including leading and
        // trailing blanks and tabs and any trailing empty lines.
        QCOMPARE(TNewsCache::FromRtf(TNewsCache::ToRtf(lines)), lines);
    }

    void fileIsRtfInWindows1251()
    {
        const QByteArray rtf = TNewsCache::ToRtf({QStringLiteral("Курс {1}\t\\")});
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251"));
        QVERIFY(rtf.contains("{\\fonttbl"));
        // The Cyrillic letters come out as 'xx hex escapes, braces and backslash are escaped, the
        // tab becomes \tab and the end of the line becomes \par.
        QVERIFY(rtf.contains("\\'ca\\'f3\\'f0\\'f1 \\{1\\}\\tab \\\\\\par"));
        // Every byte of the output is below 0x80, so the file is plain ASCII whatever the text
        // holds.
        for (const char c : rtf)
            QVERIFY(uchar(c) < 0x80);
    }

    void saveAndLoad()
    {
        TTempProgramDir dir;
        TNewsCache cache(dir.Path());
        const QStringList lines{QStringLiteral("Курсы"), QStringLiteral("https://nationalbank.kz/"), QString()};
        QVERIFY(!cache.Exists(QStringLiteral("kurs_nbk.nws")));
        QString error;
        QVERIFY2(cache.Save(QStringLiteral("kurs_nbk.nws"), lines, &error), qPrintable(error));
        QVERIFY(cache.Exists(QStringLiteral("kurs_nbk.nws")));
        // Starting with a stale entry shows that Load replaces the list rather than appending to
        // it.
        QStringList read{QStringLiteral("old")};
        QVERIFY(cache.Load(QStringLiteral("kurs_nbk.nws"), &read, &error));
        QCOMPARE(read, lines);
        // Nothing but the cache file is left behind in the directory.
        QCOMPARE(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kurs_nbk.nws")});
    }

    void failedWriteKeepsTheOldFile()
    {
        TTempProgramDir dir;
        TNewsCache cache(dir.Path());
        QString error;
        QVERIFY(cache.Save(QStringLiteral("kurs_cbr.nws"), {QStringLiteral("old")}, &error));
        const QByteArray before = dir.Read(QStringLiteral("kurs_cbr.nws"));
        // A directory in the way of the temporary file makes the write fail, even for root.
        QDir(dir.Path()).mkpath(QStringLiteral("blocked.nws"));
        QVERIFY(!cache.Save(QStringLiteral("blocked.nws"), {QStringLiteral("new")}, &error));
        QVERIFY2(error.contains(QStringLiteral("blocked.nws")), qPrintable(error));
        // A name that climbs out of the cache directory is refused, and no file appears outside
        // it.
        QVERIFY(!cache.Save(QStringLiteral("../outside.nws"), {QStringLiteral("new")}, &error));
        QVERIFY(!QFile::exists(dir.FilePath(QStringLiteral("../outside.nws"))));
        // Neither failed save touched the cache file that was saved first.
        QCOMPARE(dir.Read(QStringLiteral("kurs_cbr.nws")), before);
    }

    // 9 MB of Cyrillic takes four bytes a letter in the file: past what a
    // cache may be read back with, so it is refused and the old cache stays.
    void tooBigTextKeepsTheOldFile()
    {
        TTempProgramDir dir;
        TNewsCache cache(dir.Path());
        QString error;
        QVERIFY(cache.Save(QStringLiteral("ezhe.nws"), {QStringLiteral("old")}, &error));
        const QByteArray before = dir.Read(QStringLiteral("ezhe.nws"));
        // 9 × 1,048,576 letters × 4 bytes of escape each come to about 37.7 million bytes, before
        // \par and the header are added.
        const QStringList huge(9, QString(1024 * 1024, QChar(0x0416)));
        QVERIFY(TNewsCache::ToRtf(huge).size() > TNewsCache::MaxFileBytes);
        QVERIFY(!cache.Save(QStringLiteral("ezhe.nws"), huge, &error));
        // The refusal names both the file and the byte limit.
        QVERIFY2(error.contains(QStringLiteral("ezhe.nws")) && error.contains(QString::number(TNewsCache::MaxFileBytes)),
                 qPrintable(error));
        QCOMPARE(dir.Read(QStringLiteral("ezhe.nws")), before);
        // The refused save leaves no partial or temporary file in the directory.
        QCOMPARE(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ezhe.nws")});
        // Whatever fits is stored and read back.
        QStringList read;
        QVERIFY(cache.Load(QStringLiteral("ezhe.nws"), &read, &error));
        QCOMPARE(read, QStringList{QStringLiteral("old")});
    }

    void unreadableFileIsAnError()
    {
        TTempProgramDir dir;
        TNewsCache cache(dir.Path());
        // A directory that has the cache's name counts as not existing, and Load fails on it.
        QDir(dir.Path()).mkpath(QStringLiteral("kurs_nbu.nws"));
        QStringList lines{QStringLiteral("shown")};
        QString error;
        QVERIFY(!cache.Exists(QStringLiteral("kurs_nbu.nws")));
        QVERIFY(!cache.Load(QStringLiteral("kurs_nbu.nws"), &lines, &error));
        QVERIFY(error.contains(QStringLiteral("kurs_nbu.nws")));
        // A failed Load leaves the caller's list exactly as it was.
        QCOMPARE(lines, QStringList{QStringLiteral("shown")});
    }

    // Foreign and damaged files show the text that can be found and never crash.
    void foreignAndDamaged_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("word processor file")
            << QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil\\fcharset204 Calibri;}}\r\n"
                                 "{\\colortbl ;\\red0\\green0\\blue255;}\r\n{\\*\\generator Riched20 10.0;}\\viewkind4\\uc1\r\n"
                                 "\\pard\\sa200\\sl276\\slmult1\\b\\f0\\fs22\\lang1049 \\'cf\\'f0\\'e8\\b0 "
                                 "\\ldblquote x\\rdblquote\\line two\\tab\\u8364?\\par\r\n{\\pict\\wmetafile8 0102ff}"
                                 "\\par\r\n}\r\n")
            << QStringList{QStringLiteral("При“x”"), QStringLiteral("two\t€"), QString()};
        // A different \ansicpg changes how the hex escapes are decoded.
        QTest::newRow("another code page")
            << QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9\\par}") << QStringList{QStringLiteral("café")};
        // Groups left open still give their text, and text after the last \par becomes a final
        // line.
        QTest::newRow("unclosed groups") << QByteArrayLiteral("{\\rtf1{{{text\\par more") << QStringList{"text", "more"};
        // Text after the outermost group has closed is dropped.
        QTest::newRow("too many closing braces") << QByteArrayLiteral("{\\rtf1 a\\par}}}} b\\par") << QStringList{"a"};
        // An escape cut after one hex digit keeps that digit as text.
        QTest::newRow("cut inside an escape") << QByteArrayLiteral("{\\rtf1 a\\par b\\'e") << QStringList{"a", "be"};
        QTest::newRow("cut after a backslash") << QByteArrayLiteral("{\\rtf1 a\\") << QStringList{"a"};
        // Non-hex characters after \' are kept as text, while the backslash and the quote are
        // dropped.
        QTest::newRow("bad hex") << QByteArrayLiteral("{\\rtf1 a\\'zzb\\par}") << QStringList{"azzb"};
        // A \bin count that runs past the end of the data skips everything after it without
        // reading out of bounds.
        QTest::newRow("binary larger than the file") << QByteArrayLiteral("{\\rtf1 a\\bin999999 xyz") << QStringList{"a"};
        QTest::newRow("huge numbers") << QByteArrayLiteral("{\\rtf1 \\u99999999999999999999 a\\uc-5\\u-99999999x\\par}")
                                      << QStringList{QString()};
        // 100000 nested groups must still give their text.
        QTest::newRow("deep nesting") << QByteArray("{\\rtf1 ") + QByteArray(100000, '{') + "deep\\par" +
                                                QByteArray(100000, '}') + "}"
                                      << QStringList{"deep"};
        // Each code page is built once, not once per naming (minutes for a file this size).
        QTest::newRow("code pages named over and over")
            << QByteArray("{\\rtf1") + QByteArray("\\ansicpg77777\\ansicpg1252\\ansicpg1253").repeated(800000) +
                   " \\'e1\\par}"
            << QStringList{QStringLiteral("α")};
        QTest::newRow("not rtf at all") << QByteArrayLiteral("plain\r\n\xea\xf3\xf0\xf1\nlast")
                                        << QStringList{"plain", QStringLiteral("курс"), "last"};
        // Empty data gives an empty list, not one empty line.
        QTest::newRow("empty file") << QByteArray() << QStringList();
    }
    void foreignAndDamaged()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, expected);
        QStringList lines = TNewsCache::FromRtf(data);
        // This row only has to finish and give one line; the characters it produces are not
        // checked.
        if (QByteArray(QTest::currentDataTag()) == "huge numbers") {
            // Nonsense values give some characters; what matters is getting here.
            QCOMPARE(lines.size(), 1);
            return;
        }
        QCOMPARE(lines, expected);
    }
};

// Needs no widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestNewsCache)
#include "test_newscache.moc"
