/*
 * For the version numbers tried, checks which document is proposed: none at 0 and 4, thumbs.db in
 * the pictures folder at 5, and thumbcache_idx.db at 6 and 10, from the Explorer folder or else
 * the configured location.
 */
#include "viewer/default_location.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace glintra;

namespace {
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
} // namespace

TEST(DefaultLocation, ByWindowsGeneration)
{
    QTemporaryDir pictures, explorer, elsewhere;
    touch(QDir(pictures.path()).filePath("thumbs.db"));
    const QString location = elsewhere.path();

    EXPECT_FALSE(selectDefaultDocument(0, pictures.path(), explorer.path(), location, true));
    EXPECT_FALSE(selectDefaultDocument(4, pictures.path(), explorer.path(), location, true));

    const auto xp = selectDefaultDocument(5, pictures.path(), explorer.path(), location, true);
    ASSERT_TRUE(xp);
    EXPECT_EQ(xp->path(), QDir(pictures.path()).filePath("thumbs.db"));
    EXPECT_TRUE(xp->openNow);
    // The folder passed as pictures holds no thumbs.db here, and version 5 does not fall back to
    // the location folder.
    EXPECT_FALSE(selectDefaultDocument(5, explorer.path(), explorer.path(), location, true));

    // No index in the Explorer folder: the "Location" setting's folder is proposed instead.
    const auto moved = selectDefaultDocument(6, pictures.path(), explorer.path(), location, false);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->path(), QDir(location).filePath("thumbcache_idx.db"));
    EXPECT_FALSE(moved->openNow);
    // Created only now, because its presence moves the answer from the location folder to the
    // Explorer folder.
    touch(QDir(explorer.path()).filePath("thumbcache_idx.db"));
    EXPECT_EQ(selectDefaultDocument(10, pictures.path(), explorer.path(), location, false)->folder,
              explorer.path() + QDir::separator());
    EXPECT_FALSE(selectDefaultDocument(6, pictures.path(), QString(), QString(), true));
}
