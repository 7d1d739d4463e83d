#include "formats/thumbsdb/catalog.h"
#include "model/viewer_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace glintra;
using namespace glintra::testing;
namespace fx = glintra::fixtures;

TEST(Catalog, StreamNamesReverseTheIndexDigits)
{
    struct Case {
        quint32 index, key;
        const char *name;
    } cases[] = {{1, 0x100007, "1"}, {10, 0x100007, "01"}, {12, 0x100005, "21"}, {100, 0x80002, "001"},
                 {123, 0x100007, "321"}, {123, 0x80001, "0321"}, {4294967295u, 0x100007, "5927694924"}};
    for (const Case &c : cases)
        EXPECT_EQ(MakeStreamName(c.index, c.key), c.name) << c.index;
}

TEST(Catalog, HeaderByKeyRegion)
{
    struct Case {
        const char *hex;
        quint32 key;
        quint32 width;
        qint64 firstEntry;
    } cases[] = {
        {"10000700" "05000000" "60000000" "60000000", 0x100007, 96, 16},
        {"08000100" "05000000" "60000000" "60000000", 0x80001, 124, 8},
        {"08000200" "05000000", 0x80002, 120, 8},
        {"0f00ffff" "05000000", 0xFFFFF, 120, 8},
        {"10000000" "05000000" "78000000" "78000000", 0x100000, 120, 16},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = QByteArray::fromHex(c.hex);
        const auto h = parseCatalogHeader(asBytes(bytes));
        ASSERT_TRUE(h) << c.hex;
        EXPECT_EQ(h->key, c.key);
        EXPECT_EQ(h->entryCount, 5);
        EXPECT_EQ(h->width, c.width);
        EXPECT_EQ(h->height, c.width);
        EXPECT_EQ(h->firstEntry, c.firstEntry);
    }
    EXPECT_FALSE(parseCatalogHeader(asBytes(QByteArray::fromHex("1000070005000000"))));
    EXPECT_FALSE(parseCatalogHeader(asBytes(QByteArray::fromHex("100007000500"))));
}

TEST(Catalog, ReadsEveryGenerationIntoRows)
{
    QTemporaryDir dir;
    struct Case {
        quint16 word, version;
        const char *dimension;
        const char *secondStream;
    } cases[] = {{8, 1, "124 x 124", "02"}, {8, 2, "120 x 120", "2"}, {0x10, 5, "96 x 96", "2"}, {0x10, 7, "96 x 96", "2"}};
    for (const Case &c : cases) {
        const fx::ThumbsDb db = fx::standardThumbsDb(c.word, c.version, 5);
        const QString path = writeDb(dir, QStringLiteral("v%1.db").arg(c.version), db);
        ViewerState state;
        ASSERT_FALSE(OpenCatalogStorage(state, path));
        ShowCatalogInfo(state);
        EXPECT_EQ(state.fileDetailsLines,
                  (QStringList{QStringLiteral("Version: %1").arg(c.version), "Thumbnails: 5", QStringLiteral("Image dimension: ") + c.dimension}));
        EXPECT_EQ(ReadCatalogEntries(state), 5);
        CloseCatalogStorage(state);
        ASSERT_EQ(state.list.rowCount(), 5);
        const ThumbnailRow &second = state.list.row(1);
        EXPECT_EQ(second.caption, "2");
        EXPECT_EQ(second.subItems.value(0), db.entries[1].name);
        EXPECT_EQ(second.subItems.size(), 4);
        EXPECT_EQ(second.record->streamName, c.secondStream);
        EXPECT_EQ(second.record->inStorage, 1);
        EXPECT_EQ(second.record->timeKey, QString::number(db.entries[1].filetime));
        // The last entry has FILETIME 0, the one before it a date after 2038.
        EXPECT_EQ(state.list.row(4).subItems.value(1), "");
        EXPECT_EQ(state.list.row(4).record->timeKey, "0");
        EXPECT_TRUE(state.list.row(3).subItems.value(1).contains(QLatin1String("2040")));
    }
}

namespace {
struct CountingProgress : Progress {
    using Progress::Progress;
    int begins = 0;
    void changed() override { begins += active() && position() == minimum() ? 1 : 0; }
};
} // namespace

