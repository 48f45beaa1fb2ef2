#include "skarvel/news/TNewsCache.h"

#include "common/Messages.h"
#include "common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <vector>

namespace {

// One character per byte of an 8-bit code page; bytes it leaves undefined
// become U+FFFD so positions and counts stay whole.
using TCodePage = std::array<char16_t, 256>;

// Builds the table one byte at a time. A decoder that Qt does not know fills every cell with
// U+FFFD, which CodePage then treats as unusable.
TCodePage MakeCodePage(const QByteArray &name)
{
    TCodePage page{};
    if (!QStringDecoder(name.constData()).isValid()) {
        page.fill(char16_t(0xFFFD));
        return page;
    }
    for (int b = 0; b < 256; ++b) {
        // A fresh decoder is made for each byte, so state left over from an incomplete sequence in
        // one byte cannot carry into the next.
        QStringDecoder decoder(name.constData());
        const QString c = decoder(QByteArray(1, char(b)));
        // A byte that decodes to no unit or to two UTF-16 units, or that raises an error, cannot
        // fill one cell, so it gets U+FFFD like an undefined byte.
        page[size_t(b)] = (decoder.hasError() || c.size() != 1) ? char16_t(0xFFFD) : c.at(0).unicode();
    }
    return page;
}

const TCodePage &Cp1251()
{
    // Built on the first call and then shared by the reader's default page and by the reverse
    // table.
    static const TCodePage page = MakeCodePage("windows-1251");
    return page;
}

// The byte of each character the code page holds above 0x7F; 0 for the rest.
const std::vector<uchar> &Cp1251Bytes()
{
    // The table is indexed by UTF-16 code unit (65536 entries). Only bytes 0x80-0xFF are entered,
    // because ToRtf writes ASCII directly and looks up only characters at or above 0x80. If two
    // bytes map to the same character, the higher byte wins.
    static const std::vector<uchar> bytes = [] {
        std::vector<uchar> table(0x10000, 0);
        const TCodePage &page = Cp1251();
        for (int b = 0x80; b < 256; ++b)
            if (page[size_t(b)] != 0xFFFD)
                table[page[size_t(b)]] = uchar(b);
        return table;
    }();
    return bytes;
}

const char Hex[] = "0123456789abcdef";

// Writes the RTF byte escape with lowercase digits; for example, 0xC0 becomes \'c0 and 0x0A
// becomes \'0a.
void AppendHexByte(QByteArray &out, uchar b)
{
    out += "\\'";
    out += Hex[b >> 4];
    out += Hex[b & 15];
}

// Returns -1 for anything that is not a hex digit, which makes the caller drop a malformed \'
// escape.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Groups whose text is not part of the document's visible text.
bool IsHiddenDestination(const QByteArray &word)
{
    // The match is exact and case-sensitive. The reader consults it only for the first control
    // word right after '{'.
    static const QList<QByteArray> hidden = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr",
        "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "listtable", "listoverridetable",
        "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore",
        "filetbl", "revtbl", "fldinst", "bkmkstart", "bkmkend", "pgdsctbl", "mmathPr", "nonshppict", "shp"};
    return hidden.contains(word);
}

struct TGroupState
{
    bool hidden = false;
    int unicodeSkip = 1;
};

// data_ is a reference, so the array passed in must outlive the reader. In FromRtf the temporary
// made by mid() lasts through the chained Read() call.
class TRtfReader
{
public:
    explicit TRtfReader(const QByteArray &data) : data_(data), page_(&Cp1251()) {}

