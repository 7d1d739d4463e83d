#include "formats/searchdb/search_index.h"

#include "fixtures/cache_writer.h"
#include "fixtures/search_db_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace glintra;
namespace fx = glintra::fixtures;

namespace {

ThumbnailCacheId idOf(quint64 hash)
{
    ThumbnailCacheId id{};
    for (size_t i = 0; i < id.size(); ++i)
        id[i] = quint8(hash >> (8 * i));
    return id;
}

// Every file of a folder with the SHA-256 of its bytes: what must not change.
QMap<QString, QByteArray> folderState(const QString &folder)
{
    QMap<QString, QByteArray> state;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile f(info.filePath());
        f.open(QIODevice::ReadOnly);
        state.insert(info.fileName(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return state;
}

} // namespace

// The generated index read in place and from its log alone: the same files, found by the
// cache hash in file order or reversed, and nothing beside the database changed or added.
TEST(SearchIndex, FindsFilesByCacheIdInBothOrders)
{
    for (const bool inLogOnly : {false, true}) {
        QTemporaryDir evidence, work;
        const QString path = evidence.filePath(QStringLiteral("Windows.db"));
        ASSERT_TRUE(fx::writeWindowsDb(path, fx::searchRowsForSet(), inLogOnly));
        ASSERT_EQ(QFile::exists(path + "-wal"), inLogOnly);
        const auto before = folderState(evidence.path());

        const SearchIndexLoad load = loadSearchIndex(path, work.path());
        ASSERT_TRUE(load.index) << load.error.toStdString();
        const SearchIndex &index = *load.index;
        EXPECT_EQ(index.size(), 5) << inLogOnly;
        EXPECT_EQ(index.formatName, "SQLite");

        const auto first = index.find(idOf(fx::fixtureHash(0)));
        ASSERT_TRUE(first);
        EXPECT_EQ(first.order, SearchIndex::Order::FileOrder);
        EXPECT_EQ(first.file->path, "C:\\Users\\examiner\\Pictures\\picture 0.jpg");
        EXPECT_EQ(first.file->fileName, "picture 0.jpg");
        EXPECT_EQ(first.file->size, 1000);
        EXPECT_EQ(first.file->modified, 133000000000000000LL);
        EXPECT_EQ(first.file->workId, 100);

        const auto reversed = index.find(idOf(fx::fixtureHash(2)));
        ASSERT_TRUE(reversed);
        EXPECT_EQ(reversed.order, SearchIndex::Order::Reversed);
        EXPECT_EQ(reversed.file->fileName, "picture 2.jpg");
        EXPECT_EQ(index.find(idOf(fx::fixtureHash(3))).file->path, "file:C:/Users/examiner/Pictures/picture 3.jpg");

        EXPECT_FALSE(index.find(idOf(fx::fixtureHash(4))));
        EXPECT_FALSE(index.find(ThumbnailCacheId{}));

        EXPECT_EQ(folderState(evidence.path()), before) << inLogOnly;
        // The private copy is gone again.
        EXPECT_TRUE(QDir(work.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

TEST(SearchIndex, RefusesWhatIsNoSearchIndex)
{
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    const QString good = dir.filePath("good.db");
    ASSERT_TRUE(fx::writeWindowsDb(good, fx::searchRowsForSet()));
    QFile g(good);
    g.open(QIODevice::ReadOnly);
    const QByteArray goodBytes = g.readAll();
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const struct {
        QString path;
        const char *error;
    } cases[] = {
        {dir.filePath("missing.db"), "No such file"},
        {dir.path(), "Is a folder"},
        {fifo, "not a regular file"},
        {write("text.db", QByteArray(5000, 'x')), "not a Windows Search database (neither SQLite nor ESE)"},
        {write("ese.edb", QByteArray("\0\0\0\0\xEF\xCD\xAB\x89", 8) + QByteArray(4000, '\0')), "damaged ESE database"},
        {write("cut.db", goodBytes.left(1024 + 100)), "damaged database"},
        {write("damaged.db", goodBytes.left(100) + QByteArray(goodBytes.size() - 100, '\xA5')), "damaged database"},
    };
    for (const auto &c : cases) {
        const SearchIndexLoad load = loadSearchIndex(c.path, dir.path());
        EXPECT_FALSE(load.index) << c.path.toStdString();
        EXPECT_TRUE(load.error.startsWith(QLatin1String(c.error))) << c.path.toStdString() << ": " << load.error.toStdString();
    }
}

// The real Windows 11 sample: every row that carries a thumbnail cache id, with its path.
TEST(SearchIndex, RealWindows11Database)
{
    const QString sample = QStringLiteral("/work/shared/realdata/windows-search/win11-sidr_Windows.db");
    if (!QFile::exists(sample))
        GTEST_SKIP() << "real data not present";
    const QString folder = QFileInfo(sample).absolutePath();
    const auto before = folderState(folder);
    QTemporaryDir work;
    const SearchIndexLoad load = loadSearchIndex(sample, work.path());
    ASSERT_TRUE(load.index) << load.error.toStdString();
    EXPECT_EQ(load.index->size(), 734);
    // Work id 1 holds the id bytes 2F 1C 6D 4D 3E A2 0E 02.
    const auto match = load.index->find(idOf(0x020EA23E4D6D1C2FULL));
    ASSERT_TRUE(match);
    EXPECT_EQ(match.order, SearchIndex::Order::FileOrder);
    EXPECT_EQ(match.file->path, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu");
    EXPECT_EQ(folderState(folder), before);
}
