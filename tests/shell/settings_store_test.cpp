/*
 * Exercises SettingsStore on real files in temporary folders: creating, reading and deleting keys
 * and values, then the modes of what is written, and the cases in which a write must be refused.
 * RegistryValue is tested on top of the same store, with its failures collected in a list or
 * logged in a ViewerState. Each test, and each case of the refusal table, builds its own
 * TempStore, so nothing carries over between them. Cases that need rights the running user lacks
 * are reported on the output and skipped.
 */
#include "shell/settings_store.h"

#include "model/viewer_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

using namespace glintra;

namespace {

const QString kSys = QStringLiteral("Software\\Corvane\\Glintra3\\Sys");

// The order of the members matters: the store's path is made from dir, so dir has to be
// constructed first. The nested config folder does not exist yet, which leaves its creation to the
// store or to the test.
struct TempStore {
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("config/Corvane/Glintra3"))};

    QString hkcu() const { return store.hiveFile(Hive::HKCU); }
};

// The marker keeps a file that cannot be opened apart from an empty one.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Gives the permission bits without the file type, or -1 when stat fails, which equals no real
// mode. It follows links, so it describes the target of one.
int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

TEST(SettingsStore, KeysExistAlongCreatedPathsOnly)
{
    TempStore t;
    EXPECT_TRUE(t.store.keyExists(Hive::HKCU, QString())) << "the root always exists";
    EXPECT_FALSE(t.store.keyExists(Hive::HKCU, QStringLiteral("A")));
    ASSERT_TRUE(t.store.createKey(Hive::HKCU, QStringLiteral("A\\B\\C")));
    // A second store on the same folder has seen none of the calls above, so its answers have to
    // come from the file.
    const SettingsStore reopened(t.store.folder());
    for (const char *path : {"A", "a\\b", "A\\B\\C\\", "\\A\\\\B"})
        EXPECT_TRUE(reopened.keyExists(Hive::HKCU, QString::fromLatin1(path))) << path;
    // Names are matched whole and from the root: B exists only below A, and A\BC merely starts
    // with the same letters as A\B.
    for (const char *path : {"B", "A\\B\\C\\D", "A\\BC"})
        EXPECT_FALSE(reopened.keyExists(Hive::HKCU, QString::fromLatin1(path))) << path;
    EXPECT_FALSE(reopened.keyExists(Hive::HKLM, QStringLiteral("A"))) << "hives are separate files";
    EXPECT_TRUE(QFile::exists(t.hkcu()));
    EXPECT_FALSE(QFile::exists(t.store.hiveFile(Hive::HKLM)));
}

TEST(SettingsStore, ValuesKeepTheirTypeAndIgnoreCaseOfNames)
{
    TempStore t;
    ASSERT_TRUE(t.store.writeString(Hive::HKCU, kSys, QStringLiteral("Language"), QString::fromUtf8("Ру=;[\\]")));
    ASSERT_TRUE(t.store.writeInt(Hive::HKCU, kSys, QStringLiteral("Count"), -5));
    EXPECT_TRUE(t.store.keyExists(Hive::HKCU, kSys)) << "a write creates its key";
    EXPECT_EQ(t.store.readString(Hive::HKCU, kSys.toUpper(), QStringLiteral("LANGUAGE")), QString::fromUtf8("Ру=;[\\]"));
    EXPECT_EQ(t.store.readInt(Hive::HKCU, kSys, QStringLiteral("Count")), -5);
    // Reading a value as the other type gives nothing, neither a converted number nor an empty
    // string.
    EXPECT_EQ(t.store.readInt(Hive::HKCU, kSys, QStringLiteral("Language")), std::nullopt);
    EXPECT_EQ(t.store.readString(Hive::HKCU, kSys, QStringLiteral("Count")), std::nullopt);
    EXPECT_TRUE(t.store.valueExists(Hive::HKCU, kSys, QStringLiteral("count")));

    ASSERT_TRUE(t.store.writeString(Hive::HKCU, kSys, QStringLiteral("language"), QStringLiteral("RUS")));
    EXPECT_TRUE(contentOf(t.hkcu()).contains("\"Language\"=\"RUS\"")) << "the first spelling of a name stays";
    // The first call removes the value and the second has nothing left to remove, which it reports
    // as false. The key stays although a value was taken from it.
    EXPECT_TRUE(t.store.deleteValue(Hive::HKCU, kSys, QStringLiteral("Count")));
    EXPECT_FALSE(t.store.deleteValue(Hive::HKCU, kSys, QStringLiteral("Count")));
    EXPECT_FALSE(t.store.valueExists(Hive::HKCU, kSys, QStringLiteral("Count")));
    EXPECT_TRUE(t.store.keyExists(Hive::HKCU, kSys));
}