    // Reads everything in one pass and returns the finished lines, plus the last line if it is not
    // empty. For example, "a\par b" gives "a" and "b".
    QStringList Read()
    {
        std::vector<TGroupState> stack;
        stack.push_back(TGroupState());
        // Counts braces opened beyond MaxDepth, so their closing braces cancel against this count
        // and never pop a real state.
        int overflow = 0;
        // True only for the token that immediately follows '{'; every other token clears it. \*
        // and destination words use it.
        bool groupStart = false;
        const qsizetype n = data_.size();
        qsizetype i = 0;
        while (i < n) {
            const char c = data_.at(i);
            if (c == '{') {
                ++i;
                // A hostile nesting depth is counted, not stored.
                if (stack.size() >= MaxDepth)
                    ++overflow;
                else
                    stack.push_back(stack.back());
                groupStart = true;
                continue;
            }
            if (c == '}') {
                ++i;
                if (overflow > 0)
                    --overflow;
                else if (stack.size() > 1)
                    stack.pop_back();
                else
                    break; // the document's closing brace
                groupStart = false;
                continue;
            }
            TGroupState &state = stack.back();
            const bool wasGroupStart = groupStart;
            groupStart = false;
            // Raw line breaks in RTF are layout only; lines end only through \par and its
            // relatives.
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (c != '\\') {
                ++i;
                // A plain byte is decoded through the current code page, one character per byte.
                Text(state, QChar(Decode(uchar(c))));
                continue;
            }
            ++i;
            if (i >= n)
                break;
            const char s = data_.at(i);
            if (!IsLetter(s)) {
                ++i;
                switch (s) {
                case '\'': {
                    // Both digits must be present and valid. Otherwise the escape yields nothing
                    // and reading resumes right after the quote, so "\'zz" adds "zz" as plain
                    // text.
                    const int hi = i < n ? HexValue(data_.at(i)) : -1;
                    const int lo = i + 1 < n ? HexValue(data_.at(i + 1)) : -1;
                    if (hi >= 0 && lo >= 0) {
                        i += 2;
                        Text(state, QChar(Decode(uchar(hi * 16 + lo))));
                    }
                    break;
                }
                case '*':
                    // Only in the form {\*\word ...}: the whole group becomes hidden, including
                    // its nested groups.
                    if (wasGroupStart)
                        state.hidden = true;
                    break;
                case '~':
                    Text(state, QChar(0x00A0));
                    break;
                case '_':
                    Text(state, QLatin1Char('-'));
                    break;
                // A backslash followed by a raw line break counts as a paragraph end, as \par
                // does.
                case '\r':
                case '\n':
                    if (!state.hidden)
                        EndLine();
                    break;
                case '\\':
                case '{':
                case '}':
                    Text(state, QLatin1Char(s));
                    break;
                default:
                    break;
                }
                continue;
            }
            const qsizetype wordStart = i;
            // Word letters are capped at 32 and digits at 12, so the number cannot overflow a long
            // long. For example, "\fs20 x" gives word "fs", number 20, and text "x".
            while (i < n && IsLetter(data_.at(i)) && i - wordStart < 32)
                ++i;
            const QByteArray word = data_.mid(wordStart, i - wordStart);
            bool hasNumber = false;
            long long number = 0;
            const qsizetype numberStart = i;
            // A '-' with no digits after it is not consumed: i goes back to numberStart below.
            if (i < n && data_.at(i) == '-')
                ++i;
            while (i < n && IsDigit(data_.at(i)) && i - numberStart < 12) {
                number = number * 10 + (data_.at(i) - '0');
                hasNumber = true;
                ++i;
            }
            if (hasNumber && data_.at(numberStart) == '-')
                number = -number;
            else if (!hasNumber)
                i = numberStart;
            // One space delimits the control word and is not text. A second space is kept, so line
            // text that starts with a space survives.
            if (i < n && data_.at(i) == ' ')
                ++i;
            // Set before Word runs, so the destination's own control words already see the group
            // as hidden.
            if (wasGroupStart && IsHiddenDestination(word))
                state.hidden = true;
            // Gets the position by pointer so \bin can move the reader past binary data.
            Word(state, word, hasNumber, number, &i);
        }
        if (!line_.isEmpty())
            lines_.append(line_);
        return lines_;
    }

private:
    // Bounds the state stack; deeper nesting only increments overflow.
    static constexpr size_t MaxDepth = 512;