TEST(Catalog, EmptyCatalogShowsNoProgress)
{
    QTemporaryDir dir;
    const QString path = writeDb(dir, "empty.db", fx::standardThumbsDb(0x10, 7, 0));
    ViewerState state;
    auto *counting = new CountingProgress(state.texts);
    state.progress.reset(counting);
    ASSERT_FALSE(OpenCatalogStorage(state, path));
    EXPECT_EQ(ReadCatalogEntries(state), 0);
    EXPECT_EQ(counting->begins, 0);
    EXPECT_TRUE(state.list.isEmpty());
}

TEST(Catalog, DamagedCatalogsKeepTheRowsBeforeTheDamage)
{
    QTemporaryDir dir;
    struct Case {
        const char *what;
        std::function<void(fx::ThumbsDb &)> damage;
        int rows;
    } cases[] = {
        {"cut in the middle of entry 3", [](fx::ThumbsDb &db) { db.truncateCatalogAt = fx::catalogEntryOffset(db, 2) + 10; }, 2},
        {"entry 3 length 12", [](fx::ThumbsDb &db) { db.entries[2].recordLengthOverride = 12; }, 2},
        {"entry 3 length 600", [](fx::ThumbsDb &db) { db.entries[2].recordLengthOverride = 600; }, 2},
        {"last name field past the end", [](fx::ThumbsDb &db) { db.entries[4].recordLengthOverride = 500; }, 4},
        {"states 10, holds 5", [](fx::ThumbsDb &db) { db.statedCount = 10; }, 5},
        {"states 2, holds 5", [](fx::ThumbsDb &db) { db.statedCount = 2; }, 2},
        {"states -1", [](fx::ThumbsDb &db) { db.statedCount = 0xFFFFFFFFu; }, 0},
        {"garbage after the last entry", [](fx::ThumbsDb &db) { db.appendToCatalog = QByteArray(40, '\x7f'); }, 5},
    };
    int n = 0;
    for (const Case &c : cases) {
        fx::ThumbsDb db = fx::standardThumbsDb(0x10, 7, 5);
        c.damage(db);
        const QString path = writeDb(dir, QStringLiteral("d%1.db").arg(n++), db);
        ViewerState state;
        ASSERT_FALSE(OpenCatalogStorage(state, path)) << c.what;
        EXPECT_EQ(ReadCatalogEntries(state), c.rows) << c.what;
        EXPECT_EQ(state.list.rowCount(), c.rows) << c.what;
        EXPECT_FALSE(state.progress->active()) << c.what;
    }
}

TEST(Catalog, StorageFailuresGiveTheirMessages)
{
    QTemporaryDir dir;
    struct Case {
        const char *what;
        QByteArray content; // empty: no file at all
        QString message;
    } cases[] = {
        {"missing file", {}, "The specified file does not exist"},
        {"not a compound file", QByteArray(1024, 'x'), "The file exists but is not a storage object"},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.what));
        if (!c.content.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        ViewerState state;
        EXPECT_TRUE(OpenCatalogStorage(state, path));
        EXPECT_EQ(state.host->lastMessage, c.message) << c.what;
        EXPECT_EQ(state.host->lastIcon, MessageIcon::Error);
        EXPECT_FALSE(state.document.storage);
    }
}

TEST(Catalog, UnknownStorageFailureFailsTheOpenWithAMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("corrupt.db");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(600, '\xff'));
    f.close();
    ViewerState state;
    EXPECT_TRUE(OpenCatalogStorage(state, path));
    EXPECT_EQ(state.host->messageCount, 1);
    EXPECT_FALSE(state.host->lastMessage.isEmpty());
}

TEST(Catalog, MissingCatalogFailsWithoutAMessage)
{
    QTemporaryDir dir;
    fx::ThumbsDb db = fx::standardThumbsDb(0x10, 7, 3);
    db.writeCatalog = false;
    const QString path = writeDb(dir, "nocat.db", db);
    ViewerState state;
    EXPECT_TRUE(OpenCatalogStorage(state, path));
    EXPECT_EQ(state.host->messageCount, 0);
}

TEST(Catalog, StreamNamesMapBackToTheirIndex)
{
    struct Case {
        const char *name;
        quint32 key;
        std::optional<quint32> index;
    } cases[] = {{"1", 0x100007, 1u}, {"01", 0x100007, 10u}, {"321", 0x100007, 123u}, {"0321", 0x80001, 123u},
                 {"10", 0x100007, std::nullopt}, {"321", 0x80001, std::nullopt}, {"Catalog", 0x100007, std::nullopt},
                 {"", 0x100007, std::nullopt}, {"99999999999", 0x100007, std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(indexOfStreamName(QString::fromLatin1(c.name), c.key), c.index) << c.name;
}
