#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class TSettingsStore;

// The links menu's hand-editable file "links" (8-bit text, "|"-separated
// fields), the web addresses of the fixed links, the help pages, and the one
// way the program hands an address to the desktop.
namespace LinksFile {

inline const char *FileName = "links";

// The text before the first "|" (the whole line without one).
QString TagOf(const QString &line);
// The text between the first and the second "|" (the rest after the first
// "|" without a second one; empty without any "|").
QString CaptionOf(const QString &line);

struct TLinkGroup
{
    QString caption;
    QStringList items;
};

// The menu the file describes. A group line ("i|caption") opens a group; any
// other line adds an item to the last group. Item lines before the first group
// go into the menu itself, ahead of the groups. Blank lines are no entries.
// Captions stay as written, blanks included.
struct TLinksMenuPlan
{
    QStringList looseItems;
    QList<TLinkGroup> groups;
};
TLinksMenuPlan PlanMenu(const QStringList &lines);

// A links file is a few lines edited by hand; anything larger is not one.
constexpr qint64 MaxFileBytes = 1024 * 1024;

// The file's lines, decoded; false with an error naming the file. Only a
// regular file of at most MaxFileBytes is read (never a FIFO or a device).
bool ReadLines(const QString &path, QStringList *lines, QString *error);

// The address (text after the second "|") of the first line tagged exactly "s"
// whose caption equals the given one exactly; false when no line matches.
bool FindAddress(const QStringList &lines, const QString &caption, QString *address);

// Only web pages (http, https, with a host) and new mails (mailto) are opened
// from the file: it is edited by hand, and anything else could start a program.
bool IsOpenableAddress(const QString &address, QUrl *url);

// A caption fit for a menu entry: "&" kept as text, control characters as
// blanks, very long captions shortened with "…".
QString MenuText(const QString &caption);

// The addresses of the fixed links: the maker's site (paths as the menu gives
// them), the outside subscription service and the feedback mail address, as
// settings of section Main with these defaults.
struct TWebAddresses
{
    QString site;
    QString subscription;
    QString feedback;

    // The site (or service) address with the path after it, one "/" between.
    QString SitePage(const QString &path) const;
    QString SubscriptionPage(const QString &path) const;
    QString HomePage() const { return SitePage(QStringLiteral("/tv/skarvel.html")); }
    QString FeedbackUrl() const { return QStringLiteral("mailto:") + feedback; }
};
inline const char *SiteSetting = "SiteAddress";
inline const char *SubscriptionSetting = "SubscriptionAddress";
inline const char *FeedbackSetting = "FeedbackAddress";
TWebAddresses DefaultWebAddresses();
TWebAddresses ReadWebAddresses(const TSettingsStore &settings);

// The help page of the interface language (offset 200 Russian, 0 English),
// in the program directory.
QString HelpFileFor(int languageOffset);

} // namespace LinksFile

// Every address the main program opens goes through here to the desktop's
// default handler (never a command line), so tests can record instead.
class TAddressOpener
{
public:
    static void Open(const QUrl &url);

    // Test seam: while set, addresses are only recorded.
    static void SetRecordOnly(bool on);
    static QList<QUrl> Opened();
    static void ClearOpened();
};
