/*
 * Checks that a replaced file is written under a fresh name and takes the final name only at
 * commit. Dropping the object before that leaves the folder as it was, and create() gives nothing
 * for a name held by a symbolic link or a folder.
 */
#include "core/safe_write.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace glintra;
using namespace glintra::testing;

namespace {

// Only the named files remain in the folder: no fresh file is left behind.
QStringList namesIn(const QString &folder)
{
    // Hidden brings in dot files and System dangling links, so leftovers of either kind would
    // show.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(ReplacingFile, ReplacesTheNameNeverWritesThroughAHardLink)
{
    QTemporaryDir outside, dir;
    const QString kept = outside.filePath("kept.txt");
    writeAll(kept, "someone else's");
    const QString path = dir.filePath("index.html");
    // Both names now lead to one inode: writing in place would change kept.txt too.
    ASSERT_EQ(::link(QFile::encodeName(kept).constData(), QFile::encodeName(path).constData()), 0);
    auto file = ReplacingFile::create(path);
    ASSERT_TRUE(file);
    file->file().write("report");
    // Until the commit the old content stands under the name.
    EXPECT_EQ(readAll(path), "someone else's");
    ASSERT_TRUE(file->commit());
    EXPECT_EQ(readAll(path), "report");
    EXPECT_EQ(readAll(kept), "someone else's");
    EXPECT_EQ(namesIn(dir.path()), QStringList{"index.html"});
}

TEST(ReplacingFile, RefusesLinksAndFoldersAndLeavesNothingWhenDropped)
{
    QTemporaryDir outside, dir;
    const QString target = outside.filePath("target.txt");
    writeAll(target, "kept");
    ASSERT_TRUE(QFile::link(target, dir.filePath("link.html")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.html"));
    EXPECT_FALSE(ReplacingFile::create(dir.filePath("link.html")));
    EXPECT_FALSE(ReplacingFile::create(dir.filePath("folder.html")));
    EXPECT_EQ(readAll(target), "kept");
    {
        auto file = ReplacingFile::create(dir.filePath("new.html"));
        ASSERT_TRUE(file);
        // The block ends without a commit, so the object's end has to remove what was written.
        file->file().write("never committed");
    }
    EXPECT_EQ(namesIn(dir.path()), (QStringList{"folder.html", "link.html"}));
}