    char16_t Decode(uchar b) const { return (*page_)[b]; }

    // Each code page a file names is built once: a file that repeats the
    // control word must not build one per repetition.
    const TCodePage *CodePage(long long number)
    {
        // Looks up the cache first; a code page is built only on the first request for its number.
        auto it = codePages_.constFind(number);
        if (it == codePages_.constEnd()) {
            const TCodePage page = MakeCodePage("windows-" + QByteArray::number(number));
            // A page counts as usable if at least one byte decoded; otherwise decoding falls back
            // to Windows-1251.
            const bool usable = std::any_of(page.begin(), page.end(), [](char16_t ch) { return ch != 0xFFFD; });
            // Unknown ones are not kept: telling them costs one failed lookup.
            if (!usable)
                return &Cp1251();
            it = codePages_.insert(number, page);
        }
        return &it.value();
    }

    void Text(const TGroupState &state, QChar c)
    {
        // Hidden text is dropped before the skip count is touched, so fallback characters inside
        // hidden groups do not use up the skip.
        if (state.hidden)
            return;
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        line_ += c;
    }

    // Clears the skip count, so a pending skip cannot eat the first characters of the next line.
    void EndLine()
    {
        lines_.append(line_);
        line_.clear();
        pendingSkip_ = 0;
    }

    void Word(TGroupState &state, const QByteArray &word, bool hasNumber, long long number, qsizetype *i)
    {
        // \bin N skips N raw bytes, clamped to what remains; a negative N skips nothing.
        if (word == "bin" && hasNumber) {
            // Binary data: skipped by its stated length.
            *i += qsizetype(std::clamp<long long>(number, 0, data_.size() - *i));
            return;
        }
        // Sets the page for the rest of the document, not per group. 1251 keeps the current page
        // without any lookup.
        if (word == "ansicpg" && hasNumber) {
            if (number != 1251)
                page_ = CodePage(number);
            return;
        }
        if (word == "uc" && hasNumber) {
            // Stored per group and clamped to 0-8 fallback characters.
            state.unicodeSkip = int(std::clamp<long long>(number, 0, 8));
            return;
        }
        if (state.hidden)
            return;
        if (word == "par" || word == "line" || word == "row" || word == "page" || word == "sect") {
            EndLine();
        } else if (word == "tab" || word == "cell") {
            Text(state, QLatin1Char('\t'));
        } else if (word == "u" && hasNumber) {
            pendingSkip_ = 0;
            const long long v = number < 0 ? number + 65536 : number;
            line_ += QChar(char16_t(v & 0xFFFF));
            pendingSkip_ = state.unicodeSkip;
        } else if (word == "emdash") {
            Text(state, QChar(0x2014));
        } else if (word == "endash") {
            Text(state, QChar(0x2013));
        } else if (word == "lquote") {
            Text(state, QChar(0x2018));
        } else if (word == "rquote") {
            Text(state, QChar(0x2019));
        } else if (word == "ldblquote") {
            Text(state, QChar(0x201C));
        } else if (word == "rdblquote") {
            Text(state, QChar(0x201D));
        } else if (word == "bullet") {
            Text(state, QChar(0x2022));
        }
    }

    const QByteArray &data_;
    const TCodePage *page_;
    QHash<long long, TCodePage> codePages_;
    // Finished lines; line_ holds the line being built until EndLine or the end of Read.
    QStringList lines_;
    QString line_;
    int pendingSkip_ = 0;
};

} // namespace

TNewsCache::TNewsCache(const QString &programDir) : programDir_(programDir)
{
}

