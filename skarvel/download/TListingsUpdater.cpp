/*
 * Turns listings server replies into week labels, channel pairs and offers, and checks each server
 * name before it becomes a path. PassWeekList and ServerDateOf read the week list and date, and
 * ListChannels compares a channel list with the last week's index and writes the offers file.
 * ReadOffer reads that file back by the indexes the user marked. PrepareWeekDirectory,
 * StoreListing and CommitListings then fill the week directory, and FinishNewWeek or
 * RepairWeekList enter the week in the list. The offers file, the error log and the settings are
 * the state these calls share across a check and a download.
 */
#include "skarvel/download/TListingsUpdater.h"

#include "common/Messages.h"
#include "common/SettingsKeys.h"
#include "common/TSettingsStore.h"
#include "common/TextFile.h"
#include "common/WeekNaming.h"
#include "skarvel/store/WeekStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

namespace {

// Joins a message and a path as `what: "path"`, e.g. `Cannot read file: "x.txt"`.
QString describe(const QString &what, const QString &path)
{
    return QStringLiteral("%1: \"%2\"").arg(what, path);
}

} // namespace

// A CR, a LF or a CRLF each end one line, and a break at the very end adds no empty line. An empty
// body gives no lines. "a\r\nb\n\nc" gives "a", "b", "", "c", and "\n\r" gives two empty lines,
// because LF then CR counts as two breaks.
QList<QByteArray> TListingsUpdater::SplitBodyLines(const QByteArray &body)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = body.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && body.at(end) != '\r' && body.at(end) != '\n')
            ++end;
        lines.append(body.mid(start, end - start));
        // A CR directly followed by LF is one break, so the LF is stepped over here rather than
        // ending a second, empty line.
        if (end < n && body.at(end) == '\r' && end + 1 < n && body.at(end + 1) == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

// The body is written to PassingWeekFile, read back and the file removed. The labels come from the
// bytes as read back, not from body. A failed write or read returns false with error set and
// leaves labels untouched.
bool TListingsUpdater::PassWeekList(const QByteArray &body, QStringList *labels, QString *error)
{
    const QString path = QLatin1String(PassingWeekFile);
    if (!TextFile::WriteWhole(path, body, error))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = describe(Messages::Say("Cannot read file", "Не удается прочитать файл"), path);
        return false;
    }
    const QByteArray back = f.readAll();
    f.close();
    QFile::remove(path);
    *labels = TextFile::DecodeLines(SplitBodyLines(back));
    return true;
}

bool TListingsUpdater::CheckWeekLabel(const QString &label, QString *why)
{
    QString reason;
    if (WeekNaming::IsSafeWeekLabel(label, &reason))
        return true;
    *why = Messages::Say("The week label \"%1\" from the listings server is refused (%2)",
                         "Метка недели \"%1\" с сервера телепрограмм отклонена (%2)")
               .arg(label, reason);
    return false;
}

QString TListingsUpdater::ServerDateOf(const QByteArray &body)
{
    // value(0) gives an empty array for an empty body, so the date is then empty and
    // CheckServerDate refuses it.
    return TextFile::Decode(SplitBodyLines(body).value(0));
}

bool TListingsUpdater::CheckServerDate(const QString &label, QString *why)
{
    // An empty label and a label of spaces alone get different messages. Only a label with visible
    // text goes on to the week label rules.
    if (label.trimmed().isEmpty()) {
        *why = label.isEmpty() ? Messages::Say("The week label from the listings server is empty",
                                               "Метка недели с сервера телепрограмм пуста")
                               : Messages::Say("The week label \"%1\" from the listings server is blank",
                                               "Метка недели \"%1\" с сервера телепрограмм состоит из одних пробелов")
                                     .arg(label);
        return false;
    }
    return CheckWeekLabel(label, why);
}

QString TListingsUpdater::RequestPathOf(const QByteArray &name)
{
    // Every byte outside letters, digits and "-._~" is percent-encoded, '/' included, so a name
    // can never add a path level.
    return QString::fromLatin1(name.toPercentEncoding());
}

