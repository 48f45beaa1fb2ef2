// The ".nws" cache files of the news panel. The input is read as a cache file
// as it stands, and it is cut into lines that go through the cache writer and
// back. Promise: any file that can be read loads, and one that is not RTF at
// all loads as its Windows-1251 lines; the writer's file is 7-bit RTF; every
// line written reads back exactly; nothing outside the program directory moves.
#include "common/TextFile.h"
#include "skarvel/news/TNewsCache.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>

namespace {

// The input as lines of text, cut at LF. An odd first byte reads the rest as
// Windows-1251 (every byte 0x80-0xFF a letter), an even one as UTF-16 code
// units, so the lines also hold what the code page cannot, lone surrogates too.
QStringList LinesOf(const QByteArray &input)
{
    if (input.isEmpty())
        return {};
    const QByteArray rest = input.mid(1);
    QString text;
    if (uchar(input.at(0)) % 2) {
        text = TextFile::Decode(rest);
    } else {
        for (qsizetype i = 0; i + 1 < rest.size(); i += 2)
            text += QChar(char16_t(uchar(rest.at(i)) | (uchar(rest.at(i + 1)) << 8)));
    }
    return text.split(QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    TFuzzProgramDir dir;
    TNewsCache cache(dir.Path());
    const QString foreign = QStringLiteral("kurs_nbu.nws");
    dir.Write(foreign, input);
    QStringList loaded;
    QString error;
    FUZZ_CHECK(cache.Load(foreign, &loaded, &error), error);
    if (!input.trimmed().startsWith("{\\rtf"))
        FUZZ_CHECK(loaded == TextFile::DecodeLines(TextFile::SplitLines(input)), QString());

    const QStringList lines = LinesOf(input);
    const QString own = QStringLiteral("kornet.nws");
    FUZZ_CHECK(cache.Save(own, lines, &error), error);
    const QByteArray written = dir.Read(own);
    FUZZ_CHECK(written == TNewsCache::ToRtf(lines), QString());
    FUZZ_CHECK(written.startsWith("{\\rtf1\\ansi\\ansicpg1251"), QString());
    for (const char c : written)
        FUZZ_CHECK(uchar(c) < 0x80, QString::number(uchar(c), 16));
    QStringList back;
    FUZZ_CHECK(cache.Load(own, &back, &error), error);
    if (back != lines) {
        for (qsizetype i = 0; i < std::max(back.size(), lines.size()); ++i)
            FUZZ_CHECK(back.value(i) == lines.value(i),
                       QStringLiteral("line %1 of %2 reads back as line %3 of %4")
                           .arg(i + 1)
                           .arg(lines.size())
                           .arg(i + 1)
                           .arg(back.size()));
        FUZZ_CHECK(back == lines, QStringLiteral("%1 lines read back as %2").arg(lines.size()).arg(back.size()));
    }
    FUZZ_CHECK(dir.OutsideUntouched(), QString());
    return 0;
}
