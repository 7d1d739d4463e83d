/*
 * Opens index files of several Windows generations and compares the resulting rows, per-size
 * counts and error codes with what the files contain. The first tests use ready-made fixtures; the
 * later ones mostly write their own index, whose header can state a slot count that differs from
 * the entries present. Each opening fills a fresh ViewerState, and the checks read its list, its
 * details trees and its errors. Together they pin down that the file's contents decide which rows
 * are listed, not the count in the header.
 */
#include "viewer/detect_file.h"
#include "viewer/document_reader.h"
#include "viewer/index_reader.h"
#include "viewer/open_document.h"
#include "model/viewer_state.h"
#include "viewer/cache_fixture_support.h"

#include "fixtures/cache_writer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace glintra;
using namespace glintra::testing;

namespace {

// The row's record as the index record it was made as (records have no virtual functions).
const glintra::TVistaList *indexRecordOf(const glintra::TAList *record)
{
    // The flag does the work of dynamic_cast, which needs a polymorphic type. A null record, or
    // one without the flag, gives null instead of an invalid downcast.
    return record && record->indexRecord ? static_cast<const glintra::TVistaList *>(record) : nullptr;
}
QStringList sizeInfo(const ViewerState &state)
{
    // Stays empty when the root is missing as well, so a comparison with a non-empty list also
    // proves that the root exists.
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
        // Not the sum of the counts: the first case has 2 + 3 + 3 + 2 + 1 = 11 counted sizes for 8
        // rows.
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
        // Row 1 is the second entry, so it starts one entry length after the file header: 24 + 40
        // = 64 for Vista, 24 + 32 = 56 for Windows 7 and 48 + 56 = 104 for Windows 8.
        EXPECT_EQ(r->headerOffset, (c.kind == 30 ? 48 : 24) + c.entryLength);
        EXPECT_EQ(r->detailText.isEmpty(), !c.dated) << c.file;
        // Only kind 10 repeats its detail text in the list; kind 30 has such text too, but its
        // column stays empty.
        EXPECT_EQ(row.subItems.value(1), c.kind == 10 ? r->detailText : QString()) << c.file;
        EXPECT_TRUE(row.subItems.value(0).startsWith(' ')) << c.file;
        for (quint32 offset : r->cacheOffsets)
            EXPECT_NE(offset, 0xFFFFFFFFu);
    }
}

TEST(IndexReader, MissingOrUnreadableFiles)
{
    ViewerState state;
    // A file that does not exist leaves no trace, neither details nor an error, unlike the short
    // file below.
    ReadVistaIndex(state, state, cacheFixture("no-such-index.db"));
    EXPECT_TRUE(state.fileDetails.isEmpty());
    EXPECT_TRUE(state.errors.isEmpty());
    // A header that cannot be read is code 603, with the size summary still shown.
    QTemporaryDir dir;
    const QString shortIndex = dir.filePath("short_idx.db");
    QFile f(shortIndex);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The explicit length is needed because the literal contains zero bytes; without it the write
    // would stop at the first one, after 5 bytes.
    f.write("IMMM\x14\0\0\0", 8);
    f.close();
    ReadVistaIndex(state, state, shortIndex);
    EXPECT_EQ(state.errors.codes(), QList<int>{603});
    EXPECT_EQ(sizeInfo(state).size(), 5);
}

namespace {

// An index of count used entries (hash k, each cached in 256) behind a header that states
// statedSlots slots and as many used; zeros to totalBytes after them when that is larger.
QString writeStatedIndex(const QString &path, fixtures::CacheGeneration g, int count, quint32 statedSlots, qint64 totalBytes = 0,
                         bool sparse = true)
{
    // The index is built in memory first. The tail is then either part of the written bytes or,
    // when sparse, added by extending the finished file; a totalBytes no larger than the index
    // adds nothing.
    fixtures::IndexDb db;
    db.generation = g;
    for (int k = 0; k < count; ++k) {
        fixtures::IndexEntry e;
        e.hash = fixtures::fixtureHash(k);
        e.flags = 0x2;
        // Gives each entry an offset of its own, for example 24 + 64 * 2 = 152 for k = 2. No cache
        // file is written to go with them.
        e.offsets[fixtures::Slot256] = quint32(24 + 64 * k);
        db.entries.push_back(e);
    }
    // Changes only what the header claims; all entries are still written. Ten entries with 4
    // stated leave 6 past the count.
    db.statedSlots = statedSlots;
    db.statedUsed = statedSlots;
    QByteArray bytes = fixtures::indexBytes(db);
    // The fill character matters, since a plain resize would leave the new bytes uninitialised
    // instead of zero.
    if (!sparse && totalBytes > bytes.size())
        bytes.resize(qsizetype(totalBytes), '\0');
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    // Must come before the resize below, which works on the path and needs the buffered bytes to
    // be in the file already.
    f.close();
    if (sparse && totalBytes > bytes.size()) {
        EXPECT_TRUE(QFile::resize(path, totalBytes)); // a hole: the tail costs no disk
    }
    return path;
}

int rowsPastStatedCount(const ViewerState &state)
{
    int n = 0;
    for (const ThumbnailRow &row : state.list.rows())
        n += row.record->beyondHeaderCount ? 1 : 0;
    return n;
}

const fixtures::CacheGeneration kIndexGenerations[] = {fixtures::CacheGeneration::Vista, fixtures::CacheGeneration::Win7,
                                                       fixtures::CacheGeneration::Win8, fixtures::CacheGeneration::Win81,
                                                       fixtures::CacheGeneration::Win10};

} // namespace

