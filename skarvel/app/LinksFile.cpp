/*
 * Reads a links file of bar-separated "tag|caption|address" lines: an "i" line opens a menu group,
 * other lines become items, and "s" lines give the address opened for a caption. Captions become
 * escaped menu text, and addresses must be web or mail URLs. Web paths are joined onto site
 * addresses read from the settings. TAddressOpener records every URL in process-wide state and
 * opens it unless record-only is set.
 */
#include "skarvel/app/LinksFile.h"

#include "common/TSettingsStore.h"
#include "common/TextFile.h"

#include <QDesktopServices>

namespace LinksFile {

namespace {

const QString Bar = QStringLiteral("|");
const QString MainSection = QStringLiteral("Main");
constexpr int MaxMenuText = 80;

// Trailing slashes of base are dropped and exactly one is put between the parts: base "x//" with
// "p" or with "/p" both give "x/p".
QString joinPath(QString base, const QString &path)
{
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return path.startsWith(QLatin1Char('/')) ? base + path : base + QLatin1Char('/') + path;
}

} // namespace

QString TagOf(const QString &line)
{
    const qsizetype bar = line.indexOf(Bar);
    return bar < 0 ? line : line.left(bar);
}

QString CaptionOf(const QString &line)
{
    // No bar means no caption. "s|News|addr" gives "News"; "i|News" gives the rest of the line.
    const qsizetype bar = line.indexOf(Bar);
    if (bar < 0)
        return QString();
    const qsizetype bar2 = line.indexOf(Bar, bar + 1);
    return bar2 < 0 ? line.mid(bar + 1) : line.mid(bar + 1, bar2 - bar - 1);
}

TLinksMenuPlan PlanMenu(const QStringList &lines)
{
    TLinksMenuPlan plan;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        if (TagOf(line) == QLatin1String("i")) {
            const qsizetype bar = line.indexOf(Bar);
            // A group's title is everything after the first bar, later bars included; lines before
            // the first group are loose items.
            plan.groups.append({bar < 0 ? QString() : line.mid(bar + 1), {}});
        } else if (plan.groups.isEmpty()) {
            plan.looseItems.append(CaptionOf(line));
        } else {
            plan.groups.last().items.append(CaptionOf(line));
        }
    }
    return plan;
}

bool ReadLines(const QString &path, QStringList *lines, QString *error)
{
    QByteArray data;
    if (!TextFile::ReadRegularFile(path, MaxFileBytes, &data, error))
        return false;
    *lines = TextFile::DecodeLines(TextFile::SplitLines(data));
    return true;
}

bool FindAddress(const QStringList &lines, const QString &caption, QString *address)
{
    for (const QString &line : lines) {
        // The first "s" line with the exact caption wins. True is returned even when that line has
        // no address part, and the address is then left empty.
        if (TagOf(line) != QLatin1String("s") || CaptionOf(line) != caption)
            continue;
        const qsizetype bar = line.indexOf(Bar);
        const qsizetype bar2 = line.indexOf(Bar, bar + 1);
        *address = bar2 < 0 ? QString() : line.mid(bar2 + 1);
        return true;
    }
    return false;
}

bool IsOpenableAddress(const QString &address, QUrl *url)
{
    const QUrl u(address.trimmed(), QUrl::TolerantMode);
    if (!u.isValid())
        return false;
    const QString scheme = u.scheme().toLower();
    // Only http or https with a host, or mailto with a path and no host, counts; url is written
    // only on success.
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
    const bool mail = scheme == QLatin1String("mailto") && !u.path().isEmpty() && u.host().isEmpty();
    if (!web && !mail)
        return false;
    *url = u;
    return true;
}

QString MenuText(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    for (QChar c : caption) {
        // & is doubled so the menu shows it instead of taking it as a shortcut mark; control
        // characters become spaces.
        if (c == QLatin1Char('&'))
            text += QLatin1String("&&");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            text += QLatin1Char(' ');
        else
            text += c;
    }
    // Text over 80 characters keeps 79 of them plus an ellipsis, so it stays at 80.
    if (text.size() > MaxMenuText)
        text = text.left(MaxMenuText - 1) + QChar(0x2026);
    return text;
}

QString TWebAddresses::SitePage(const QString &path) const
{
    return joinPath(site, path);
}

QString TWebAddresses::SubscriptionPage(const QString &path) const
{
    return joinPath(subscription, path);
}

TWebAddresses DefaultWebAddresses()
{
    // No address of ours is settled yet: each is a setting, and what would lead
    // to an unset one (menu items, the about box's lines) is hidden.
    return {};
}

TWebAddresses ReadWebAddresses(const TSettingsStore &settings)
{
    const TWebAddresses d = DefaultWebAddresses();
    auto read = [&](const char *name, const QString &def) {
        const QString v = settings.ReadText(MainSection, QLatin1String(name), def).trimmed();
        // An unset or blank setting falls back to the default.
        return v.isEmpty() ? def : v;
    };
    return {read(SiteSetting, d.site), read(SubscriptionSetting, d.subscription), read(FeedbackSetting, d.feedback)};
}

QString HelpFileFor(int languageOffset)
{
    // Offset 0 gets the English help; any other offset gets the Russian help.
    return languageOffset == 0 ? QStringLiteral("help/skarvel-en.html") : QStringLiteral("help/skarvel-ru.html");
}

} // namespace LinksFile

namespace {
struct OpenerState
{
    bool recordOnly = false;
    QList<QUrl> opened;
};
OpenerState &openerState()
{
    // One state serves the whole process and is shared by every TAddressOpener call.
    static OpenerState s;
    return s;
}
} // namespace

void TAddressOpener::Open(const QUrl &url)
{
    // The URL is recorded before the record-only check, so Opened lists it in both modes.
    openerState().opened.append(url);
    if (!openerState().recordOnly)
        QDesktopServices::openUrl(url);
}

void TAddressOpener::SetRecordOnly(bool on) { openerState().recordOnly = on; }
QList<QUrl> TAddressOpener::Opened() { return openerState().opened; }
void TAddressOpener::ClearOpened() { openerState().opened.clear(); }
