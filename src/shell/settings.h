#pragma once
// The settings the viewer keeps or consults, each declared once with its place and default,
// and the start-up step that settles the interface language and the first-run flag.

#include "shell/settings_store.h"

#include <QLocale>
#include <QStringView>

namespace glintra {

struct StringSetting {
    Hive hive;
    QStringView key;
    QStringView name;
    QStringView defaultValue;
};

struct IntSetting {
    Hive hive;
    QStringView key;
    QStringView name;
    int defaultValue;
};

namespace settings {

inline constexpr QStringView kSysKey = u"Software\\Corvane\\Glintra3\\Sys";
inline constexpr QStringView kVersionText = u"ver. " GLINTRA_VERSION;

inline constexpr StringSetting Language{Hive::HKCU, kSysKey, u"Language", u"ENU"};
inline constexpr StringSetting Version{Hive::HKCU, kSysKey, u"Version", kVersionText};
// Opened by Online Support, the toolbar link and the About box's link.
inline constexpr StringSetting WebAddress{Hive::HKCU, kSysKey, u"WebAddress", u"https://corvane.example/glintra3"};

// Where the window was left: its geometry, its splitters and the list's column widths.
inline constexpr QStringView kWindowKey = u"Software\\Corvane\\Glintra3\\Window";
inline constexpr StringSetting WindowGeometry{Hive::HKCU, kWindowKey, u"Geometry", u""};
inline constexpr StringSetting WindowSplitters{Hive::HKCU, kWindowKey, u"Splitters", u""};
inline constexpr StringSetting ListColumns{Hive::HKCU, kWindowKey, u"Columns", u""};
// View > Show Entries Without Image Data: 1 lists a cache's entries without a picture too.
inline constexpr IntSetting EntriesWithoutImage{Hive::HKCU, kWindowKey, u"EntriesWithoutImage", 0};
// View > Show Field Column: 1 shows the details trees' column of field names, offsets and lengths.
inline constexpr IntSetting FieldColumn{Hive::HKCU, kWindowKey, u"FieldColumn", 1};

// Explorer's options for hidden files; here they decide what our own file dialogs list.
// The defaults are those of a fresh Windows installation: hidden and system files not shown.
inline constexpr QStringView kExplorerAdvancedKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
inline constexpr IntSetting Hidden{Hive::HKCU, kExplorerAdvancedKey, u"Hidden", 2};
inline constexpr IntSetting HideFileExt{Hive::HKCU, kExplorerAdvancedKey, u"HideFileExt", 1};
inline constexpr IntSetting ShowSuperHidden{Hive::HKCU, kExplorerAdvancedKey, u"ShowSuperHidden", 0};

} // namespace settings

// The stored value, or the default when it is absent. A value of the other type gives nothing.
std::optional<QString> readSetting(const SettingsStore &store, const StringSetting &setting);
std::optional<int> readSetting(const SettingsStore &store, const IntSetting &setting);
bool writeSetting(SettingsStore &store, const StringSetting &setting, const QString &value);
bool writeSetting(SettingsStore &store, const IntSetting &setting, int value);

struct StartupSettings {
    QString languageCode;
    bool firstRun = false; // the settings key was missing and has just been created
};

// The language is the stored "Language" when the settings key exists. Otherwise the key is
// created with the user's language (from the locale) and the version text, and it is a first run.
StartupSettings runSettingsStartup(SettingsStore &store, const QLocale &userLocale);

} // namespace glintra