QString TListingsUpdater::RequestPathOfWeek(const QString &serverWeekPath)
{
    QString dir = serverWeekPath;
    // Only the trailing '/' is kept as a separator. "05012004/" stays "05012004/", while an inner
    // '/' in "a/b/" becomes "a%2Fb/".
    if (dir.endsWith(QLatin1Char('/'))) {
        dir.chop(1);
        return RequestPathOf(TextFile::Encode(dir)) + QLatin1Char('/');
    }
    return RequestPathOf(TextFile::Encode(dir));
}

QList<TListingsUpdater::TChannelPair> TListingsUpdater::ParseChannelList(const QByteArray &body)
{
    // Line breaks never belong to a name: a list written one pair per line
    // must not leave them inside names, where they would split index lines.
    auto clean = [](QByteArray field) {
        field.replace('\r', QByteArray());
        field.replace('\n', QByteArray());
        return field;
    };
    QList<TChannelPair> pairs;
    qsizetype pos = 0;
    const qsizetype n = body.size();
    while (pos < n) {
        // Fields are separated by ':' and taken in pairs. "ORT:ort.txt:NTV:ntv.txt" gives (ORT,
        // ort.txt) and (NTV, ntv.txt): the last file field needs no closing colon. Trailing text
        // with no colon at all is dropped.
        const qsizetype colon = body.indexOf(':', pos);
        if (colon < 0)
            break;
        TChannelPair p;
        p.name = clean(body.mid(pos, colon - pos));
        pos = colon + 1;
        qsizetype next = body.indexOf(':', pos);
        if (next < 0)
            next = n;
        p.file = clean(body.mid(pos, next - pos));
        pos = next + 1;
        // "::" yields an empty pair, which is skipped. A pair with only one empty field is kept.
        if (p.name.isEmpty() && p.file.isEmpty())
            continue;
        pairs.append(p);
    }
    return pairs;
}

// Refused entries are returned as their raw "name:file" text with a reason, for the log. The kept
// pairs keep their order.
QByteArray TListingsUpdater::WithoutRefusedEntries(const QByteArray &body, QList<TRefusal> *refused)
{
    // Written back as "name:file:" pairs, which parse to the same pairs.
    QByteArray kept;
    for (const TChannelPair &p : ParseChannelList(body)) {
        QString why;
        if (WeekNaming::IsSafeName(TextFile::Decode(p.file), &why))
            kept += p.name + ':' + p.file + ':';
        else
            refused->append({p.name + ':' + p.file,
                             Messages::Say("The channel file name \"%1\" from the listings server is refused (%2)",
                                           "Имя файла канала \"%1\" с сервера телепрограмм отклонено (%2)")
                                 .arg(TextFile::Decode(p.file), why)});
    }
    return kept;
}

TListingsUpdater::Result TListingsUpdater::ListChannels(const QByteArray &body, ListingMode mode,
                                                        const QString &lastWeekDir, QList<TOffer> *offers,
                                                        QString *error)
{
    const QList<TChannelPair> pairs = ParseChannelList(body);
    // One unsafe file name refuses the whole list. Nothing is written, and offers keeps its old
    // contents.
    for (const TChannelPair &p : pairs) {
        QString why;
        if (!WeekNaming::IsSafeName(TextFile::Decode(p.file), &why)) {
            *error = Messages::Say("The channel file name \"%1\" from the listings server is refused (%2)",
                                   "Имя файла канала \"%1\" с сервера телепрограмм отклонено (%2)")
                         .arg(TextFile::Decode(p.file), why);
            return Result::Refused;
        }
    }

    QByteArray present;
    const QString indexPath = lastWeekDir + QLatin1String(WeekStore::ChannelIndexFile);
    if (QFile::exists(indexPath)) {
        QList<QByteArray> lines;
        if (!TextFile::ReadLines(indexPath, &lines, error))
            return Result::FileError;
        // The index lines are joined without separators, and a pair counts as present when its
        // "name:file" text occurs in the join. A missing index means nothing is present.
        for (const QByteArray &l : lines)
            present += l;
    }

    offers->clear();
    QByteArray list;
    bool first = true;
    for (const TChannelPair &p : pairs) {
        const QByteArray key = p.name + ':' + p.file;
        const bool there = present.contains(key);
        // SameWeek offers only channels not yet stored. NewWeek offers all of them and flags the
        // ones the last week already held.
        if (mode == ListingMode::SameWeek && there)
            continue;
        offers->append({TextFile::Decode(p.name), mode == ListingMode::NewWeek && there});
        if (!first)
            list += "\r\n";
        list += key;
        first = false;
    }
    // Line i of the offers file is the key of offer i, so a marked index from the channel list
    // names the matching line for ReadOffer. An empty channel list still writes an empty offers
    // file.
    return TextFile::WriteWhole(QLatin1String(OffersFile), list, error) ? Result::Ok : Result::FileError;
}

