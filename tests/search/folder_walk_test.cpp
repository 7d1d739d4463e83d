#include "search/folder_walk.h"
#include "search/search_session.h"

#include "core/path_bytes.h"
#include "fixtures/search_tree.h"
#include "model/viewer_state.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace glintra {
namespace {

namespace fx = fixtures;

struct Walked {
    std::vector<TdbList> rows;
    QStringList errors;
    qint32 files = 0, folders = 0;
    QSet<QString> paths() const
    {
        QSet<QString> p;
        for (const TdbList &r : rows)
            p.insert(r.fullPath);
        return p;
    }
};

Walked walkTree(const QString &root, std::function<void()> onFolder = {})
{
    Walked w;
    std::atomic<bool> stop{false};
    SearchEvents events;
    events.found = [&](TdbList row) { w.rows.push_back(std::move(row)); };
    events.error = [&](const QString &path, const QString &message) { w.errors << message + ": " + path; };
    events.folderEntered = [&](qint32, qint32, const QString &) {
        if (onFolder) {
            stop = true;
            onFolder();
        }
    };
    FolderWalk walk(events, &stop);
    walk.walk(root);
    w.files = walk.fileCount;
    w.folders = walk.folderCount;
    return w;
}

// The walk as an unprivileged user, so that a mode-000 folder cannot be listed even when the
// tests run as root: a child process gives up root and writes back what it met.
Walked walkUnprivileged(const QString &root)
{
    if (::geteuid() != 0)
        return walkTree(root);
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(1);
        Walked w = walkTree(root);
        QByteArray text = QByteArray::number(w.files) + '\n' + QByteArray::number(w.folders) + '\n';
        for (const TdbList &r : w.rows)
            text += "R" + r.fullPath.toUtf8() + '\n';
        for (const QString &e : w.errors)
            text += "E" + e.toUtf8() + '\n';
        ssize_t ignored = ::write(fds[1], text.constData(), size_t(text.size()));
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    Walked w;
    QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 2)
        return w;
    w.files = lines[0].toInt();
    w.folders = lines[1].toInt();
    for (const QByteArray &line : lines.mid(2)) {
        if (line.startsWith('R')) {
            TdbList row;
            row.fullPath = QString::fromUtf8(line.mid(1));
            w.rows.push_back(row);
        } else if (line.startsWith('E'))
            w.errors << QString::fromUtf8(line.mid(1));
    }
    return w;
}

class SearchTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree = fx::writeSearchTree(dir.path());
        // Open to the unprivileged walker; QTemporaryDir makes its folder private.
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    }
    void TearDown() override { fx::restoreSearchTree(tree); }
    QSet<QString> expectedRows() const
    {
        QSet<QString> p(tree.cacheFiles.begin(), tree.cacheFiles.end());
        p << tree.deletedThumbs << tree.recycleFolder + "/DC9.db";
        return p;
    }
    // What a walk in this process lists: root lists the locked folder too.
    QSet<QString> visibleRows() const
    {
        QSet<QString> p = expectedRows();
        if (asRoot())
            p << tree.unreadableFolder + "/Thumbs.db";
        return p;
    }
    static bool asRoot() { return ::geteuid() == 0; }

    QTemporaryDir dir;
    fx::SearchTree tree;
};

TEST(SearchNames, CacheNamesInAnyCaseAndNothingElse)
{
    struct Case {
        const char *name;
        SearchName match;
    };
    const Case cases[] = {
        {"Thumbs.db", SearchName::CacheFile},         {"thumbs.db", SearchName::CacheFile},
        {"THUMBS.DB", SearchName::CacheFile},         {"ehthumbs.db", SearchName::CacheFile},
        {"thumbcache_32.db", SearchName::CacheFile},  {"ICONCACHE_idx.DB", SearchName::CacheFile},
        {"thumbcache_.db", SearchName::CacheFile},    {"INFO2", SearchName::RecycleBinIndex},
        {"info2", SearchName::RecycleBinIndex},       {"thumbcache_32.dbx", SearchName::None},
        {"iconcache.db", SearchName::None},           {"Thumbs.db.bak", SearchName::None},
        {"xthumbs.db", SearchName::None},             {"INFO", SearchName::None},
        {"thumbcache_32.db.old", SearchName::None},   {"thumbcache_db", SearchName::None},
    };
    for (const Case &c : cases)
        EXPECT_EQ(matchSearchName(c.name), c.match) << c.name;
}

