#include "viewer/entry_details.h"
#include "viewer/document_reader.h"
#include "viewer/index_selection.h"
#include "viewer/item_selection.h"
#include "viewer/open_document.h"
#include "model/viewer_state.h"
#include "viewer/cache_fixture_support.h"
#include "formats/image/placeholder.h"
#include "fixtures/cache_writer.h"

#include <QImageReader>
#include <QSet>

#include <gtest/gtest.h>

using namespace glintra;
using namespace glintra::testing;

namespace {

// The row's record as the index record it was made as (records have no virtual functions).
const glintra::TVistaList *indexRecordOf(const glintra::TAList *record)
{
    return record && record->indexRecord ? static_cast<const glintra::TVistaList *>(record) : nullptr;
}


struct Opened {
    ViewerState state;
    const IndexLayout *layout = nullptr;
    explicit Opened(const QString &file)
    {
        OpenDocument(state, cacheFixture(file));
        layout = documentReader(state).indexLayout();
    }
};

} // namespace

TEST(IndexSelection, ShowsTheLargestAvailableSize)
{
    struct Case {
        const char *file;
        int row;
        int shownSize;
        const char *cacheFile;
        const char *triedFirst; // the cache of a larger entry read before, without a picture
    } cases[] = {
        {"vista_set/thumbcache_idx.db", 0, 3, "thumbcache_1024.db", nullptr},
        {"win7_set/thumbcache_idx.db", 0, 3, "thumbcache_1024.db", nullptr},
        {"win7_set_no1024/thumbcache_idx.db", 0, 2, "thumbcache_256.db", nullptr},
        {"win7_set_no1024/thumbcache_idx.db", 2, 2, "thumbcache_256.db", nullptr},
        // No "CMMM" at the 1024 entry: the next smaller size, without a message.
        {"win7_set_fallback/thumbcache_idx.db", 2, 2, "thumbcache_256.db", nullptr},
        // An empty sr entry: the 1024 entry instead, below the sr entry's header.
        {"win7_set_fallback/thumbcache_idx.db", 4, 3, "thumbcache_1024.db", "thumbcache_sr.db"},
        // An icon-cache index both finds and reads the iconcache_ databases, so its largest
        // size shows, never one of the thumbcache_ stubs beside them.
        {"win8_icon_set/iconcache_idx.db", 0, 5, "iconcache_1024.db", nullptr},
        // Windows 8.1 and 10: every size of their own, the largest first.
        {"win81_set/thumbcache_idx.db", 1, 7, "thumbcache_sr.db", nullptr},
        {"win10_set/thumbcache_idx.db", 0, 8, "thumbcache_2560.db", nullptr},
        {"win10_set/thumbcache_idx.db", 1, 13, "thumbcache_custom_stream.db", nullptr},
        // Without the caches of the larger sizes, the largest one beside the index.
        {"win10_set_missing/thumbcache_idx.db", 0, 8, "thumbcache_2560.db", nullptr},
        {"win10_set_missing/thumbcache_idx.db", 5, 2, "thumbcache_48.db", nullptr},
    };
    for (const Case &c : cases) {
        Opened o(c.file);
        ASSERT_TRUE(o.layout) << c.file;
        const IndexRowView view = showIndexRow(o.state, c.row, *o.layout, QSize(1000, 1000));
        EXPECT_EQ(view.shownSize, c.shownSize) << c.file << " row " << c.row;
        EXPECT_FALSE(o.state.preview.isNull()) << c.file;
        // Each cache entry read shows its header and its checksums.
        QStringList expected{QStringLiteral("Entry Header (%1)").arg(QFileInfo(c.file).fileName())};
        if (c.triedFirst)
            expected << QStringLiteral("Entry Header (%1)").arg(QLatin1String(c.triedFirst)) << "Checksums";
        expected << QStringLiteral("Entry Header (%1)").arg(c.cacheFile) << "Checksums" << "Thumbnail Info";
        EXPECT_EQ(rootTexts(o.state.thumbDetails), expected) << c.file;
        EXPECT_FALSE(o.state.list.row(c.row).record->entryName.isEmpty()) << c.file;
        EXPECT_TRUE(o.state.errors.isEmpty()) << c.file;
    }
}

