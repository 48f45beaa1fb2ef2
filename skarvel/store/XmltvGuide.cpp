#include "skarvel/store/XmltvGuide.h"

#include "common/TextFile.h"
#include "common/WeekNaming.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cctype>
#include <zlib.h>

namespace {

const QHash<char16_t, char> &cp1251Table()
{
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        QStringDecoder decoder("windows-1251");
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            const QString s = decoder(QByteArray(1, c));
            if (s.size() == 1 && s.at(0) != QChar::ReplacementCharacter)
                t.insert(s.at(0).unicode(), c);
        }
        return t;
    }();
    return table;
}

// Letters that have no decomposition into a Windows-1251 letter.
QString nearEquivalent(char16_t c)
{
    switch (c) {
    case u'ł': return QStringLiteral("l");
    case u'Ł': return QStringLiteral("L");
    case u'ø': return QStringLiteral("o");
    case u'Ø': return QStringLiteral("O");
    case u'ß': return QStringLiteral("ss");
    case u'æ': return QStringLiteral("ae");
    case u'Æ': return QStringLiteral("AE");
    case u'œ': return QStringLiteral("oe");
    case u'Œ': return QStringLiteral("OE");
    case u'đ': case u'ð': return QStringLiteral("d");
    case u'Đ': case u'Ð': return QStringLiteral("D");
    case u'ı': return QStringLiteral("i");
    case u'þ': return QStringLiteral("th");
    case u'Þ': return QStringLiteral("Th");
    case u'−': case u'‐': case u'‑': case u'‒': return QStringLiteral("-");
    case u'′': return QStringLiteral("'");
    case u'″': return QStringLiteral("\"");
    case u'→': return QStringLiteral("->");
    case u'←': return QStringLiteral("<-");
    default: return QString();
    }
}

// Two blanks in front of a leading digit keep a line that is no programme
// from ever looking like one ("7.30 ..." in a description).
QByteArray notATime(const QByteArray &line)
{
    return !line.isEmpty() && std::isdigit(uchar(line.at(0))) ? QByteArray("  ") + line : line;
}

QString oneLine(const QString &text)
{
    return text.simplified();
}

// Cyrillic letters of channel ids, spelled in Latin for file names.
QString transliterate(QChar c)
{
    static const char *const lower[] = {"a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
                                        "r", "s", "t", "u", "f", "h", "ts", "ch", "sh", "sch", "", "y", "", "e", "yu", "ya"};
    const char16_t u = c.toLower().unicode();
    if (u >= 0x430 && u <= 0x44f)
        return QLatin1String(lower[u - 0x430]);
    if (u == 0x451)
        return QStringLiteral("e");
    return QString();
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return TextFile::WriteWhole(path, bytes, error);
}

} // namespace

bool TXmltvGuide::ReadFile(const QString &path, QByteArray *xml, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    // The gzip magic, whatever the name ends in; Qt's qUncompress reads only
    // its own zlib framing, so zlib unpacks it.
    if (bytes.size() < 2 || uchar(bytes.at(0)) != 0x1f || uchar(bytes.at(1)) != 0x8b) {
        *xml = bytes;
        return true;
    }
    // Far beyond any real guide; keeps a hostile archive from filling memory.
    constexpr qsizetype limit = qsizetype(512) * 1024 * 1024;
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) {
        *error = QStringLiteral("cannot unpack %1").arg(path);
        return false;
    }
    QByteArray out;
    char chunk[64 * 1024];
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_OK || rc == Z_STREAM_END)
            out.append(chunk, qsizetype(sizeof chunk - z.avail_out));
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0)
            rc = Z_BUF_ERROR;   // the stream ends before its end marker
        if (out.size() > limit)
            rc = Z_MEM_ERROR;
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
        *error = rc == Z_MEM_ERROR ? QStringLiteral("%1 unpacks to more than 512 MB").arg(path)
                                   : QStringLiteral("%1 is a damaged gzip file").arg(path);
        return false;
    }
    *xml = out;
    return true;
}

QByteArray TXmltvGuide::ToCp1251(const QString &text)
{
    const auto &table = cp1251Table();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const auto hit = table.constFind(c.unicode());
        if (hit != table.constEnd()) {
            out += hit.value();
            continue;
        }
        ++replaced_;
        QString original(c);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            original += text.at(++i);
        if (replacedSample_.size() < 20 && !replacedSample_.contains(original))
            replacedSample_ += original;

        QString near = nearEquivalent(c.unicode());
        if (near.isEmpty() && original.size() == 1) {
            for (QChar part : original.normalized(QString::NormalizationForm_KD))
                if (part.category() != QChar::Mark_NonSpacing && table.contains(part.unicode()))
                    near += part;
        }
        if (near.isEmpty())
            near = QStringLiteral("?");
        for (QChar n : near)
            out += table.value(n.unicode(), '?');
    }
    return out;
}