TEST_F(SearchTreeTest, ListsCacheFilesAndDeletedOnesAndReportsTheLockedFolder)
{
    Walked w = walkUnprivileged(dir.path());
    EXPECT_EQ(w.paths(), expectedRows());
    EXPECT_EQ(w.rows.size(), size_t(expectedRows().size())); // each once
    EXPECT_EQ(w.folders, tree.folderCount);
    EXPECT_EQ(w.files, tree.fileCount);
    EXPECT_EQ(w.errors, QStringList{"Permission denied: " + tree.unreadableFolder});
}

TEST_F(SearchTreeTest, RecycleBinRowCarriesFormerNameAndBothTimes)
{
    Walked w = walkTree(dir.path());
    auto row = std::find_if(w.rows.begin(), w.rows.end(), [&](const TdbList &r) { return r.fullPath == tree.deletedThumbs; });
    ASSERT_NE(row, w.rows.end());
    EXPECT_EQ(row->displayName, "C:\\Photos\\Thumbs.db");
    EXPECT_EQ(row->fileSize, 2048);
    EXPECT_EQ(row->folder, tree.recycleFolder + "/");
    QStringList times = row->modifiedText.split(" - ");
    ASSERT_EQ(times.size(), 2);
    EXPECT_FALSE(times[0].isEmpty());
    EXPECT_TRUE(times[1].contains("2009")) << row->modifiedText.toStdString();
    // A FILETIME of 0 leaves the deletion time empty.
    auto zero = std::find_if(w.rows.begin(), w.rows.end(), [](const TdbList &r) { return r.fullPath.endsWith("DC9.db"); });
    ASSERT_NE(zero, w.rows.end());
    EXPECT_TRUE(zero->modifiedText.endsWith(" - "));
}

TEST_F(SearchTreeTest, InfoTwoOutsideARecycleBinFolderIsNotRead)
{
    QDir(dir.path()).mkpath("plain");
    QFile::copy(tree.recycleFolder + "/INFO2", dir.filePath("plain/INFO2"));
    QFile::copy(tree.deletedThumbs, dir.filePath("plain/DC5.db"));
    EXPECT_EQ(walkTree(dir.path()).paths(), visibleRows());
}

// A link back to a folder on the walk is not entered again; links elsewhere are walked.
TEST(SearchLinks, LinksAreWalkedButNeverInACircle)
{
    QTemporaryDir dir;
    QDir d(dir.path());
    d.mkpath("root/x");
    d.mkpath("outside");
    QFile(d.filePath("root/x/Thumbs.db")).open(QIODevice::WriteOnly);
    QFile(d.filePath("outside/thumbcache_32.db")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(d.filePath("root"), d.filePath("root/x/back")));
    ASSERT_TRUE(QFile::link(d.filePath("outside"), d.filePath("root/link")));
    ASSERT_TRUE(QFile::link(d.filePath("outside"), d.filePath("outside/self")));
    ASSERT_TRUE(QFile::link(d.filePath("nowhere"), d.filePath("root/dangling")));
    Walked w = walkTree(d.filePath("root"));
    EXPECT_EQ(w.paths(), (QSet<QString>{d.filePath("root/x/Thumbs.db"), d.filePath("root/link/thumbcache_32.db")}));
    EXPECT_EQ(w.rows.size(), 2u);
}

TEST(SearchStop, AStopEntersNoFurtherFolderButFinishesTheOpenOne)
{
    QTemporaryDir dir;
    QDir d(dir.path());
    d.mkpath("sub/deeper");
    for (const char *name : {"Thumbs.db", "sub/Thumbs.db", "sub/deeper/Thumbs.db"})
        QFile(d.filePath(name)).open(QIODevice::WriteOnly);
    Walked w = walkTree(dir.path(), [] {});
    EXPECT_EQ(w.paths(), QSet<QString>{d.filePath("Thumbs.db")});
    EXPECT_EQ(w.folders, 1);
}

