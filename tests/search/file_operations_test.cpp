/*
 * Exercises copying, moving and shredding of found files on real files in temporary folders.
 * AnsweringHost plays the user: it answers the Yes/No questions and records what was shown, while
 * the tests find the row to act on by its path. The fixture builds a search tree and lists its
 * files before each of its tests. A move is a copy followed by a shred of the source, so refusals
 * are checked on the files at both ends as well as on the messages and the row.
 */
#include "search/file_operations.h"

#include "core/byte_source.h"
#include "core/path_bytes.h"
#include "fixtures/search_tree.h"
#include "model/viewer_state.h"
#include "search/folder_walk.h"
#include "viewer/open_document.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace glintra {
namespace {

// Answers Yes/No questions from a list (Yes when it runs out) and keeps every text shown.
struct AnsweringHost : ViewHost {
    QList<MessageAnswer> answers;
    QStringList shown;
    QList<MessageButtons> buttonsAsked;
    MessageAnswer messageBox(const QString &text, MessageIcon icon, MessageButtons buttons) override
    {
        // The base class keeps lastMessage and messageCount, which the tests read, so it has to
        // see each message too.
        ViewHost::messageBox(text, icon, buttons);
        shown << text;
        buttonsAsked << buttons;
        // A plain notice returns Ok without using up a queued answer.
        if (!asksYesOrNo(buttons))
            return MessageAnswer::Ok;
        return answers.isEmpty() ? MessageAnswer::Yes : answers.takeFirst();
    }
};

QString writeFile(const QString &path, const QByteArray &bytes, int mode = 0644)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    // The file is written and closed before its mode is set, since a mode such as 0444 would
    // otherwise get in the way of filling it.
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    // The marker keeps a missing file from comparing equal to an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(ShredFile, OverwritesAndDeletesPlainFilesAndRefusesLinks)
{
    QTemporaryDir dir;
    const QString target = writeFile(dir.filePath("target"), "keep me");
    QFile::link(target, dir.filePath("link"));
    // This link has no target, so it must be recognised as a link before anything checks whether
    // the file exists; otherwise it would count as missing.
    QFile::link(dir.filePath("nowhere"), dir.filePath("dangling"));
    ::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600);
    struct Case {
        const char *name;
        QByteArray bytes;
        // Mode 0 means that the loop writes nothing here: the entry was made above, or is meant to
        // be missing.
        int mode;
        int code;
    };
    const Case cases[] = {
        {"plain", QByteArray(10000, 'p'), 0644, shred_code::Done},   // three blocks, the last short
        {"readonly", "read only", 0444, shred_code::Done},
        {"empty", "", 0400, shred_code::Done},
        {"missing", {}, 0, shred_code::Missing},
        {"link", {}, 0, shred_code::Link},
        {"dangling", {}, 0, shred_code::Link},
        {"fifo", {}, 0, shred_code::Link},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(c.name);
        if (c.mode)
            writeFile(path, c.bytes, c.mode);
        // Read-only files are shredded all the same, while the FIFO, which is no regular file, is
        // refused with the same code as a link.
        EXPECT_EQ(ShredFile(path).code, c.code) << c.name;
        if (c.code == shred_code::Done) {
            EXPECT_FALSE(QFileInfo::exists(path)) << c.name;
        }
    }
    EXPECT_EQ(contents(target), "keep me");
    EXPECT_TRUE(QFileInfo(dir.filePath("link")).isSymLink());
}

class FoundFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.host = &host;
        state.foundPanelShown = true;
        QDir(dir.path()).mkpath("tree");
        // The tree has to exist before the rows, because foundFileRecord builds each row from the
        // file on disk.
        tree = fixtures::writeSearchTree(dir.filePath("tree"));
        QDir(dir.path()).mkpath("to");
        for (const QString &path : tree.cacheFiles)
            state.found.add(*foundFileRecord(path));
        // The deleted files as the search lists them: under their former names.
        readRecycleBinIndex(tree.recycleFolder + "/INFO2", [&](TdbList row) { state.found.add(std::move(row)); });
    }
    // Runs while the temporary folder still exists; its removal follows when the member is
    // destroyed.
    void TearDown() override { fixtures::restoreSearchTree(tree); }
    // Looked up afresh on each call, as indexes shift when rows go; -1 means the path is not
    // listed.
    int rowOf(const QString &path) const { return state.found.find(path); }

    QTemporaryDir dir;
    // Declared before the state, which holds a pointer to it, and so destroyed after it.
    AnsweringHost host;
    ViewerState state;
    fixtures::SearchTree tree;
};

