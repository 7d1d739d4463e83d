/*
 * Follows the program's settings through a start: runSettingsStartup on an empty store, on one it
 * has already filled, and on one whose key lacks a language. The last test covers readSetting and
 * writeSetting, which add declared defaults to the plain store. Each test has a store in its own
 * temporary folder.
 */
#include "shell/settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace glintra;

namespace {

// Gives 0 when the file cannot be examined.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

TEST(SettingsStartup, FirstStartCreatesTheKeySecondStartOnlyReads)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("Glintra3")));
    const StartupSettings first = runSettingsStartup(store, QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(first.languageCode, QStringLiteral("DEU"));
    EXPECT_TRUE(first.firstRun);
    const QString key = QStringLiteral("Software\\Corvane\\Glintra3\\Sys");
    EXPECT_EQ(store.readString(Hive::HKCU, key, QStringLiteral("Language")), QStringLiteral("DEU"));
    EXPECT_EQ(store.readString(Hive::HKCU, key, QStringLiteral("Version")), QStringLiteral("ver. 3.1"));

    // The file stays open across the second start. The handle keeps to the file it opened, so the
    // two checks belong together: the same inode shows that the path still names this file, the
    // same bytes that it was not changed in place.
    QFile file(store.hiveFile(Hive::HKCU));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const ino_t inode = inodeOf(file.fileName());
    const StartupSettings second = runSettingsStartup(store, QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(second.languageCode, QStringLiteral("DEU")) << "the stored choice wins over the locale";
    EXPECT_FALSE(second.firstRun);
    EXPECT_EQ(inodeOf(file.fileName()), inode) << "nothing was written";
    file.seek(0);
    EXPECT_EQ(file.readAll(), bytes);
}

TEST(SettingsStartup, StoredLanguageIsTakenAsWrittenAndMissingMeansEnglish)
{
    QTemporaryDir dir;
    SettingsStore store(dir.path());
    const QString key = settings::kSysKey.toString();
    // The key without a Language value is not a first start: the locale is not asked, and fr_FR
    // still gives ENU.
    ASSERT_TRUE(store.createKey(Hive::HKCU, key));
    EXPECT_EQ(runSettingsStartup(store, QLocale(QStringLiteral("fr_FR"))).languageCode, QStringLiteral("ENU"));
    // Lower case on purpose: the stored code comes back as it is, not normalised to RUS.
    ASSERT_TRUE(store.writeString(Hive::HKCU, key, QStringLiteral("Language"), QStringLiteral("rus")));
    EXPECT_EQ(runSettingsStartup(store, QLocale(QStringLiteral("fr_FR"))).languageCode, QStringLiteral("rus"));
}

TEST(Settings, DeclaredDefaultsStandInForAbsentValues)
{
    QTemporaryDir dir;
    SettingsStore store(dir.path());
    EXPECT_EQ(readSetting(store, settings::Hidden), 2);
    EXPECT_EQ(readSetting(store, settings::ShowSuperHidden), 0);
    EXPECT_EQ(readSetting(store, settings::Version), QStringLiteral("ver. 3.1"));
    ASSERT_TRUE(writeSetting(store, settings::Hidden, 1));
    EXPECT_EQ(readSetting(store, settings::Hidden), 1);
    // Puts the text "1" where the number 1 was. Falling back to the default 2 here would hide that
    // a value is stored.
    ASSERT_TRUE(store.writeString(Hive::HKCU, settings::kExplorerAdvancedKey.toString(), QStringLiteral("Hidden"), QStringLiteral("1")));
    EXPECT_EQ(readSetting(store, settings::Hidden), std::nullopt) << "a value of the other type is unreadable, not defaulted";
}
