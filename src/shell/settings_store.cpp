/*
 * Keeps registry-like keys and values in one INI file per hive. The parsed hive is not cached
 * between calls: a read loads the file afresh, and a change goes through modify, which loads, lets
 * a callback edit the hive and saves it if its text differs. A file that could not be read whole
 * still yields what was parsed, but is marked so that modify will not write over it. Methods
 * taking a key path clear lastError_ first, so it belongs to the latest such call. RegistryValue
 * combines these methods into a single read or write with a failure callback.
 */
#include "shell/settings_store.h"

#include "shell/settings_ini.h"
#include "model/viewer_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace glintra {

namespace {

// A hive file beyond this is damage, not settings: read its start, never write it back cut.
constexpr qint64 kMaxHiveBytes = 4 * 1024 * 1024;

QString hiveName(Hive hive)
{
    switch (hive) {
    case Hive::HKCU: return QStringLiteral("HKCU");
    case Hive::HKLM: return QStringLiteral("HKLM");
    case Hive::HKCR: return QStringLiteral("HKCR");
    }
    return {};
}

// Compares whole names, so A\B is under A but AB is not. A path also counts as under itself.
bool isUnder(const QStringList &path, const QStringList &prefix)
{
    return path.size() >= prefix.size() && sameKeyPath(path.mid(0, prefix.size()), prefix);
}

bool hasKey(const SettingsHive &hive, const QStringList &path)
{
    // The root exists even in an empty hive. Below it, a key also exists when it is merely the
    // path to a stored one: a section for A\B\C makes A and A\B exist.
    if (path.isEmpty())
        return true;
    for (const SettingsKey &key : hive)
        if (isUnder(key.path, path))
            return true;
    return false;
}

// The result points into the given hive, so that hive must outlive its use; the read methods hold
// the loaded hive in a local for this reason.
const SettingsEntry *findValue(const SettingsHive &hive, const QStringList &path, const QString &name)
{
    for (const SettingsKey &key : hive) {
        if (!sameKeyPath(key.path, path))
            continue;
        for (const SettingsEntry &entry : key.values)
            if (sameSettingsName(entry.name, name))
                return &entry;
    }
    return nullptr;
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

struct SettingsStore::Loaded {
    SettingsHive hive;
    bool writable = true; // false when the file is there but could not be read whole
};

SettingsStore::SettingsStore(QString folder)
    : folder_(std::move(folder))
{
}

QString SettingsStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Corvane/Glintra3");
}

QString SettingsStore::hiveFile(Hive hive) const
{
    return QDir(folder_).filePath(hiveName(hive) + QStringLiteral(".ini"));
}

SettingsStore::Loaded SettingsStore::load(Hive hive) const
{
    const QString path = hiveFile(hive);
    struct stat st {};
    // stat follows links, so a link to a plain file can be read here, although save refuses to
    // replace it.
    if (::stat(nativePath(path).constData(), &st) != 0) {
        // No file yet means an empty hive that may be written, so the first write creates it.
        // Other errors, such as a denied folder, leave the hive unwritable.
        if (errno == ENOENT)
            return {};
        lastError_ = QStringLiteral("Cannot read %1").arg(path);
        return {{}, false};
    }
    // A fifo or device would block or never end.
    QFile file(path);
    if (!S_ISREG(st.st_mode) || !file.open(QIODevice::ReadOnly)) {
        lastError_ = QStringLiteral("Cannot read %1").arg(path);
        return {{}, false};
    }
    const QByteArray bytes = file.read(kMaxHiveBytes);
    // A file of exactly 4194304 bytes is whole; one byte more leaves atEnd() false, and the hive
    // becomes read-only for modify.
    const bool whole = file.atEnd() && file.error() == QFileDevice::NoError;
    if (!whole)
        lastError_ = QStringLiteral("%1 is damaged or too large").arg(path);
    return {parseSettingsIni(bytes), whole};
}

bool SettingsStore::save(Hive hive, const QByteArray &bytes) const
{
    const QByteArray folder = nativePath(folder_);
    QDir().mkpath(QFileInfo(folder_).absolutePath());
    // The last folder is made apart from its parents so that it has mode 0700 from the start.
    // EEXIST is also what a plain file of that name gives, which the S_ISDIR test below catches.
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) {
        lastError_ = QStringLiteral("Cannot create %1").arg(folder_);
        return false;
    }
    // Only a folder no one else can write to keeps a link from appearing at the file's place
    // between the check below and the rename.
    struct stat st {};
    // An existing folder keeps its mode and is judged by it: 0755 passes, 0775 is refused for its
    // group write bit.
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
        || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        lastError_ = QStringLiteral("%1 is not a folder of this user's own").arg(folder_);
        return false;
    }
    const QString path = hiveFile(hive);
    // lstat looks at the link itself, not its target. When nothing is there the call fails, and
    // the file is simply created.
    if (::lstat(nativePath(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        lastError_ = QStringLiteral("%1 is a link or not a plain file").arg(path);
        return false;
    }
    // The bytes go to a temporary file that replaces the old one at commit(), so a failure before
    // that leaves the old settings intact. The permissions are set before the commit, so the new
    // file is already private to its owner when it takes its name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit()) {
        lastError_ = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// The callback edits the loaded hive in place and returns false to give up, in which case nothing
// is saved and the caller gets false.
template <typename Change>
bool SettingsStore::modify(Hive hive, Change change)
{
    Loaded loaded = load(hive);
    if (!loaded.writable)
        return false;
    // Both texts come from the parsed hive, not from the file's bytes, so setting a value to what
    // it already is succeeds without touching the file.
    const QByteArray before = serializeSettingsIni(loaded.hive);
    if (!change(loaded.hive))
        return false;
    const QByteArray after = serializeSettingsIni(loaded.hive);
    return after == before || save(hive, after);
}

bool SettingsStore::keyExists(Hive hive, const QString &keyPath) const
{
    lastError_.clear();
    // An unreadable file can also give false here; lastError_ then tells it from a key that is
    // merely absent.
    return hasKey(load(hive).hive, splitKeyPath(keyPath));
}

bool SettingsStore::createKey(Hive hive, const QString &keyPath)
{
    lastError_.clear();
    const QStringList path = splitKeyPath(keyPath);
    return modify(hive, [&](SettingsHive &h) {
        // A key that exists just as the path to a deeper one gets no section of its own, and true
        // is returned for existing keys too.
        if (!hasKey(h, path))
            keyFor(h, path);
        return true;
    });
}

bool SettingsStore::valueExists(Hive hive, const QString &keyPath, const QString &valueName) const
{
    lastError_.clear();
    return findValue(load(hive).hive, splitKeyPath(keyPath), valueName) != nullptr;
}

std::optional<QString> SettingsStore::readString(Hive hive, const QString &keyPath, const QString &valueName) const
{
    lastError_.clear();
    const Loaded loaded = load(hive);
    const SettingsEntry *entry = findValue(loaded.hive, splitKeyPath(keyPath), valueName);
    // Absent and stored as a number both end in nullopt; valueExists tells them apart.
    if (const QString *text = entry ? std::get_if<QString>(&entry->data) : nullptr)
        return *text;
    return std::nullopt;
}

std::optional<int> SettingsStore::readInt(Hive hive, const QString &keyPath, const QString &valueName) const
{
    lastError_.clear();
    const Loaded loaded = load(hive);
    const SettingsEntry *entry = findValue(loaded.hive, splitKeyPath(keyPath), valueName);
    if (const quint32 *number = entry ? std::get_if<quint32>(&entry->data) : nullptr)
        return int(*number);
    return std::nullopt;
}

bool SettingsStore::writeString(Hive hive, const QString &keyPath, const QString &valueName, const QString &value)
{
    lastError_.clear();
    return modify(hive, [&](SettingsHive &h) {
        // keyFor adds a missing key on the way, so callers need not create it first.
        putValue(keyFor(h, splitKeyPath(keyPath)), SettingsEntry{valueName, value});
        return true;
    });
}

bool SettingsStore::writeInt(Hive hive, const QString &keyPath, const QString &valueName, int value)
{
    lastError_.clear();
    return modify(hive, [&](SettingsHive &h) {
        // The sign survives the round trip: -1 is stored as dword:ffffffff, and readInt converts
        // it back to -1.
        putValue(keyFor(h, splitKeyPath(keyPath)), SettingsEntry{valueName, quint32(value)});
        return true;
    });
}

bool SettingsStore::deleteValue(Hive hive, const QString &keyPath, const QString &valueName)
{
    lastError_.clear();
    const QStringList path = splitKeyPath(keyPath);
    return modify(hive, [&](SettingsHive &h) {
        for (SettingsKey &key : h) {
            if (!sameKeyPath(key.path, path))
                continue;
            // The key stays even when its last value goes, so keyExists still finds it. Removing a
            // value that is not there returns false with no error text.
            const auto gone = std::erase_if(key.values, [&](const SettingsEntry &e) { return sameSettingsName(e.name, valueName); });
            return gone > 0;
        }
        return false;
    });
}

bool SettingsStore::deleteKey(Hive hive, const QString &keyPath)
{
    lastError_.clear();
    const QStringList path = splitKeyPath(keyPath);
    // An empty path is the root, and every key is under it; without this test the whole hive would
    // be erased.
    if (path.isEmpty())
        return false;
    return modify(hive, [&](SettingsHive &h) {
        if (!hasKey(h, path))
            return false;
        std::erase_if(h, [&](const SettingsKey &key) { return isUnder(key.path, path); });
        // The key above may have existed only as the path to this one.
        const QStringList parent = path.mid(0, path.size() - 1);
        // If A\B was the one section stored, deleting it would make A vanish too, so A gets a
        // section. For a top-level key the parent is the root, which hasKey accepts, so no section
        // is added.
        if (!hasKey(h, parent))
            keyFor(h, parent);
        return true;
    });
}

QString RegistryValue(SettingsStore &store, Hive hive, const QString &keyPath, const QString &valueName,
                      RegistryMode mode, const QString &newValue, const SettingsFailure &onFailure)
{
    // The returned text is empty on failure as well, so the callback is what distinguishes a
    // failure from an empty value.
    const auto fail = [&](const QString &what) {
        if (onFailure)
            onFailure(QStringLiteral("SettingsError: ") + what);
        return QString();
    };
    if (mode == RegistryMode::Read) {
        if (!store.keyExists(hive, keyPath))
            return {};
        if (const auto text = store.readString(hive, keyPath, valueName))
            return *text;
        // The second lookup separates a number, which is reported, from an absent value, which
        // quietly reads as empty.
        return store.valueExists(hive, keyPath, valueName) ? fail(QStringLiteral("Value '%1' is not a text").arg(valueName)) : QString();
    }
    if (!store.keyExists(hive, keyPath) && !store.createKey(hive, keyPath))
        return {};
    if (!store.writeString(hive, keyPath, valueName, newValue))
        return fail(store.lastError());
    return {};
}

SettingsFailure logSettingsFailure(const DocumentState &document, SessionState &session)
{
    // Both objects are captured by reference and must outlive the returned function. The document
    // path is read when a failure occurs, so it is the path current at that moment.
    return [&document, &session](const QString &detail) { session.errors.logError(code::Handler, document.documentPath, detail); };
}

} // namespace glintra
