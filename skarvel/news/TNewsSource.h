#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include "skarvel/news/RateRules.h"

class TSettingsStore;

using TBuildRule = QStringList (*)(const QByteArray &body, const RateRules::TRuleContext &context);

// A reply format a source understands, by the name its format setting holds.
struct TNewsFormat
{
    QString name;
    TBuildRule rule = nullptr;
};

// One news source: a row of the panel's source table. The panel makes a
// button of each row, at its place, in the table's order; adding a source is
// adding a row (and its rule).
struct TNewsSource
{
    enum class Area { Text, Page };

    QString button;           // design name of its button, and the button's objectName
    QString handler;          // design name of its click handler (kept for the table's tests)
    QString caption;
    QRect place;              // on the panel
    bool inGroup = true;      // in the source group: stays down while its run lasts
    bool captionIsSetting = false; // "<key>Caption" replaces the caption
    Area area = Area::Text;
    QString key;              // prefix of its settings
    QString defaultSite;      // the service's web address; also the request host
    QString requestPath;      // path and query below the site
    bool dateInQuery = false; // today's date is appended to the request
    QString cacheFile;
    QString emptyCacheMessage;
    // What a feed shows about its service unless the settings say otherwise
    // ("<key>Name", "<key>Editor", "<key>EditorContact").
    QString defaultName;
    QString defaultEditor;
    QString defaultEditorContact;
    QList<TNewsFormat> formats; // the first is the default
};

// Settings of the sources: section "News", values "<key>Site" (the address
// shown as a link, and the host of the default request), "<key>Address" (the
// whole request address, today's date appended where the source wants it)
// and "<key>Format" (which build rule reads the reply).
namespace NewsSettings {
extern const QString Section;
QString SiteName(const TNewsSource &source);
QString AddressName(const TNewsSource &source);
QString FormatName(const TNewsSource &source);
} // namespace NewsSettings

// The source table of the panel; the news feeds add their rows here.
const QList<TNewsSource> &NewsSources();
// The row of a button, or nullptr.
const TNewsSource *FindNewsSource(const QString &button);
// The row of a settings key, or nullptr.
const TNewsSource *FindNewsSourceByKey(const QString &key);

extern const QString RateEmptyCacheMessage;

// Values of a source as the settings give them now.
QString SiteAddress(const TNewsSource &source, const TSettingsStore &settings);
QString RequestAddress(const TNewsSource &source, const TSettingsStore &settings, const QString &today);
// The format the settings name, or the source's default for an unknown name.
TNewsFormat FormatOf(const TNewsSource &source, const TSettingsStore &settings);

// Today's date as the request and the heading carry it: dd, separator, mm,
// separator, yyyy.
QString DateText(const QDate &date, const QString &separator);
// The separator of the user's short date format; "." when it has none.
QString LocaleDateSeparator();