TEST_F(FoundFilesTest, CopyNamesARecycleBinRowAfterItsFormerNameAndKeepsTheMode)
{
    ::chmod(QFile::encodeName(tree.deletedThumbs).constData(), 0640);
    // The row is found by the path of the file as it lies on disk, but the copy takes the display
    // name, here Thumbs.db. Mode 0640 makes a lost mode visible if new files get another by
    // default.
    ASSERT_TRUE(CopySelectedTo(state, state, rowOf(tree.deletedThumbs), dir.filePath("to")));
    const QString copy = dir.filePath("to/Thumbs.db");
    EXPECT_EQ(contents(copy), contents(tree.deletedThumbs));
    EXPECT_EQ(QFile::permissions(copy), QFile::permissions(tree.deletedThumbs));
    EXPECT_EQ(host.lastMessage, "Operation complete");
}

TEST_F(FoundFilesTest, CopyOverAFileAsksAndNoLeavesBothUntouchedWithoutAMessage)
{
    const QString source = tree.cacheFiles[1]; // b/thumbs.db
    const QString existing = writeFile(dir.filePath("to/thumbs.db"), "old");
    // One queued No for the first copy; the second finds the list empty and gets Yes.
    host.answers = {MessageAnswer::No};
    EXPECT_FALSE(CopySelectedTo(state, state, rowOf(source), dir.filePath("to")));
    // The question is the only text shown: after No there is no completion message.
    EXPECT_EQ(host.shown, QStringList{"Confirm File Overwrite\n\n" + existing});
    EXPECT_EQ(host.buttonsAsked, QList<MessageButtons>{MessageButtons::YesNoDefaultNo});
    EXPECT_EQ(contents(existing), "old");
    EXPECT_EQ(contents(source).size(), 1000);

    ASSERT_TRUE(CopySelectedTo(state, state, rowOf(source), dir.filePath("to")));
    EXPECT_EQ(contents(existing), contents(source));
}

TEST_F(FoundFilesTest, CopyAndMoveNeverWriteThroughALinkAtTheDestination)
{
    const QString target = writeFile(dir.filePath("precious"), "precious");
    // Writing to this name would follow the link and replace the contents of the file behind it.
    QFile::link(target, dir.filePath("to/thumbs.db"));
    const QString source = tree.cacheFiles[1];
    EXPECT_FALSE(CopySelectedTo(state, state, rowOf(source), dir.filePath("to")));
    EXPECT_TRUE(host.lastMessage.startsWith("Refused: ")) << host.lastMessage.toStdString();
    // A move shreds its source at the end, so a refused copy must stop it before that: the source
    // file and its row are still there.
    EXPECT_FALSE(MoveSelectedTo(state, rowOf(source), dir.filePath("to")));
    EXPECT_EQ(contents(target), "precious");
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_GE(rowOf(source), 0);
}

// Copying or moving a file into its own folder would replace it with itself: refused, kept.
TEST_F(FoundFilesTest, CopyOrMoveOntoItselfIsRefused)
{
    const QString source = tree.cacheFiles[1];
    const QByteArray bytes = contents(source);
    EXPECT_FALSE(CopySelectedTo(state, state, rowOf(source), QFileInfo(source).absolutePath()));
    EXPECT_FALSE(MoveSelectedTo(state, rowOf(source), QFileInfo(source).absolutePath()));
    EXPECT_EQ(host.lastMessage, "Refused: " + source + " is the file itself.");
    EXPECT_EQ(contents(source), bytes);
    // The refusal speaks the window's language.
    ASSERT_TRUE(state.texts.loadLanguage("DEU", GLINTRA_LANG_DIR));
    EXPECT_FALSE(CopySelectedTo(state, state, rowOf(source), QFileInfo(source).absolutePath()));
    EXPECT_EQ(host.lastMessage, "Abgelehnt: " + source + " ist die Datei selbst.");
}

TEST_F(FoundFilesTest, MoveCopiesThenShredsTheSourceAndDropsItsRow)
{
    const QString source = tree.cacheFiles[2]; // b/deep/er/THUMBS.DB
    // Read before the move, because the source is gone afterwards.
    const QByteArray bytes = contents(source);
    ASSERT_TRUE(MoveSelectedTo(state, rowOf(source), dir.filePath("to")));
    EXPECT_EQ(contents(dir.filePath("to/THUMBS.DB")), bytes);
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(rowOf(source), -1);
}