bool TListingsUpdater::ReadOffers(QList<QByteArray> *offers, QString *error)
{
    return TextFile::ReadLines(QLatin1String(OffersFile), offers, error);
}

TListingsUpdater::Result TListingsUpdater::ReadOffer(const QList<QByteArray> &lines, int index, QByteArray *line,
                                                     QString *fileName, QString *error)
{
    if (index < 0 || index >= lines.size()) {
        *error = Messages::Say("\"%1\" has no line %2 for the marked channel",
                               "В \"%1\" нет строки %2 для отмеченного канала")
                     .arg(QLatin1String(OffersFile))
                     .arg(index + 1);
        return Result::FileError;
    }
    *line = lines.at(index);
    const qsizetype colon = line->indexOf(':');
    *fileName = TextFile::Decode(colon < 0 ? QByteArray() : line->mid(colon + 1));
    QString why;
    if (!WeekNaming::IsSafeName(*fileName, &why)) {
        *error = Messages::Say("The channel file name \"%1\" is refused (%2)", "Имя файла канала \"%1\" отклонено (%2)")
                     .arg(*fileName, why);
        return Result::Refused;
    }
    return Result::Ok;
}

TListingsUpdater::Result TListingsUpdater::PrepareWeekDirectory(bool newWeek, const QString &label,
                                                                QString *weekDir, QString *error)
{
    if (!CheckWeekLabel(label, error))
        return Result::Refused;
    *weekDir = WeekNaming::WeekDirectoryOf(label);
    // Without a label the week directory would be the program directory itself.
    if (weekDir->isEmpty()) {
        *error = Messages::Say("Cannot create the week directory: no week label is stored for the download",
                               "Не удается создать папку недели: для получения не сохранена метка недели");
        return Result::FileError;
    }
    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(*weekDir)) {
        *error =
            describe(Messages::Say("Cannot create the week directory", "Не удается создать папку недели"), *weekDir);
        return Result::FileError;
    }
    // Only a new week starts with an empty channel index. The same week keeps its index, so
    // channels stored earlier stay listed.
    if (!newWeek)
        return Result::Ok;
    return TextFile::WriteLines(*weekDir + QLatin1String(WeekStore::ChannelIndexFile), {}, error)
               ? Result::Ok
               : Result::FileError;
}

bool TListingsUpdater::StoreListing(const QString &weekDir, const QString &fileName, const QByteArray &body,
                                    QString *error)
{
    return TextFile::WriteWholeDeferred(weekDir + fileName, body, error);
}

bool TListingsUpdater::CommitListings(const QString &weekDir, const QList<QByteArray> &indexLines, QString *error)
{
    // The index lines are appended only after the first sync succeeds, and a second sync follows
    // them. Appending stops at the first failure, and the lines already added stay in the index.
    if (!TextFile::SyncFileSystemOf(weekDir, error))
        return false;
    const QString index = weekDir + QLatin1String(WeekStore::ChannelIndexFile);
    for (const QByteArray &line : indexLines)
        if (!TextFile::AppendLine(index, line, error))
            return false;
    return TextFile::SyncFileSystemOf(weekDir, error);
}

bool TListingsUpdater::RegisterWeek(const QString &label, bool *added, QString *error)
{
    return WeekStore::InsertWeek(label, added, error);
}