// Names that are no UTF-8 are listed by the bytes the system gave, and the root named with
// such bytes is the folder walked (not the U+FFFD one a lossy path would reach); a chain of
// folders far past the path limit is walked to its end with a few descriptors. (The CLI's tests
// walk a chain ten thousand deep; removing folders is slow on some disks, so this one is
// shorter, and made once for the suite.)
class ByteNameTreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        root = pathBytes(dir->path()) + "/tree";
        tree = fx::writeByteNameTree(root, kDepth);
    }
    static void TearDownTestSuite()
    {
        EXPECT_TRUE(fx::removeTreeBytes(root));
        delete dir;
    }
    static QSet<QString> texts(const std::vector<QByteArray> &paths)
    {
        QSet<QString> set;
        for (const QByteArray &p : paths)
            set << pathText(p);
        return set;
    }
    static constexpr int kDepth = 2100; // 4,200 bytes of path and more
    static inline QTemporaryDir *dir = nullptr;
    static inline QByteArray root;
    static inline fx::ByteNameTree tree;
};

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

TEST_F(ByteNameTreeTest, EveryCacheFileIsListedByItsBytesHoweverDeep)
{
    const int before = openDescriptors();
    int most = before;
    Walked w;
    SearchEvents events;
    events.found = [&](TdbList row) { w.rows.push_back(std::move(row)); };
    events.error = [&](const QString &path, const QString &message) { w.errors << message + ": " + path; };
    events.folderEntered = [&](qint32, qint32 folders, const QString &) {
        if (folders % 500 == 0)
            most = std::max(most, openDescriptors());
    };
    std::atomic<bool> stop{false};
    FolderWalk walk(events, &stop);
    walk.walk(pathText(root));
    EXPECT_EQ(w.paths(), texts(tree.cacheFiles));
    EXPECT_EQ(w.rows.size(), tree.cacheFiles.size());
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').left(500).toStdString();
    EXPECT_EQ(walk.folderCount, 4 + kDepth);
    EXPECT_LT(most - before, 40);
    for (const TdbList &r : w.rows)
        EXPECT_EQ(r.folder + r.displayName, r.fullPath);
}

TEST_F(ByteNameTreeTest, ARootNamedWithBytesIsTheFolderWalked)
{
    for (const QByteArray &folder : {tree.latinFolder, root + "/\xED\xA0\x80"}) {
        Walked w = walkTree(pathText(folder));
        EXPECT_EQ(w.paths(), QSet<QString>{pathText(folder + (folder == tree.latinFolder ? "/Thumbs.db" : "/thumbcache_idx.db"))});
        EXPECT_TRUE(w.errors.isEmpty());
    }
}

// Back from a folder reached through a link, deep enough that its parent gave its descriptor
// up, the walk finds the parent by its path (its ".." is the link target's) and goes on there.
TEST(SearchDepth, BackFromADeepLinkTheWalkGoesOnInTheRightFolder)
{
    QTemporaryDir dir;
    QDir d(dir.path());
    QString inside = "root", outside = "outside";
    for (int i = 0; i < 40; ++i)
        inside += "/d", outside += "/e";
    d.mkpath(inside + "/after");
    d.mkpath(outside);
    QFile(d.filePath(outside + "/Thumbs.db")).open(QIODevice::WriteOnly);
    QFile(d.filePath(inside + "/after/Thumbs.db")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(d.filePath("outside"), d.filePath(inside + "/link")));
    Walked w = walkTree(d.filePath("root"));
    QString linked = inside + "/link";
    for (int i = 0; i < 40; ++i)
        linked += "/e";
    EXPECT_EQ(w.paths(), (QSet<QString>{d.filePath(linked + "/Thumbs.db"), d.filePath(inside + "/after/Thumbs.db")}));
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
}

// /proc, /sys and /dev hold no caches: a link into them is not followed in, and a root among
// them is refused with its reason.
TEST(SearchVirtual, VirtualFileSystemsAreNotEntered)
{
    QTemporaryDir dir;
    QDir d(dir.path());
    QFile(d.filePath("Thumbs.db")).open(QIODevice::WriteOnly);
    for (const char *target : {"/proc", "/sys", "/dev"})
        ASSERT_TRUE(QFile::link(target, d.filePath(QString::fromLatin1(target + 1))));
    Walked w = walkTree(dir.path());
    EXPECT_EQ(w.paths(), QSet<QString>{d.filePath("Thumbs.db")});
    EXPECT_EQ(w.files, 1);
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    for (const char *root : {"/proc", "/sys/kernel", "/dev"}) {
        Walked v = walkTree(QString::fromLatin1(root));
        EXPECT_TRUE(v.rows.empty()) << root;
        EXPECT_EQ(v.files, 0) << root;
        ASSERT_EQ(v.errors.size(), 1) << root;
        EXPECT_TRUE(v.errors[0].startsWith("a virtual file system")) << v.errors[0].toStdString();
    }
}