TEST(IndexSelection, ChoosingASizeShowsThatSize)
{
    Opened o("win7_set/thumbcache_idx.db");
    showIndexRow(o.state, 0, *o.layout, QSize(1000, 1000));
    const QSize largest = o.state.preview.size();
    showIndexRowSize(o.state, 0, *o.layout, 0, QSize(1000, 1000));
    EXPECT_FALSE(o.state.preview.isNull());
    EXPECT_LT(o.state.preview.width(), largest.width());
    EXPECT_EQ(rootTexts(o.state.thumbDetails).value(1), "Entry Header (thumbcache_32.db)");
}

TEST(IndexSelection, EmptyWindows8EntriesShowThePlaceholder)
{
    Opened o("win8_set/thumbcache_idx.db");
    const auto *record = indexRecordOf(o.state.list.row(0).record.get());
    ASSERT_TRUE(record);
    const AvailableSizes sizes = FindCachedSizes(*record, o.state.documentPath, *o.layout);
    ASSERT_NE(sizes.offsets[5], 0u);
    QImage picture;
    EXPECT_GT(ShowCachedImage(o.state, o.state, picture, sizes.offsets[5], cacheLayout(CacheGeneration::Win8), sizes.paths[5], false), 0);
    EXPECT_EQ(picture.size(), QSize(189, 122));
    EXPECT_EQ(sizes.count, 9);
}

// No cache beside the index: every row has no image data, in the preview and the page strip.
TEST(IndexSelection, RowsNoCacheHoldsShowTheNoImageDataCard)
{
    Opened o("win7_index_rules_idx.db");
    for (int row = 0; row < o.state.list.rowCount(); ++row) {
        const IndexRowView view = showIndexRow(o.state, row, *o.layout, QSize(100, 100));
        EXPECT_EQ(view.shownSize, -1);
        EXPECT_EQ(view.sizes.largest, -1);
        EXPECT_EQ(o.state.preview, noImageDataPicture());
        EXPECT_EQ(rootTexts(o.state.thumbDetails), (QStringList{"Entry Header (win7_index_rules_idx.db)", "Thumbnail Info"}));
    }
    QList<int> codes;
    forEachRowPicture(o.state, o.state, 0, o.state.list.rowCount() - 1, [&](int, int code, const QImage &picture) {
        codes << code;
        EXPECT_EQ(picture, noImageDataPicture());
    });
    EXPECT_EQ(codes, QList<int>(o.state.list.rowCount(), kIndexRowNoImageData));
    EXPECT_TRUE(o.state.errors.isEmpty());
}

// Row 2's entries have data size 0 in every cache: the card, every empty entry's header (from
// the largest size down), and the largest entry's name (the one the CLI prints for the size)
// as the external file reference.
// Its neighbours still show their pictures.
TEST(IndexSelection, EntriesWithoutDataShowTheNoImageDataCardAndTheirName)
{
    Opened o("win7_set_no_image_data/thumbcache_idx.db");
    const IndexRowView view = showIndexRow(o.state, 1, *o.layout, QSize(1000, 1000));
    EXPECT_EQ(view.shownSize, -1);
    EXPECT_EQ(o.state.preview, noImageDataPicture());
    EXPECT_EQ(rootTexts(o.state.thumbDetails),
              (QStringList{"Entry Header (thumbcache_idx.db)", "Entry Header (thumbcache_sr.db)", "Checksums",
                           "Entry Header (thumbcache_256.db)", "Checksums", "Entry Header (thumbcache_96.db)", "Checksums",
                           "Entry Header (thumbcache_32.db)", "Checksums", "Thumbnail Info"}));
    const TVistaList &record = *indexRecord(o.state, 1);
    const auto sizes = resolveIndexSizes(o.state, o.state, record, o.state.documentPath, *o.layout);
    ASSERT_FALSE(sizes.empty());
    ASSERT_TRUE(sizes.back().entry);
    EXPECT_EQ(sizes.back().entry->dataSize, 0u);
    const QString name = sizes.back().entry->entryName;
    EXPECT_EQ(name, fixtures::hashName(fixtures::fixtureHash(1)));
    EXPECT_EQ(record.entryName, name);
    EXPECT_TRUE(o.state.thumbDetails.toLines().contains("  External File Reference: " + name));
    EXPECT_TRUE(o.state.errors.isEmpty());

    // A size chosen by hand that keeps no data shows the card too.
    showIndexRowSize(o.state, 1, *o.layout, 0, QSize(1000, 1000));
    EXPECT_EQ(o.state.preview, noImageDataPicture());

    QList<int> codes;
    forEachRowPicture(o.state, o.state, 0, o.state.list.rowCount() - 1, [&](int, int code, const QImage &picture) {
        codes << code;
        EXPECT_FALSE(picture.isNull());
    });
    EXPECT_EQ(codes, (QList<int>{0, kIndexRowNoImageData, 0, 0, 0, 0}));
}