// Copy and move keep the file's modification and access times.
TEST_F(FoundFilesTest, CopyAndMoveKeepTheFilesTimes)
{
    // utimensat takes the access time first and the modification time second. The nanoseconds are
    // set so that a copy rounding to whole seconds would fail.
    const struct timespec times[2] = {{1000000000, 123}, {1200000000, 456}};
    for (const bool move : {false, true}) {
        const QString source = tree.cacheFiles[move ? 2 : 1];
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), times, 0), 0);
        const QString to = dir.filePath(move ? "moved" : "copied");
        QDir().mkpath(to);
        ASSERT_TRUE(move ? MoveSelectedTo(state, rowOf(source), to) : CopySelectedTo(state, state, rowOf(source), to));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(QDir(to).filePath(QFileInfo(source).fileName())).constData(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec) << move;
        EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec) << move;
        EXPECT_EQ(st.st_atim.tv_sec, times[0].tv_sec) << move;
    }
}

TEST_F(FoundFilesTest, ShredAsksThenRemovesTheRowAndALinkIsRefusedWithItsTargetKept)
{
    const QString readOnly = tree.cacheFiles[3]; // c/ehthumbs.db
    ::chmod(QFile::encodeName(readOnly).constData(), 0444);
    // The first attempt is declined and must change nothing; the second gets the default Yes,
    // which is why the checks below look at index 1.
    host.answers = {MessageAnswer::No};
    EXPECT_FALSE(ShredSelected(state, rowOf(readOnly)));
    EXPECT_TRUE(QFileInfo::exists(readOnly));
    ASSERT_TRUE(ShredSelected(state, rowOf(readOnly)));
    EXPECT_EQ(host.shown.at(1), "Confirm File Shred\n\n" + readOnly);
    EXPECT_EQ(host.buttonsAsked.at(1), MessageButtons::YesNoDefaultNo);
    EXPECT_FALSE(QFileInfo::exists(readOnly));
    EXPECT_EQ(rowOf(readOnly), -1);

    const QString target = writeFile(dir.filePath("precious"), "precious");
    const QString link = dir.filePath("tree/d/thumbcache_96.db");
    QFile::link(target, link);
    // The row is added by hand so that the link is listed and the shred gets as far as the file
    // itself.
    state.found.add(TdbList{.displayName = "thumbcache_96.db", .fileSize = 0, .modifiedText = {}, .folder = {}, .fullPath = link});
    EXPECT_FALSE(ShredSelected(state, rowOf(link)));
    EXPECT_TRUE(host.lastMessage.startsWith("Refused: " + link));
    EXPECT_EQ(contents(target), "precious");
    EXPECT_GE(rowOf(link), 0);
}

TEST_F(FoundFilesTest, ShreddingTheOpenDocumentResetsTheView)
{
    const QString document = tree.cacheFiles[0]; // a/Thumbs.db, a real one
    // The document must be open when its file is shredded: only then are there thumbnail rows to
    // clear.
    OpenDocument(state, document);
    ASSERT_EQ(state.list.rowCount(), 3);
    ASSERT_TRUE(ShredSelected(state, rowOf(document)));
    EXPECT_EQ(state.list.rowCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(document));
}

// A found file's own name is kept whole: a backslash is an ordinary character of a name here.
TEST_F(FoundFilesTest, CopyAndMoveKeepABackslashInAFoundFilesName)
{
    const QString source = writeFile(dir.filePath("tree/d/thumbcache_a\\b.db"), "CMMM backslash");
    state.found.add(*foundFileRecord(source));
    EXPECT_EQ(foundFileDestination(dir.filePath("to"), state.found.row(rowOf(source))), dir.filePath("to/thumbcache_a\\b.db"));
    ASSERT_TRUE(CopySelectedTo(state, state, rowOf(source), dir.filePath("to")));
    EXPECT_EQ(contents(dir.filePath("to/thumbcache_a\\b.db")), "CMMM backslash");
    // If the backslash were taken as a separator, the copy would be named b.db.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("to/b.db")));
    QDir(dir.path()).mkpath("moved");
    ASSERT_TRUE(MoveSelectedTo(state, rowOf(source), dir.filePath("moved")));
    EXPECT_EQ(contents(dir.filePath("moved/thumbcache_a\\b.db")), "CMMM backslash");
    EXPECT_FALSE(QFileInfo::exists(source));
}

QByteArray bytesAt(const QByteArray &path)
{
    // Opens by the raw bytes of the name, which need not be UTF-8.
    ByteSource file(pathText(path));
    return file.isOpen() ? file.readAt(0, file.size()) : QByteArray("<unreadable>");
}