// Windows names a deleted file Dc45.db; a mount may show it in any case.
TEST(SearchRecycleBin, TheDeletedFileIsFoundInAnyCase)
{
    QTemporaryDir dir;
    QDir d(dir.path());
    d.mkpath("RECYCLED");
    QFile info(d.filePath("RECYCLED/INFO2"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(fx::info2Bytes({{"C:\\Photos\\Thumbs.db", 45, 2, 0, 10}, {"C:\\x\\thumbcache_32.db", 46, 3, 0, 10},
                               {"C:\\y\\Thumbs.db", 47, 2, 0, 10}}));
    info.close();
    for (const char *name : {"Dc45.db", "dd46.DB", "DC47.db"})
        QFile(d.filePath(QStringLiteral("RECYCLED/") + name)).open(QIODevice::WriteOnly);
    Walked w = walkTree(dir.path());
    EXPECT_EQ(w.paths(), (QSet<QString>{d.filePath("RECYCLED/Dc45.db"), d.filePath("RECYCLED/dd46.DB"),
                                         d.filePath("RECYCLED/DC47.db")}));
}

TEST(SearchRows, RowChoiceAfterASearch)
{
    struct Case {
        int rows, savedCount, savedCurrent, chosen;
    };
    const Case cases[] = {
        {0, -1, -1, -1}, // nothing found
        {5, -1, -1, 0},  // fresh list
        {8, 5, 2, 5},    // rows added: the first new one
        {5, 5, 2, 2},    // nothing new: the row current before
        {5, 5, -1, -1},  // nothing new, nothing current before
    };
    for (const Case &c : cases)
        EXPECT_EQ(chooseRowAfterSearch(c.rows, c.savedCount, c.savedCurrent), c.chosen)
            << c.rows << " " << c.savedCount << " " << c.savedCurrent;
}

// The worker thread's events reach the list and the status panels on this thread; a second
// search of the same root keeps the list as it was and selects the row current before.
TEST_F(SearchTreeTest, SessionFillsTheListOnTheMainThreadAndASecondSearchAddsNothing)
{
    ViewerState state;
    SearchSession session(state, state, state.texts);
    std::vector<SearchOutcome> outcomes;
    session.ended = [&](const SearchOutcome &o) { outcomes.push_back(o); };
    session.start(dir.path());
    EXPECT_TRUE(state.searchRunning);
    session.waitForEnd();
    ASSERT_EQ(outcomes.size(), 1u);
    const int rows = int(visibleRows().size());
    EXPECT_EQ(state.found.rowCount(), rows);
    EXPECT_EQ(outcomes[0].rowToSelect, 0);
    EXPECT_TRUE(outcomes[0].caption.startsWith(QString("Root: %1. Thumbs.db files: %2. Time: ").arg(dir.path()).arg(rows)));
    EXPECT_TRUE(outcomes[0].caption.endsWith(" sec."));
    EXPECT_EQ(state.statusPanels[3], QString("Found: %1").arg(rows));
    if (!asRoot()) {
        EXPECT_EQ(state.statusPanels[2], QString("Files: %1. Folders: %2").arg(tree.fileCount).arg(tree.folderCount));
        EXPECT_TRUE(outcomes[0].hasErrors);
    }

    session.start(dir.path(), rows, 3);
    session.waitForEnd();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(state.found.rowCount(), rows);
    EXPECT_EQ(outcomes[1].rowToSelect, 3);
    EXPECT_FALSE(outcomes[1].openChosenRow);
}

TEST_F(SearchTreeTest, OpenedDocumentJoinsTheListOnlyWhileThePanelIsShown)
{
    ViewerState state;
    const QString path = tree.cacheFiles.first();
    EXPECT_EQ(RegisterOpenedDocument(state, state, state.texts, path), -1);
    state.foundPanelShown = true;
    EXPECT_EQ(RegisterOpenedDocument(state, state, state.texts, path), 0);
    EXPECT_EQ(RegisterOpenedDocument(state, state, state.texts, path), 0);
    EXPECT_EQ(state.found.rowCount(), 1);
}

} // namespace
} // namespace glintra