TEST(EntryDetails, VistaCacheRowsShowTheirHeaderAndMoreDetails)
{
    ViewerState state;
    OpenDocument(state, cacheFixture("vista_set/thumbcache_96.db"));
    ASSERT_GT(state.list.rowCount(), 0);
    showThumbnailRow(state, 0);
    EXPECT_FALSE(state.preview.isNull());
    EXPECT_TRUE(state.commands.moreDetails);
    ASSERT_EQ(rootTexts(state.thumbDetails).value(0), "Entry Header");
    const DetailsNode &header = state.thumbDetails.roots().front();
    // Signature, size, hash, extension, eight values, name.
    EXPECT_EQ(header.children.size(), 13u);
    EXPECT_EQ(header.children[0].text, "CMMM (0x434D4D4D)");
    lookUpMoreDetails(state, state, 0);
    lookUpMoreDetails(state, state, 0);
    EXPECT_EQ(rootTexts(state.thumbDetails).count("More Details"), 1);
    const DetailsNode *more = state.thumbDetails.findRoot("More Details");
    ASSERT_TRUE(more);
    EXPECT_TRUE(more->expanded);
    EXPECT_TRUE(more->children[0].text.startsWith("Modified: "));
    EXPECT_FALSE(state.list.row(0).subItems[1].isEmpty());
    EXPECT_TRUE(std::any_of(more->children.begin(), more->children.end(),
                            [](const DetailsNode &n) { return n.text == "Contained in thumbcache_96.db"; }));
}

TEST(EntryDetails, IndexEntryFieldsPerGeneration)
{
    struct Case {
        const char *file;
        size_t children;
    } cases[] = {{"vista_set/thumbcache_idx.db", 8}, {"win7_set/thumbcache_idx.db", 7}, {"win8_set/thumbcache_idx.db", 12}};
    for (const Case &c : cases) {
        Opened o(c.file);
        const auto *record = indexRecordOf(o.state.list.row(0).record.get());
        ShowIndexEntryDetails(o.state, o.state, *record, o.state.documentPath, *o.layout);
        EXPECT_TRUE(o.state.thumbDetails.keepContents);
        ASSERT_EQ(o.state.thumbDetails.roots().size(), 1u);
        EXPECT_EQ(o.state.thumbDetails.roots()[0].children.size(), c.children) << c.file;
    }
}

// A size whose offset lies past the end of its cache is logged with the offset, and the row
// shows the next size down.
TEST(IndexSelection, AnOffsetPastTheCacheIsLoggedWithItsPlace)
{
    Opened o("win7_set_offset_past_end/thumbcache_idx.db");
    ASSERT_TRUE(o.layout);
    const IndexRowView view = showListRow(o.state, 0, QSize(400, 400));
    EXPECT_EQ(view.shownSize, 2); // 256, below the broken 1024
    EXPECT_FALSE(o.state.preview.isNull());
    ASSERT_EQ(o.state.errors.codes(), QList<int>{code::EntrySeek});
    const QString cache = cacheFixture("win7_set_offset_past_end/thumbcache_1024.db");
    EXPECT_EQ(o.state.errors.lines().last(), "Offset 2147483392 (0x7FFFFF00): cache entry header in " + cache);
    const ErrorLog::Entry &entry = o.state.errors.entries().front();
    EXPECT_EQ(entry.failure.offset, qint64(0x7FFFFF00));
    EXPECT_EQ(entry.subject, o.state.documentPath);
}