QTimeZone TXmltvGuide::ZoneFrom(const QString &text)
{
    static const QRegularExpression offset(QStringLiteral("^([+-])(\\d{2}):?(\\d{2})$"));
    const QRegularExpressionMatch m = offset.match(text);
    if (m.hasMatch()) {
        const int seconds = (m.captured(2).toInt() * 3600 + m.captured(3).toInt() * 60) *
                            (m.captured(1) == QLatin1String("-") ? -1 : 1);
        return QTimeZone(seconds);
    }
    return QTimeZone(text.toUtf8());
}

QDateTime TXmltvGuide::ParseXmltvTime(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2})?\\s*([+-]\\d{4}|UTC|GMT|Z)?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return QDateTime();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    const QString zone = m.captured(7);
    int offset = 0;
    if (zone.startsWith(QLatin1Char('+')) || zone.startsWith(QLatin1Char('-'))) {
        const int hh = zone.mid(1, 2).toInt();
        const int mm = zone.mid(3, 2).toInt();
        if (hh > 14 || mm > 59)
            return QDateTime();
        offset = (hh * 3600 + mm * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

QString TXmltvGuide::FileNameFor(const QString &id)
{
    QString base;
    for (QChar c : id) {
        const QChar l = c.toLower();
        if ((l >= QLatin1Char('a') && l <= QLatin1Char('z')) || (l >= QLatin1Char('0') && l <= QLatin1Char('9')) ||
            l == QLatin1Char('-') || l == QLatin1Char('.'))
            base += l;
        else if (const QString t = transliterate(c); !t.isEmpty())
            base += t;
        else if (!base.endsWith(QLatin1Char('_')))
            base += QLatin1Char('_');
    }
    // No leading dots (hidden files, "..") and no dots at the end before ".txt".
    while (base.startsWith(QLatin1Char('.')) || base.startsWith(QLatin1Char('_')))
        base.remove(0, 1);
    while (base.endsWith(QLatin1Char('.')) || base.endsWith(QLatin1Char('_')))
        base.chop(1);
    base = base.left(60);
    if (base.isEmpty())
        base = QStringLiteral("channel");
    return base + QStringLiteral(".txt");
}

bool TXmltvGuide::Read(const QByteArray &xml, QString *error, const TProgress &progress)
{
    QXmlStreamReader reader(xml);
    QHash<QString, int> byId;
    auto fail = [&](const QString &why) {
        *error = QStringLiteral("%1:%2: %3").arg(reader.lineNumber()).arg(reader.columnNumber()).arg(why);
        return false;
    };
    auto channelFor = [&](const QString &id) -> TChannel & {
        auto it = byId.constFind(id);
        if (it == byId.constEnd()) {
            it = byId.insert(id, int(channels_.size()));
            channels_.append({id, id, QString(), {}});
        }
        return channels_[*it];
    };

    const qint64 total = xml.size();
    int sinceReport = 0;
    if (progress && !progress(0, total)) {
        cancelled_ = true;
        *error = QStringLiteral("cancelled");
        return false;
    }

    if (!reader.readNextStartElement())
        return fail(reader.hasError() ? reader.errorString() : QStringLiteral("empty document"));
    if (reader.name() != QLatin1String("tv"))
        return fail(QStringLiteral("the root element is <%1>, not <tv>").arg(reader.name()));

    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("channel")) {
            const QString id = reader.attributes().value(QLatin1String("id")).toString();
            if (id.isEmpty())
                return fail(QStringLiteral("<channel> without an id"));
            TChannel &channel = channelFor(id);
            bool named = false;
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("display-name") && !named) {
                    const QString name = oneLine(reader.readElementText());
                    if (!name.isEmpty()) {
                        channels_[byId.value(id)].name = name;
                        named = true;
                    }
                } else {
                    reader.skipCurrentElement();
                }
            }
            Q_UNUSED(channel);
        } else if (reader.name() == QLatin1String("programme")) {
            const QString startText = reader.attributes().value(QLatin1String("start")).toString();
            const QString id = reader.attributes().value(QLatin1String("channel")).toString();
            if (id.isEmpty())
                return fail(QStringLiteral("<programme> without a channel"));
            const QDateTime start = ParseXmltvTime(startText);
            if (!start.isValid())
                return fail(QStringLiteral("<programme> with an unreadable start time \"%1\"").arg(startText));
            TProgramme p;
            p.start = start.toTimeZone(options_.zone);
            p.day = BroadcastDate(p.start);
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("title") && p.title.isEmpty())
                    p.title = oneLine(reader.readElementText());
                else if (reader.name() == QLatin1String("desc") && p.desc.isEmpty())
                    p.desc = oneLine(reader.readElementText());
                else
                    reader.skipCurrentElement();
            }
            weeks_.insert(WeekNaming::MondayOf(p.day), true);
            channelFor(id).programmes.append(std::move(p));
            ++programmeCount_;
            if (progress && ++sinceReport == 256) {
                sinceReport = 0;
                if (!progress(qMin(reader.characterOffset(), total), total)) {
                    cancelled_ = true;
                    *error = QStringLiteral("cancelled");
                    return false;
                }
            }
        } else {
            reader.skipCurrentElement();
        }
    }
    if (reader.hasError())
        return fail(reader.errorString());
    if (programmeCount_ == 0)
        return fail(QStringLiteral("no <programme> in the file"));

    // Channels without programmes are not offered; names stay stable and unique.
    channels_.erase(std::remove_if(channels_.begin(), channels_.end(),
                                   [](const TChannel &c) { return c.programmes.isEmpty(); }),
                    channels_.end());
    QHash<QString, int> used;
    for (TChannel &c : channels_) {
        const QString name = FileNameFor(c.id);
        // The name is the listing's first line: an id of blanks or line breaks
        // without a display name would make it a separator line and shift every day.
        c.name = oneLine(c.name);
        if (c.name.isEmpty())
            c.name = name.chopped(4);
        const int n = ++used[name];
        c.fileName = n == 1 ? name : name.chopped(4) + QStringLiteral("-%1.txt").arg(n);
        std::stable_sort(c.programmes.begin(), c.programmes.end(),
                         [](const TProgramme &a, const TProgramme &b) { return a.start < b.start; });
    }
    return true;
}

