#pragma once

#include <QLatin1String>
#include <QString>

// One value of the settings file: its section, its name, and the stored text
// a missing or malformed value reads as.
struct TSettingsKey
{
    const char *section;
    const char *name;
    const char *def;

    QString Section() const { return QLatin1String(section); }
    QString Name() const { return QLatin1String(name); }
    QString Default() const { return QLatin1String(def); }
};

// Every fixed value both programs keep in the settings, in one table. The alarm
// section is written by skarvel and read by dromlet: these rows are the
// contract between the two. (The form storage names its values after the
// controls it keeps, in section FormStorageSection.)
namespace SettingsKeys {

inline constexpr TSettingsKey Lang{"Main", "Lang", "eng"};
inline constexpr TSettingsKey LastDate{"Main", "lastdate", ""};
inline constexpr TSettingsKey NewWeek{"Main", "new", "1"};
inline constexpr TSettingsKey NewDate{"Main", "newdate", ""};
inline constexpr TSettingsKey ListingsUrl{"Main", "ListingsUrl", "http://127.0.0.1:8080/"};
// The product's home: the report header's address and the host the HTTP
// session names (common/ProductHome.h).
inline constexpr TSettingsKey HomePage{"Main", "homepage", "http://skarvel.example.org/"};
// The last guide opened: the time zone shown and the hour its TV day starts
// (no fixed default: the import's own options give it).
inline constexpr TSettingsKey XmltvZone{"Main", "XmltvZone", ""};
inline constexpr TSettingsKey XmltvDayStart{"Main", "XmltvDayStart", ""};

inline constexpr TSettingsKey ProxyUse{"Proxy", "proxy", "0"};
inline constexpr TSettingsKey ProxyHost{"Proxy", "host", ""};
inline constexpr TSettingsKey ProxyPort{"Proxy", "port", "0"};
inline constexpr TSettingsKey ProxyAuth{"Proxy", "avt", "0"};
inline constexpr TSettingsKey ProxyLogin{"Proxy", "login", ""};
// Stays empty: the password lives in the desktop's secret store.
inline constexpr TSettingsKey ProxyPassword{"Proxy", "pasw", ""};
inline constexpr TSettingsKey ProxySave{"Proxy", "save", "0"};

inline constexpr TSettingsKey FontColor{"Font", "Color", "0"};
inline constexpr TSettingsKey FontName{"Font", "Name", "MS Sans Serif"};
inline constexpr TSettingsKey FontSize{"Font", "Size", "8"};

inline constexpr const char *AlarmSection = "dromlet";
inline constexpr TSettingsKey AlarmLead{"dromlet", "TimeSlideMin", "0"};
inline constexpr TSettingsKey AlarmCustomSound{"dromlet", "WavNestandart", "0"};
inline constexpr TSettingsKey AlarmSoundPath{"dromlet", "WavPath", ""};
inline constexpr TSettingsKey AlarmLaunch{"dromlet", "SoftStart", "0"};
inline constexpr TSettingsKey AlarmLaunchPath{"dromlet", "SoftPath", ""};
inline constexpr TSettingsKey AlarmLaunchParameters{"dromlet", "SoftParam", ""};
inline constexpr TSettingsKey AlarmSoundOnly{"dromlet", "OnlyZvuk", "0"};

inline constexpr const char *FormStorageSection = "fm";

} // namespace SettingsKeys