TEST(SettingsStore, DeletingAKeyTakesItsSubkeysAndKeepsTheKeyAbove)
{
    TempStore t;
    for (const char *path : {"S\\Corvane\\Glintra3\\Sys", "S\\Corvane\\Glintra3\\Other\\Deep", "S\\Corvane\\Keep"})
        ASSERT_TRUE(t.store.writeString(Hive::HKCU, QString::fromLatin1(path), QStringLiteral("v"), QStringLiteral("x")));
    // The lower-case path must find the key as it was written, and Keep, a neighbour under the
    // same parent, must not be touched.
    ASSERT_TRUE(t.store.deleteKey(Hive::HKCU, QStringLiteral("s\\corvane\\glintra3")));
    EXPECT_FALSE(t.store.keyExists(Hive::HKCU, QStringLiteral("S\\Corvane\\Glintra3")));
    EXPECT_FALSE(t.store.keyExists(Hive::HKCU, QStringLiteral("S\\Corvane\\Glintra3\\Other\\Deep")));
    EXPECT_EQ(t.store.readString(Hive::HKCU, QStringLiteral("S\\Corvane\\Keep"), QStringLiteral("v")), QStringLiteral("x"));

    ASSERT_TRUE(t.store.deleteKey(Hive::HKCU, QStringLiteral("S\\Corvane\\Keep")));
    EXPECT_TRUE(t.store.keyExists(Hive::HKCU, QStringLiteral("S\\Corvane"))) << "the key above outlives its last subkey";
    EXPECT_FALSE(t.store.deleteKey(Hive::HKCU, QStringLiteral("S\\Corvane\\Keep")));
    EXPECT_FALSE(t.store.deleteKey(Hive::HKCU, QString())) << "the root stays";
}