QDate TXmltvGuide::BroadcastDate(const QDateTime &start) const
{
    // A broadcast day runs from its morning hour to the same hour of the next day.
    return start.addSecs(-qint64(options_.dayStartHour) * 3600).date();
}

QByteArray TXmltvGuide::NameBytes(const TChannel &channel)
{
    // Decided on the written bytes: a character outside the code page may
    // become a blank, ":" or a digit only there.
    QByteArray name = ToCp1251(channel.name);
    if (name.trimmed().isEmpty())
        name = channel.fileName.chopped(4).toLatin1();
    return name;
}

QList<QByteArray> TXmltvGuide::ListingFor(const TChannel &channel, const QDate &monday)
{
    QList<QByteArray> lines;
    // Only programme lines may read as a time: the Now view reads every line
    // of a listing, header included, and "14.12.2026" would be 14:12 to it.
    lines << notATime(NameBytes(channel))
          << notATime(ToCp1251(QStringLiteral("%1 - %2").arg(monday.toString(QStringLiteral("dd.MM.yyyy")),
                                                              monday.addDays(6).toString(QStringLiteral("dd.MM.yyyy")))));
    // Programmes are sorted by start, so their broadcast days never go back.
    auto p = channel.programmes.cbegin();
    for (int day = 0; day < 7; ++day) {
        lines << QByteArray();
        const QDate date = monday.addDays(day);
        while (p != channel.programmes.cend() && p->day < date)
            ++p;
        for (; p != channel.programmes.cend() && p->day == date; ++p) {
            const QString title = p->title.isEmpty() ? QStringLiteral("-") : p->title;
            lines << ToCp1251(p->start.time().toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + title);
            // A description must never read as a separator or a programme line.
            const QByteArray desc = ToCp1251(p->desc);
            if (!desc.trimmed().isEmpty())
                lines << notATime(desc);
        }
    }
    return lines;
}

QString TXmltvGuide::WeekLabel(const QDate &monday)
{
    return monday.toString(QStringLiteral("dd.MM.yyyy"));
}

QList<TXmltvGuide::TWeekChannel> TXmltvGuide::WeekChannels(const QDate &monday)
{
    QList<TWeekChannel> out;
    for (const TChannel &c : channels_) {
        const bool inWeek = std::any_of(c.programmes.cbegin(), c.programmes.cend(), [&](const TProgramme &p) {
            return WeekNaming::MondayOf(p.day) == monday;
        });
        if (!inWeek)
            continue;
        // ":" ends the name in a channel list and the index; "|" would keep
        // the channel from ever getting a time correction.
        QByteArray name = NameBytes(c);
        name.replace(':', '-');
        name.replace('|', '/');
        out.append({name + ':' + c.fileName.toLatin1(), c.fileName, ListingFor(c, monday)});
    }
    return out;
}

bool TXmltvGuide::Write(const QString &outDir, QString *error)
{
    QDir dir(outDir);
    if (!dir.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot create %1").arg(outDir);
        return false;
    }
    QByteArray weekList;
    const QList<QDate> mondays = weeks_.keys();
    // The newest week first: it is the one the chooser offers first.
    for (auto it = mondays.crbegin(); it != mondays.crend(); ++it) {
        const QDate monday = *it;
        const QString label = WeekLabel(monday);
        const QString weekDir = monday.toString(QStringLiteral("ddMMyyyy"));
        if (!dir.mkpath(weekDir)) {
            *error = QStringLiteral("cannot create %1").arg(dir.filePath(weekDir));
            return false;
        }
        QByteArray offers;
        for (const TWeekChannel &c : WeekChannels(monday)) {
            offers += c.indexLine + ':';
            QByteArray listing;
            for (const QByteArray &l : c.listing)
                listing += l + "\r\n";
            if (!writeFile(dir.filePath(weekDir + QLatin1Char('/') + c.fileName), listing, error))
                return false;
        }
        if (!writeFile(dir.filePath(weekDir + QStringLiteral("/files.dat")), offers, error) ||
            !writeFile(dir.filePath(weekDir + QStringLiteral("/data.dat")), label.toLatin1(), error))
            return false;
        weekList += label.toLatin1() + "\r\n";
    }
    return writeFile(dir.filePath(QStringLiteral("datas.dat")), weekList, error);
}
