#pragma once
// The settings store that stands in for the registry: one file per hive (HKCU.ini, HKLM.ini,
// HKCR.ini, format in settings_ini.h) in a folder of the user's own. Key paths and value names
// are the registry's, backslashes included, and compare without regard to case as there.
// Every call reads the file afresh, so the uninstaller or a second instance is never overwritten
// with stale values; the files are a few hundred bytes.

#include <QString>

#include <functional>
#include <optional>

namespace glintra {

struct DocumentState;
struct SessionState;
struct ViewerState;

enum class Hive { HKCU, HKLM, HKCR };

class SettingsStore {
public:
    // folder holds the hive files; it is created (mode 0700) on the first write.
    explicit SettingsStore(QString folder);

    // $XDG_CONFIG_HOME/Corvane/Glintra3
    static QString defaultFolder();
    const QString &folder() const { return folder_; }
    QString hiveFile(Hive hive) const;

    // A key exists when it was created or lies on the path of a created key; the root always does.
    bool keyExists(Hive hive, const QString &keyPath) const;
    // Creates the key and the keys above it; a created key exists even with no values.
    bool createKey(Hive hive, const QString &keyPath);

    // Nothing when the key or the value is missing or the value is of the other type.
    std::optional<QString> readString(Hive hive, const QString &keyPath, const QString &valueName) const;
    std::optional<int> readInt(Hive hive, const QString &keyPath, const QString &valueName) const;
    // Whether a value of that name exists, of either type.
    bool valueExists(Hive hive, const QString &keyPath, const QString &valueName) const;

    // The writes create the key when it is missing.
    bool writeString(Hive hive, const QString &keyPath, const QString &valueName, const QString &value);
    bool writeInt(Hive hive, const QString &keyPath, const QString &valueName, int value);
    // True when the value existed and is gone.
    bool deleteValue(Hive hive, const QString &keyPath, const QString &valueName);
    // Removes the key with all its subkeys; the key above it stays. The root cannot be deleted.
    bool deleteKey(Hive hive, const QString &keyPath);

    // Why the last call failed, for the error log; empty after a call that succeeded.
    const QString &lastError() const { return lastError_; }

private:
    struct Loaded;
    Loaded load(Hive hive) const;
    bool save(Hive hive, const QByteArray &bytes) const;
    template <typename Change>
    bool modify(Hive hive, Change change);

    QString folder_;
    mutable QString lastError_;
};

enum class RegistryMode { Read, Write };

// Told "SettingsError: <what failed>" when a read meets a value of another type or a write fails.
using SettingsFailure = std::function<void(const QString &detail)>;

// Read: the string value, "" when the key or the value is missing (the key is not created).
// Write: creates the key when missing and writes newValue as a string; returns "".
QString RegistryValue(SettingsStore &store, Hive hive, const QString &keyPath, const QString &valueName,
                      RegistryMode mode, const QString &newValue = {}, const SettingsFailure &onFailure = {});
// Logs a failure as code 100 under the current document's path; the log's hook then
// refreshes the command state.
SettingsFailure logSettingsFailure(const DocumentState &document, SessionState &session);

} // namespace glintra