// Files named with bytes that are no UTF-8, and one past the path limit, are copied, moved and
// shredded by their own bytes: exactly the file found, never the U+FFFD one beside it.
TEST(ByteNamedFiles, CopyMoveAndShredActOnExactlyTheFileFound)
{
    QTemporaryDir dir;
    const QByteArray root = pathBytes(dir.path()) + "/tree";
    const fixtures::ByteNameTree tree = fixtures::writeByteNameTree(root, 2100);
    AnsweringHost host;
    ViewerState state;
    state.host = &host;
    for (const QByteArray &path : tree.cacheFiles) {
        auto record = foundFileRecord(pathText(path));
        ASSERT_TRUE(record) << path.right(60).constData();
        state.found.add(*record);
    }
    const QByteArray decoy = bytesAt(tree.decoyFile);
    // Neither 0xE9 nor 0xFF is valid UTF-8 at the end of a name, so the destination folders test
    // the byte handling as well.
    const QByteArray to = root + "/to\xE9", moved = root + "/moved\xFF";
    ::mkdir(to.constData(), 0755);
    ::mkdir(moved.constData(), 0755);
    const QByteArray latin = tree.cacheFiles[0], ff = tree.cacheFiles[1], surrogate = tree.cacheFiles[2];
    for (const QByteArray &source : {latin, ff, surrogate, tree.deepFile}) {
        ASSERT_TRUE(CopySelectedTo(state, state, state.found.find(pathText(source)), pathText(to))) << host.lastMessage.toStdString();
        EXPECT_EQ(bytesAt(to + source.mid(source.lastIndexOf('/'))), bytesAt(source));
    }
    EXPECT_EQ(bytesAt(to + "/thumbcache_\xFF.db"), "CMMM");
    ASSERT_TRUE(MoveSelectedTo(state, state.found.find(pathText(ff)), pathText(moved)));
    EXPECT_EQ(bytesAt(moved + "/thumbcache_\xFF.db"), "CMMM");
    for (const QByteArray &shredded : {latin, surrogate, tree.deepFile})
        ASSERT_TRUE(ShredSelected(state, state.found.find(pathText(shredded)))) << host.lastMessage.toStdString();
    struct stat st {};
    // statPath is used because one of these paths is longer than a plain stat call accepts.
    for (const QByteArray &gone : {latin, ff, surrogate, tree.deepFile})
        EXPECT_NE(statPath(pathText(gone), &st), 0) << gone.right(40).constData();
    EXPECT_EQ(bytesAt(tree.decoyFile), decoy);
    // A neighbour outside the list whose name also holds a raw 0xE9 must survive.
    EXPECT_EQ(::lstat((root + "/caf\xE9.txt").constData(), &st), 0);
    EXPECT_EQ(state.found.rowCount(), 1); // the decoy's
    EXPECT_TRUE(fixtures::removeTreeBytes(root));
}

TEST(ShredTemporaryFiles, AsksOnlyWhenFilesWereWrittenAndNamesThoseThatFailed)
{
    QTemporaryDir dir;
    AnsweringHost host;
    ViewerState state;
    state.host = &host;
    EXPECT_TRUE(ShredTemporaryFiles(state).isEmpty());
    EXPECT_EQ(host.messageCount, 0);

    const QString kept = writeFile(dir.filePath("target"), "kept");
    const QString link = dir.filePath("x_thmb2.jpg");
    QFile::link(kept, link);
    // One plain file, one link and one file that does not exist: only the link is reported, since
    // a missing file needs no shredding.
    state.temporaryFiles = {writeFile(dir.filePath("x_thmb1.jpg"), "jpeg"), link, dir.filePath("gone_thmb.jpg")};
    EXPECT_EQ(ShredTemporaryFiles(state), QStringList{link});
    EXPECT_EQ(host.shown.first(), "Shred Temporary Files?");
    EXPECT_EQ(host.buttonsAsked.first(), MessageButtons::YesNoDefaultNo);
    EXPECT_TRUE(host.lastMessage.startsWith("Some Files not Deleted!\nDirectory Name: \n"));
    EXPECT_TRUE(host.lastMessage.endsWith("Files: \n" + link + "\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x_thmb1.jpg")));
    EXPECT_EQ(contents(kept), "kept");
    // The list is emptied even though the link stayed behind, so a second call would not ask about
    // it again.
    EXPECT_TRUE(state.temporaryFiles.isEmpty());
}

} // namespace
} // namespace glintra
