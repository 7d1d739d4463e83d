/*
 * Checks what registering the file type leaves behind: keys in the settings store, a launcher and
 * a MIME type file. The registration tests build an Association, pass its parts to
 * RegisterFileAssociation and read the keys and files back. The last test needs neither, since it
 * looks only at the text of the type file.
 */
#include "shell/file_association.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace glintra;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// dir has to stay the first member: the initializers of store and files take their paths from it,
// and members are initialized in the order they are declared.
struct Association {
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("config"))};
    AssociationFiles files{dir.filePath(QStringLiteral("data"))};
    AssociationRequest request{QStringLiteral("/opt/My Apps/Glintra3"), QStringLiteral("Thumbnail cache files"),
                               QStringLiteral("Glintra"), QStringLiteral("glintra3")};

    QString value(const QStringView key) const
    {
        return store.readString(Hive::HKCR, key.toString(), QString()).value_or(QStringLiteral("<none>"));
    }
};

} // namespace

TEST(FileAssociation, FirstRegistrationWritesTheKeysTheTypeAndItsLauncher)
{
    Association s;
    EXPECT_TRUE(RegisterFileAssociation(s.store, s.files, s.request));
    EXPECT_EQ(s.value(association::kExtensionKey), QStringLiteral("Glintra3"));
    EXPECT_EQ(s.value(association::kClassKey), QStringLiteral("Thumbnail cache files"));
    // The stored command quotes both the program and its %1 placeholder, while the launcher below
    // has a bare %f.
    EXPECT_EQ(s.value(association::kCommandKey), QStringLiteral("\"/opt/My Apps/Glintra3\" \"%1\""));

    const QByteArray launcher = contentOf(s.files.openEntry());
    // The line break in front ties the match to the start of a line, so a key that merely ends in
    // Exec does not count.
    EXPECT_TRUE(launcher.contains("\nExec=\"/opt/My Apps/Glintra3\" %f\n")) << launcher.constData();
    EXPECT_TRUE(launcher.contains("\nMimeType=application/x-glintra3-thumbnail-cache;\n"));
    EXPECT_TRUE(launcher.contains("\nNoDisplay=true\n"));

    const QByteArray mime = contentOf(s.files.mimePackage());
    for (const char *glob : {"Thumbs.db", "ehthumbs.db", "thumbcache_*.db", "iconcache_*.db"})
        EXPECT_TRUE(mime.contains(QByteArray("<glob pattern=\"") + glob + "\"/>")) << glob;
    // Ordinary .db files (SQLite) are never claimed: no glob that every .db matches.
    EXPECT_FALSE(mime.contains("pattern=\"*.db\""));
    EXPECT_TRUE(mime.contains("value=\"CMMM\"") && mime.contains("value=\"IMMM\""));
}

TEST(FileAssociation, AnExtensionAlreadyTakenIsLeftAlone)
{
    Association s;
    // Another program owns the extension before the registration runs; the result is then false
    // and the class key is not written either.
    ASSERT_TRUE(s.store.writeString(Hive::HKCR, QStringLiteral("\\.db"), QString(), QStringLiteral("OtherApp")));
    EXPECT_FALSE(RegisterFileAssociation(s.store, s.files, s.request));
    EXPECT_EQ(s.value(association::kExtensionKey), QStringLiteral("OtherApp"));
    EXPECT_FALSE(s.store.keyExists(Hive::HKCR, association::kClassKey.toString()));
    // The caches' own type claims nothing of the other program's, so it is there all the same.
    EXPECT_FALSE(contentOf(s.files.mimePackage()).isEmpty());
}

TEST(FileAssociation, TypeNamesAreEscapedInTheTypeFile)
{
    // This name tries to close its comment element and add a glob of its own. Written unescaped,
    // it would make the type match every .db file.
    const QByteArray mime = mimePackageText(QStringLiteral("Caches </comment><glob pattern=\"*.db\"/> & co"));
    EXPECT_FALSE(mime.contains("pattern=\"*.db\""));
    EXPECT_TRUE(mime.contains("&lt;/comment&gt;"));
}
