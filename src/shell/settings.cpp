/*
 * Reads and writes settings through constants that carry hive, key, name and default, so callers
 * need no paths. The start-up step takes the presence of the Language key as the sign of an
 * earlier run.
 */
#include "shell/settings.h"

#include "i18n/language_names.h"

namespace glintra {

std::optional<QString> readSetting(const SettingsStore &store, const StringSetting &setting)
{
    const QString key = setting.key.toString();
    const QString name = setting.name.toString();
    // Absence is tested first because the store's read gives the same empty result for a missing
    // value and for one of the wrong type; only the first may become the default.
    if (!store.valueExists(setting.hive, key, name))
        return setting.defaultValue.toString();
    return store.readString(setting.hive, key, name);
}

std::optional<int> readSetting(const SettingsStore &store, const IntSetting &setting)
{
    const QString key = setting.key.toString();
    const QString name = setting.name.toString();
    if (!store.valueExists(setting.hive, key, name))
        return setting.defaultValue;
    return store.readInt(setting.hive, key, name);
}

bool writeSetting(SettingsStore &store, const StringSetting &setting, const QString &value)
{
    return store.writeString(setting.hive, setting.key.toString(), setting.name.toString(), value);
}

bool writeSetting(SettingsStore &store, const IntSetting &setting, int value)
{
    return store.writeInt(setting.hive, setting.key.toString(), setting.name.toString(), value);
}

StartupSettings runSettingsStartup(SettingsStore &store, const QLocale &userLocale)
{
    using namespace settings;
    StartupSettings result;
    if (store.keyExists(Language.hive, Language.key.toString())) {
        // A value of the wrong type reads as missing, as an unreadable registry value would.
        result.languageCode = readSetting(store, Language).value_or(Language.defaultValue.toString());
        return result;
    }
    result.languageCode = windowsLanguageCode(userLocale);
    // When the store cannot be written, firstRun stays false but the caller still gets the
    // locale's language, and the next start comes through here again.
    result.firstRun = store.createKey(Language.hive, Language.key.toString());
    writeSetting(store, Language, result.languageCode);
    writeSetting(store, Version, Version.defaultValue.toString());
    return result;
}

} // namespace glintra