namespace {

QStringList resolvedText(const std::vector<IndexSizeResolution> &sizes)
{
    QStringList out;
    for (const IndexSizeResolution &r : sizes)
        out << QStringLiteral("%1 %2 %3 %4").arg(sizeFileTag(r.slot)).arg(r.offset).arg(r.cachePath).arg(r.available)
                   + (r.entry ? QStringLiteral(" %1 %2 %3").arg(r.entry->entryName).arg(r.entry->dataAt).arg(r.entry->dataSize) : QString());
    return out;
}

} // namespace

// A listing's session opens each cache beside the index once, however many rows it looks up,
// and finds, decodes and logs what looking up each row on its own does.
TEST(CacheLookup, AListingOpensEachCacheOnce)
{
    for (const char *file : {"win7_set/thumbcache_idx.db", "win7_set_offset_past_end/thumbcache_idx.db", "win8_icon_set/iconcache_idx.db"}) {
        SCOPED_TRACE(file);
        Opened alone(file), listed(file);
        ASSERT_TRUE(listed.layout);
        const auto session = documentReader(listed.state).openListingSession(listed.state, listed.state);
        CacheFileSession *caches = session->cacheFiles();
        ASSERT_TRUE(caches);
        const int rows = listed.state.list.rowCount();
        QList<int> aloneCodes, listedCodes;
        forEachRowPicture(alone.state, alone.state, 0, rows - 1, [&](int, int code, const QImage &) { aloneCodes << code; });
        forEachRowPicture(listed.state, *session, 0, rows - 1, [&](int, int code, const QImage &) { listedCodes << code; });
        EXPECT_EQ(listedCodes, aloneCodes);
        QSet<QString> paths;
        for (int row = 0; row < rows; ++row) {
            const auto own =
                resolveIndexSizes(alone.state, alone.state, *indexRecord(alone.state, row), alone.state.documentPath, *alone.layout);
            const auto shared = resolveIndexSizes(listed.state, listed.state, *indexRecord(listed.state, row), *listed.layout,
                                                  *caches);
            EXPECT_EQ(resolvedText(shared), resolvedText(own));
            for (const IndexSizeResolution &r : shared)
                paths << r.cachePath;
        }
        EXPECT_GT(paths.size(), 1);
        EXPECT_EQ(caches->opened(), paths.size());
        EXPECT_EQ(listed.state.errors.lines(), alone.state.errors.lines());
    }
}

// Read without a map, a lookup takes header and name in one read and a long name in a second:
// the names are those a mapped lookup and the cache's own walk find, 4000 characters too.
TEST(CacheLookup, ReadAndMappedLookupsFindTheSameEntries)
{
    ViewerState state;
    OpenDocument(state, cacheFixture("win7_hostile_names.db"));
    ASSERT_GT(state.list.rowCount(), 0);
    const QString path = state.documentPath;
    const ByteSource mapped(path), read(path, ByteSource::Access::PlainReads);
    ASSERT_TRUE(mapped.isMapped());
    const CacheLayout &layout = *documentReader(state).kind().cache;
    bool longName = false;
    for (int row = 0; row < state.list.rowCount(); ++row) {
        const TAList &record = *state.list.row(row).record;
        const auto a = locateCacheEntry(mapped, record.headerOffset, layout);
        const auto b = locateCacheEntry(read, record.headerOffset, layout);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->entryName, record.entryName);
        EXPECT_EQ(b->entryName, record.entryName);
        EXPECT_EQ(b->header, a->header);
        EXPECT_EQ(b->nameBytes, a->nameBytes);
        EXPECT_EQ(b->dataAt, a->dataAt);
        longName |= a->nameBytes.size() > 1024;
    }
    EXPECT_TRUE(longName);
}