QByteArray TNewsCache::ToRtf(const QStringList &lines)
{
    const std::vector<uchar> &bytes = Cp1251Bytes();
    QByteArray out;
    out.reserve(200 + lines.size() * 80);
    out += "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
           "{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\r\n"
           "\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    for (const QString &line : lines) {
        for (const QChar qc : line) {
            const char16_t c = qc.unicode();
            // The space after \tab delimits the word, and the reader consumes it rather than
            // treating it as text.
            if (c == '\t') {
                out += "\\tab ";
            } else if (c == '\\' || c == '{' || c == '}') {
                out += '\\';
                out += char(c);
            } else if (c < 0x20 || c == 0x7F) {
                AppendHexByte(out, uchar(c));
            } else if (c < 0x80) {
                out += char(c);
            } else if (const uchar b = bytes[c]; b != 0) {
                AppendHexByte(out, b);
            } else {
                // Beyond the code page: Unicode escape with "?" for readers that do not know it.
                out += "\\u" + QByteArray::number(int(qint16(c))) + '?';
            }
        }
        // Every line, including an empty one, ends with \par, so the line count comes back
        // unchanged. An empty list gives only the header and the brace, and it reads back as an
        // empty list.
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

QStringList TNewsCache::FromRtf(const QByteArray &data)
{
    qsizetype start = 0;
    // Leading whitespace is skipped before looking for the RTF prefix.
    while (start < data.size() && (data.at(start) == ' ' || data.at(start) == '\r' || data.at(start) == '\n' ||
                                   data.at(start) == '\t'))
        ++start;
    // Looks at the first five bytes after the whitespace; anything else is taken as plain text
    // lines.
    if (!data.mid(start, 5).startsWith("{\\rtf"))
        return TextFile::DecodeLines(TextFile::SplitLines(data));
    // The outer brace opens the document; reading starts inside it.
    return TRtfReader(data.mid(start + 1)).Read();
}

// Refuses empty names, names with either separator, and "." or "..". An empty return value means
// refusal, and every caller tests for it.
QString TNewsCache::PathOf(const QString &name, QString *error) const
{
    // Names come from the source table, but a name that would leave the program
    // directory is refused all the same.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String("..") || name == QLatin1String(".")) {
        if (error)
            *error = Messages::Say("Invalid cache file name: %1", "Недопустимое имя файла новостей: %1").arg(name);
        return QString();
    }
    return QDir(programDir_).filePath(name);
}

bool TNewsCache::Exists(const QString &name) const
{
    // A null error makes a refused name read as "does not exist", with no message.
    const QString path = PathOf(name, nullptr);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool TNewsCache::Load(const QString &name, QStringList *lines, QString *error) const
{
    const QString path = PathOf(name, error);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = Messages::Say("Cannot read file %1: %2", "Не удается прочитать файл %1: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (file.size() > MaxFileBytes) {
        if (error)
            *error = Messages::Say("Cannot read file %1: larger than %2 bytes",
                                   "Не удается прочитать файл %1: он больше %2 байт")
                         .arg(QDir::toNativeSeparators(path))
                         .arg(MaxFileBytes);
        return false;
    }
    const QByteArray data = file.readAll();
    // A failure during readAll shows only through error(), so it is checked after the read.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = Messages::Say("Cannot read file %1: %2", "Не удается прочитать файл %1: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    *lines = FromRtf(data);
    return true;
}

bool TNewsCache::Save(const QString &name, const QStringList &lines, QString *error)
{
    const QString path = PathOf(name, error);
    if (path.isEmpty())
        return false;
    const QByteArray data = ToRtf(lines);
    // The serialized size is checked before WriteWhole, so a text that is too large never touches
    // the existing file.
    if (data.size() > MaxFileBytes) {
        if (error)
            *error = Messages::Say("Cannot write file %1: the text takes %2 bytes, more than the %3 a news file may hold",
                                   "Не удается записать файл %1: текст занимает %2 байт, а файл новостей вмещает не более %3")
                         .arg(QDir::toNativeSeparators(path))
                         .arg(data.size())
                         .arg(MaxFileBytes);
        return false;
    }
    return TextFile::WriteWhole(path, data, error);
}