TEST(SettingsStore, FolderAndFilesArePrivateAndWrittenOnlyOnChange)
{
    TempStore t;
    ASSERT_TRUE(t.store.createKey(Hive::HKCU, kSys));
    EXPECT_EQ(modeOf(t.store.folder()), 0700);
    EXPECT_EQ(modeOf(t.hkcu()), 0600);
    // An unchanged inode number shows that the file was not replaced by a new one between the two
    // calls. The second path differs from the first in case only, so it names the key that is
    // already there.
    struct stat before {}, after {};
    ::stat(QFile::encodeName(t.hkcu()).constData(), &before);
    EXPECT_TRUE(t.store.createKey(Hive::HKCU, kSys.toLower()));
    ::stat(QFile::encodeName(t.hkcu()).constData(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino) << "an existing key is not written again";
}

TEST(SettingsStore, NeverWritesThroughALinkOrIntoAFolderOthersControl)
{
    struct Case {
        const char *what;
        // Runs before the store's first access, on a folder that does not exist yet.
        std::function<bool(TempStore &)> prepare; // false: cannot be set up here
    } cases[] = {
        {"hive file is a link", [](TempStore &t) {
             QFile target(t.dir.filePath(QStringLiteral("target.ini")));
             // The folder gets mode 0700 first, so that the link is the one thing left to refuse.
             // close() returns nothing, hence the comma with true; it also puts the four bytes on
             // disk before the link is made.
             return QDir().mkpath(t.store.folder()) && ::chmod(QFile::encodeName(t.store.folder()).constData(), 0700) == 0
                 && target.open(QIODevice::WriteOnly) && target.write("[K]\n") > 0 && (target.close(), true)
                 && QFile::link(target.fileName(), t.hkcu());
         }},
        {"hive file is a folder", [](TempStore &t) { return QDir().mkpath(t.hkcu()); }},
        {"folder writable by others", [](TempStore &t) {
             return QDir().mkpath(t.store.folder()) && ::chmod(QFile::encodeName(t.store.folder()).constData(), 0777) == 0;
         }},
        {"folder of another user", [](TempStore &t) {
             // Giving a folder away normally takes root's rights. Without them chown fails and the
             // case is skipped, not failed.
             return QDir().mkpath(t.store.folder()) && ::chown(QFile::encodeName(t.store.folder()).constData(), 65534, 65534) == 0;
         }},
    };
    for (const Case &c : cases) {
        TempStore t;
        if (!c.prepare(t)) {
            std::cout << "not checked here: " << c.what << '\n';
            continue;
        }
        // Besides returning false, a refused write has to leave a reason in lastError.
        EXPECT_FALSE(t.store.writeString(Hive::HKCU, kSys, QStringLiteral("Language"), QStringLiteral("DEU"))) << c.what;
        EXPECT_FALSE(t.store.lastError().isEmpty()) << c.what;
        const QString target = t.dir.filePath(QStringLiteral("target.ini"));
        // Only the link case makes this file. Its content must be unchanged and the link still in
        // place: neither written through nor replaced by a regular file.
        if (QFile::exists(target)) {
            EXPECT_EQ(contentOf(target), "[K]\n");
            EXPECT_TRUE(QFileInfo(t.hkcu()).isSymLink());
        }
    }
}

TEST(SettingsStore, DamagedOrStrangeFilesReadWithoutHarm)
{
    TempStore t;
    ASSERT_TRUE(QDir().mkpath(t.store.folder()));
    {
        // The block closes the file at its end, so the bytes are on disk before the store reads
        // them.
        QFile f(t.hkcu());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The zero byte is added as an array of length 1, since a literal would end there. The
        // header "[Sys" is never closed; the intact section after it must still be read.
        f.write(QByteArray("\xff\xfe[") + QByteArray(1, '\0') + "\x01garbage\n[Sys\n\"x\"=\"lost\"\n[" + kSys.toUtf8() + "]\n\"Language\"=\"DEU\"\n\"Bad\"=dword:xyz\n");
    }
    EXPECT_EQ(t.store.readString(Hive::HKCU, kSys, QStringLiteral("Language")), QStringLiteral("DEU"));
    EXPECT_FALSE(t.store.valueExists(Hive::HKCU, kSys, QStringLiteral("Bad")));
    // Writing to a damaged file must carry over what could be read from it, so Language is read
    // once more afterwards.
    EXPECT_TRUE(t.store.writeString(Hive::HKCU, kSys, QStringLiteral("Version"), QStringLiteral("ver. 3.1")));
    EXPECT_EQ(t.store.readString(Hive::HKCU, kSys, QStringLiteral("Language")), QStringLiteral("DEU"));

    // A fifo in the file's place must neither block the reader nor be replaced.
    ASSERT_TRUE(QFile::remove(t.hkcu()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(t.hkcu()).constData(), 0600), 0);
    // A plain blocking open for reading would wait here for a writer that never comes, and the
    // test would hang.
    EXPECT_FALSE(t.store.keyExists(Hive::HKCU, kSys));
    EXPECT_FALSE(t.store.writeString(Hive::HKCU, kSys, QStringLiteral("Language"), QStringLiteral("DEU")));
}

TEST(RegistryValue, ReadsWithoutCreatingAndWritesCreating)
{
    TempStore t;
    QStringList failures;
    const SettingsFailure onFailure = [&](const QString &detail) { failures << detail; };
    // An absent key or value reads as an empty string and is not a failure: the list is still
    // empty when it is checked below.
    EXPECT_EQ(RegistryValue(t.store, Hive::HKCU, kSys, QStringLiteral("Language"), RegistryMode::Read, {}, onFailure), QString());
    EXPECT_FALSE(t.store.keyExists(Hive::HKCU, kSys));
    EXPECT_FALSE(QFile::exists(t.hkcu()));

    // A write returns an empty string whether it succeeds or fails, so success shows only in
    // reading the value back and in the callback staying silent.
    EXPECT_EQ(RegistryValue(t.store, Hive::HKCU, kSys, QStringLiteral("Language"), RegistryMode::Write, QStringLiteral("FRA"), onFailure), QString());
    EXPECT_EQ(RegistryValue(t.store, Hive::HKCU, kSys, QStringLiteral("Language"), RegistryMode::Read, {}, onFailure), QStringLiteral("FRA"));
    EXPECT_EQ(RegistryValue(t.store, Hive::HKCU, kSys, QStringLiteral("Missing"), RegistryMode::Read, {}, onFailure), QString());
    EXPECT_TRUE(failures.isEmpty());

    // A number read as text is a failure, unlike a missing value: the result is empty again, but
    // the callback is called once.
    ASSERT_TRUE(t.store.writeInt(Hive::HKCU, kSys, QStringLiteral("Number"), 3));
    EXPECT_EQ(RegistryValue(t.store, Hive::HKCU, kSys, QStringLiteral("Number"), RegistryMode::Read, {}, onFailure), QString());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("SettingsError: "))) << failures[0].toStdString();
}

TEST(RegistryValue, FailedWriteIsLoggedAsCode100UnderTheDocument)
{
    TempStore t;
    ASSERT_TRUE(t.store.createKey(Hive::HKCU, kSys));
    // Write permission for the group is enough to have the folder refused. The key is created
    // before this, while the folder still has its private mode.
    ASSERT_EQ(::chmod(QFile::encodeName(t.store.folder()).constData(), 0770), 0);
    ViewerState state;
    state.documentPath = QStringLiteral("/data/Thumbs.db");
    EXPECT_EQ(RegistryValue(t.store, Hive::HKCU, kSys, QStringLiteral("Language"), RegistryMode::Write, QStringLiteral("DEU"),
                            logSettingsFailure(state, state)),
              QString());
    ASSERT_EQ(state.errors.codes(), QList<int>{code::Handler});
    EXPECT_TRUE(state.errors.lines().contains(QStringLiteral("/data/Thumbs.db")));
}
