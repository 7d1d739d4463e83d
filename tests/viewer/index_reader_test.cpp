#include "viewer/detect_file.h"
#include "viewer/document_reader.h"
#include "viewer/index_reader.h"
#include "viewer/open_document.h"
#include "model/viewer_state.h"
#include "viewer/cache_fixture_support.h"

#include <gtest/gtest.h>

using namespace glintra;
using namespace glintra::testing;

namespace {

// The row's record as the index record it was made as (records have no virtual functions).
const glintra::TVistaList *indexRecordOf(const glintra::TAList *record)
{
    return record && record->indexRecord ? static_cast<const glintra::TVistaList *>(record) : nullptr;
}
QStringList sizeInfo(const ViewerState &state)
{
    QStringList out;
    if (const DetailsNode *root = state.fileDetails.findRoot("Size Info"))
        for (const DetailsNode &child : root->children)
            out << child.text;
    return out;
}
} // namespace

TEST(IndexReader, ListingRulesAndCounts)
{
    struct Case {
        const char *file;
        ThumbFileKind kind;
        int rows;
        QStringList counts;
    } cases[] = {
        {"vista_index_rules_idx.db", ThumbFileKind::VistaIndex, 8, {"32 x 32: 2", "96 x 96: 3", "256 x 256: 3", "1024 x 1024: 2", "SR: 1"}},
        {"win7_index_rules_idx.db", ThumbFileKind::Win7Index, 5, {"32 x 32: 1", "96 x 96: 2", "256 x 256: 2", "1024 x 1024: 1", "SR: 1"}},
        {"win8_index_rules_idx.db", ThumbFileKind::Win8Index, 7,
         {"16 x 16: 2", "32 x 32: 2", "48 x 48: 2", "96 x 96: 3", "256 x 256: 2", "1024 x 1024: 1", "SR: 1", "WIDE: 2", "EXIF: 2"}},
        {"vista_index_header_only_idx.db", ThumbFileKind::VistaIndex, 0, {"32 x 32: 0", "96 x 96: 0", "256 x 256: 0", "1024 x 1024: 0", "SR: 0"}},
        {"win8_index_header_only_idx.db", ThumbFileKind::Win8Index, 0,
         {"16 x 16: 0", "32 x 32: 0", "48 x 48: 0", "96 x 96: 0", "256 x 256: 0", "1024 x 1024: 0", "SR: 0", "WIDE: 0", "EXIF: 0"}},
    };
    for (const Case &c : cases) {
        ViewerState state;
        EXPECT_EQ(OpenDocument(state, cacheFixture(c.file)), c.kind) << c.file;
        EXPECT_EQ(state.list.rowCount(), c.rows) << c.file;
        EXPECT_EQ(sizeInfo(state), c.counts) << c.file;
        EXPECT_EQ(state.columnCaptions[1], "Available Max Size");
        EXPECT_EQ(state.fileDetails.findRoot("File Header")->children[0].text, "IMMM (0x494D4D4D)") << c.file;
        EXPECT_TRUE(state.errors.isEmpty()) << c.file;
    }
}

TEST(IndexReader, FragmentsAtTheEndAreNotEntries)
{
    for (const char *file : {"vista_index_fragment_idx.db", "win7_index_fragment_idx.db", "win8_index_fragment_idx.db"}) {
        ViewerState state;
        OpenDocument(state, cacheFixture(file));
        EXPECT_EQ(state.list.rowCount(), 3) << file;
        EXPECT_TRUE(state.errors.isEmpty()) << file;
    }
}

TEST(IndexReader, RecordsOfEachGeneration)
{
    struct Case {
        const char *file;
        qint32 kind;
        bool dated;
        qint64 entryLength;
    } cases[] = {{"vista_set/thumbcache_idx.db", 10, true, 40}, {"win7_set/thumbcache_idx.db", 11, false, 32},
                 {"win8_set/thumbcache_idx.db", 30, true, 56}};
    for (const Case &c : cases) {
        ViewerState state;
        OpenDocument(state, cacheFixture(c.file));
        ASSERT_GT(state.list.rowCount(), 1) << c.file;
        const ThumbnailRow &row = state.list.row(1);
        const auto *r = indexRecordOf(row.record.get());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->kind, c.kind);
        EXPECT_EQ(r->headerOffset, (c.kind == 30 ? 48 : 24) + c.entryLength);
        EXPECT_EQ(r->detailText.isEmpty(), !c.dated) << c.file;
        EXPECT_EQ(row.subItems.value(1), c.kind == 10 ? r->detailText : QString()) << c.file;
        EXPECT_TRUE(row.subItems.value(0).startsWith(' ')) << c.file;
        for (quint32 offset : r->cacheOffsets)
            EXPECT_NE(offset, 0xFFFFFFFFu);
    }
}

TEST(IndexReader, MissingOrUnreadableFiles)
{
    ViewerState state;
    ReadVistaIndex(state, cacheFixture("no-such-index.db"));
    EXPECT_TRUE(state.fileDetails.isEmpty());
    EXPECT_TRUE(state.errors.isEmpty());
    // A header that cannot be read is code 603, with the size summary still shown.
    QTemporaryDir dir;
    const QString shortIndex = dir.filePath("short_idx.db");
    QFile f(shortIndex);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("IMMM\x14\0\0\0", 8);
    f.close();
    ReadVistaIndex(state, shortIndex);
    EXPECT_EQ(state.errors.codes(), QList<int>{603});
    EXPECT_EQ(sizeInfo(state).size(), 5);
}