// A header that states fewer slots than the file holds (0 in a half-written file) hides no
// entry: every slot to the end of the file is read, and the rows past the count are marked.
TEST(IndexReader, SlotsPastTheStatedCountAreListedAndMarked)
{
    struct Case {
        int entries;
        quint32 stated;
    } cases[] = {{10000, 0}, {10, 4}, {10, 10}, {10, 1000}};
    QTemporaryDir dir;
    for (fixtures::CacheGeneration g : kIndexGenerations) {
        for (const Case &c : cases) {
            // Every round reuses the same path. Opening with WriteOnly truncates, so a 10-entry
            // index keeps nothing of the 10000-entry one before it.
            const QString path = writeStatedIndex(dir.filePath("thumbcache_idx.db"), g, c.entries, c.stated);
            ViewerState state;
            OpenDocument(state, path);
            // The clamp covers a header that states too much: 10 entries with 1000 stated give 0
            // rows past the count, and the list still has 10 rows.
            const int past = std::max(0, c.entries - int(c.stated));
            EXPECT_EQ(state.list.rowCount(), c.entries) << int(g) << " stated " << c.stated;
            EXPECT_EQ(rowsPastStatedCount(state), past) << int(g) << " stated " << c.stated;
            if (past > 0) {
                EXPECT_TRUE(state.list.row(c.entries - 1).record->beyondHeaderCount);
            }
            // With nothing past the count the line must be absent, not shown with a 0.
            EXPECT_EQ(state.fileDetailsLines.contains(QStringLiteral("Entries past the slot count the header states: %1").arg(past)),
                      past > 0);
            EXPECT_TRUE(state.emptyList.text.isEmpty()) << state.emptyList.text.toStdString();
            EXPECT_TRUE(state.errors.isEmpty());
        }
    }
}

// Selecting a row past the stated count says so in its details.
TEST(IndexReader, ARowPastTheStatedCountSaysSoInItsDetails)
{
    ViewerState state;
    OpenDocument(state, cacheFixture("win7_index_stated_0_idx.db"));
    // Stops the test if the list is shorter, since the next call selects row 9999, the last one
    // counted from zero.
    ASSERT_EQ(state.list.rowCount(), 10000);
    showListRow(state, 9999, QSize(200, 200));
    EXPECT_TRUE(state.thumbDetails.toLines().contains("  Entry slot past the slot count the file header states"));
}

// Gigabytes of zeros after the slots: the holes of a sparse file are passed unread, so the
// index opens at once; written zeros are scanned, not parsed slot by slot.
TEST(IndexReader, ZeroTailsOpenFast)
{
    struct Case {
        const char *what;
        qint64 bytes;
        bool sparse;
        qint64 limitMs;
    } cases[] = {
        {"5 GiB sparse", qint64(5) << 30, true, 1000},
        {"64 MiB written", qint64(64) << 20, false, 5000},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        // The flag becomes 1 or 0 in the file name, so the two cases write separate files.
        const QString path = writeStatedIndex(dir.filePath(QStringLiteral("%1_idx.db").arg(c.sparse)), fixtures::CacheGeneration::Win7, 100, 0,
                                              c.bytes, c.sparse);
        // The size includes the hole, so a sparse file that was extended properly passes. The skip
        // leaves the whole test, not just this case.
        if (QFileInfo(path).size() != c.bytes)
            GTEST_SKIP() << "this file system keeps no file of " << c.bytes << " bytes";
        // Started after the file is written, so the limit covers only creating the state and
        // opening the document.
        QElapsedTimer timer;
        timer.start();
        ViewerState state;
        OpenDocument(state, path);
        EXPECT_LT(timer.elapsed(), c.limitMs) << c.what;
        // The zeros must not turn into rows: at 32 bytes a slot, the tail of the 64 MiB file has
        // room for about two million of them.
        EXPECT_EQ(state.list.rowCount(), 100) << c.what;
        EXPECT_TRUE(state.errors.isEmpty()) << c.what;
    }
}