bool TListingsUpdater::FinishNewWeek(TSettingsStore &settings, const QString &label, bool *added, QString *error)
{
    // "lastdate" last: killed before it is written, the week is still new to
    // the next check, whose download registers it again and finds it listed.
    // Written first, a crash could leave the week out of the list for good.
    if (!RegisterWeek(label, added, error))
        return false;
    // The new-week flag is cleared before "lastdate" is written. Either failure returns the
    // store's own error text.
    if (!settings.WriteFlag(SettingsKeys::NewWeek, false) ||
        !settings.WriteText(SettingsKeys::LastDate, label)) {
        *error = settings.LastError();
        return false;
    }
    return true;
}

bool TListingsUpdater::RepairWeekList(const QString &lastDate, bool *added, QString *error)
{
    *added = false;
    QString why;
    // An empty or unsafe "lastdate", or a week with no channel index, is no error: true is
    // returned with added false and the list untouched.
    if (lastDate.isEmpty() || !WeekNaming::IsSafeWeekLabel(lastDate, &why) ||
        !QFile::exists(WeekNaming::WeekDirectoryOf(lastDate) + QLatin1String(WeekStore::ChannelIndexFile)))
        return true;
    return RegisterWeek(lastDate, added, error);
}

bool TListingsUpdater::RemoveOrphanListings(const QString &weekDir, QString *error)
{
    // Replace leftovers in the week directory are removed even when no offers file exists.
    TextFile::RemoveReplaceLeftovers(weekDir);
    QList<QByteArray> offers, index;
    const QString indexPath = weekDir + QLatin1String(WeekStore::ChannelIndexFile);
    if (!QFile::exists(QLatin1String(OffersFile)))
        return true;
    if (!TextFile::ReadLines(QLatin1String(OffersFile), &offers, error) ||
        (QFile::exists(indexPath) && !TextFile::ReadLines(indexPath, &index, error)))
        return false;
    QSet<QString> indexed;
    for (const QByteArray &line : index) {
        const qsizetype colon = line.indexOf(':');
        if (colon >= 0)
            indexed.insert(TextFile::Decode(line.mid(colon + 1)));
    }
    // Only names the server offers for this week: files a download wrote.
    for (const QByteArray &line : offers) {
        const qsizetype colon = line.indexOf(':');
        const QString file = TextFile::Decode(colon < 0 ? QByteArray() : line.mid(colon + 1));
        // Files the index lists stay, and so do names failing the safety check. Only regular files
        // that are not symlinks are deleted, so with no index every offered file found is removed.
        if (indexed.contains(file) || !WeekNaming::IsSafeName(file))
            continue;
        const QFileInfo info(weekDir + file);
        if (info.isFile() && !info.isSymLink() && !QFile::remove(info.filePath())) {
            *error = describe(Messages::Say("Cannot delete file", "Не удается удалить файл"), info.filePath());
            return false;
        }
    }
    return true;
}

bool TListingsUpdater::RemoveOffers(QString *error)
{
    const QString path = QLatin1String(OffersFile);
    // A missing offers file counts as success.
    if (QFile::exists(path) && !QFile::remove(path)) {
        *error = describe(Messages::Say("Cannot delete file", "Не удается удалить файл"), path);
        return false;
    }
    return true;
}

bool TListingsUpdater::LogTransferError(const QByteArray &header, const QByteArray &body, QString *error)
{
    QFile f{QLatin1String(ErrorLogFile)};
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = describe(Messages::Say("Cannot write file", "Не удается записать файл"), f.fileName());
        return false;
    }
    // Each entry is a line of 50 '=' followed by the header and the body, each closed by a blank
    // line, and it is appended after the earlier entries.
    const QByteArray entry = QByteArray(50, '=') + "\r\n\r\n" + header + "\r\n\r\n" + body + "\r\n\r\n";
    if (f.write(entry) != entry.size() || !f.flush()) {
        *error = describe(Messages::Say("Cannot write file", "Не удается записать файл"), f.fileName());
        return false;
    }
    return true;
}
