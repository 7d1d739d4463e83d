#pragma once
// The text form of one settings hive: the registry's keys and values in an INI-like file that
// keeps every key name, value name and text exactly, including '\', '=', ';', '[' and line breaks.
//
//   ; comment
//   [Software\Corvane\Glintra3\Sys]
//   "Language"="DEU"
//   "Hidden"=dword:00000002
//
// A section header names a key by its path; '\' separates the names and '%', control
// characters and nothing else are written as %XX inside them. A value line is a quoted name,
// '=', and either a quoted text or "dword:" with up to eight hex digits. Inside quotes '\' and
// '"' are escaped with '\', control characters as \xHH. Files are UTF-8.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace glintra {

struct SettingsEntry {
    QString name;
    std::variant<QString, quint32> data; // a text, or the registry's 32-bit number
};

struct SettingsKey {
    QStringList path; // the key's names from the hive's root down, never empty names
    std::vector<SettingsEntry> values;
};

using SettingsHive = std::vector<SettingsKey>;

// Reads what can be read: malformed lines, values before any section and bad escapes are
// skipped or taken literally; a later duplicate value replaces the earlier one.
SettingsHive parseSettingsIni(QByteArrayView bytes);
QByteArray serializeSettingsIni(const SettingsHive &hive);

// Empty names between separators carry no meaning: A\\B\ names the same key as A\B.
QStringList splitKeyPath(const QString &keyPath);
// Key and value names compare without regard to case, as the registry's do; the stored
// spelling stays the one first written.
bool sameSettingsName(const QString &a, const QString &b);
bool sameKeyPath(const QStringList &a, const QStringList &b);
// The stored key of that path, appended when there is none.
SettingsKey &keyFor(SettingsHive &hive, const QStringList &path);
// Adds the value, or replaces the data of the value of that name.
void putValue(SettingsKey &key, SettingsEntry entry);

} // namespace glintra
