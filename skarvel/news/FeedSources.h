#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "skarvel/news/TNewsSource.h"

class TSettingsStore;

// Build rules of the news-feed sources: pure functions from a reply body
// (Windows-1251 decoded one byte to one character, nothing else converted) to
// the entries added to the emptied text area. Each entry becomes the next line,
// a CR LF inside it starts a further line, and an entry ending in CR LF is
// followed by an empty line.
namespace FeedSources {

// What a service shows about itself; all of it comes from the settings.
struct TFeedService
{
    QString name;            // first line and attribution
    QString homePage;        // shown as a link, and in the attribution
    QString pageAddress;     // EZHEpravda's second line
    QString articleAddress;  // Korrespondent: an article id is appended to it
    QString editorName;      // EZHEpravda's editor line
    QString editorContact;
};

// The two services that publish their latest items as JavaScript arrays.
enum class TArrayLayout { Korrespondent, UaSport };

// Oreanda's ini-like records: "head=", "body=", "date=", "url=", "topic=".
QStringList BuildOreanda(const QString &body, const TFeedService &service);

// The raw reply kept beside the cache as "oreanda.tmp", replaced whole.
inline constexpr char OreandaCopyName[] = "oreanda.tmp";
bool WriteOreandaCopy(const QString &folder, const QByteArray &body, QString *error);

// EZHEpravda: five opening lines, the body whole, three attribution lines.
QStringList BuildEzhePravda(const QString &body, const TFeedService &service);

// Korrespondent and uaSport: four arrays, always exactly twenty items.
QStringList BuildNewsColumn(const QString &body, TArrayLayout layout, const TFeedService &service);

// Podrobnosti: four opening lines, the body whole, two attribution lines.
QStringList BuildPodrobnosti(const QString &body, const TFeedService &service);
// Podrobnosti's reply is KOI8-R, as its request asks: read as such, so that
// its text (and the cache, and the saved page) reads as Cyrillic rather than
// as Windows-1251 letters of KOI8-R bytes.
QString DecodeKoi8(const QByteArray &body);

// The lottery results and RusDisney: the body alone.
QStringList BuildPageBody(const QString &body);

// "При использовании информации, обязательна ссылка на" and "name ( address )".
QStringList Attribution(const QString &name, const QString &homePage);

// The seven feed sources, rows of the panel's source table. Besides the
// table's own settings ("<key>Site", "<key>Address", "<key>Format") a feed
// reads "<key>Name", "<key>Caption", "<key>Page", "<key>Article",
// "<key>Editor" and "<key>EditorContact" from the same section, where it uses them.
QList<TNewsSource> Rows();

// The caption of a source button: a setting for the services whose names read
// like domain names, the fixed caption for every other source.
QString CaptionOf(const TNewsSource &source, const TSettingsStore &settings);

// What the service of a feed row shows about itself: the settings' values
// where they have one, the row's defaults otherwise (all of them without
// settings); site is the service's address as the source table gives it.
TFeedService ServiceOf(const QString &key, const QString &site, const TSettingsStore *settings);

} // namespace FeedSources
