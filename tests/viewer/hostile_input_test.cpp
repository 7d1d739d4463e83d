#include "formats/image/jpeg_decoder.h"
#include "formats/thumbsdb/thumbnail_stream.h"
#include "model/viewer_state.h"
#include "test_support.h"
#include "viewer/cache_fixture_support.h"
#include "viewer/document_reader.h"
#include "viewer/index_selection.h"
#include "viewer/open_document.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace glintra;
using namespace glintra::testing;

namespace {

QList<int> decodeCodes(ViewerState &state)
{
    QList<int> codes;
    forEachRowPicture(state, state, 0, state.list.rowCount() - 1, [&](int, int code, const QImage &) { codes << code; });
    return codes;
}

} // namespace

// Each file once made a reader loop, allocate without bound or overflow; now each opens with
// what it truly holds.
TEST(HostileInput, EveryShapeOpensWithWhatItHolds)
{
    struct Case {
        const char *file;
        ThumbFileKind kind;
        int rows;
        QList<int> codes;
        const char *message;
    } cases[] = {
        {"hostile/compound_fat_listed_twice.db", ThumbFileKind::CompoundDocument, 0, {},
         "The compound file is damaged: a FAT sector is listed twice"},
        {"hostile/compound_chains_loop.db", ThumbFileKind::CompoundDocument, 0, {}, ""},
        // No cache lies beside the index: every row has no image data. The entry past the
        // stated slots is read too; the zeros after it are not.
        {"hostile/win7_zero_tail_idx.db", ThumbFileKind::Win7Index, 7, QList<int>(7, kIndexRowNoImageData), ""},
        {"hostile/win8_data_size_past_entry.db", ThumbFileKind::Win8Cache, 5, {0, 0, 0, 0, 0}, ""},
        {"hostile/catalog_2g_entries.db", ThumbFileKind::CompoundDocument, 5, {0, 0, 0, 0, 0}, ""},
        {"hostile/raw_bitmap_widest.db", ThumbFileKind::CompoundDocument, 3, {0, RawBadPixelSize, 0}, ""},
        {"hostile/jpeg_frames_8000.db", ThumbFileKind::CompoundDocument, 4, {JpegNoBitmap, JpegNoBitmap, JpegNoBitmap, JpegNoBitmap}, ""},
        {"hostile/win10_slots_past_file_idx.db", ThumbFileKind::Win10Index, 3, QList<int>(3, kIndexRowNoImageData), ""},
        // Share streams whose headers lie about their lengths, cut short or holding garbage.
        {"share_thumbs_damaged.db", ThumbFileKind::CompoundDocument, 4, {ShareStreamNoPicture, 0, 0, ShareStreamNoPicture}, ""},
    };
    for (const Case &c : cases) {
        ViewerState state;
        const QString path = QDir(cacheFixtureDir()).filePath(QLatin1String(c.file));
        EXPECT_EQ(OpenDocument(state, path), c.kind) << c.file;
        EXPECT_EQ(state.list.rowCount(), c.rows) << c.file;
        EXPECT_EQ(decodeCodes(state), c.codes) << c.file;
        EXPECT_EQ(state.host->lastMessage, QLatin1String(c.message)) << c.file;
        for (int row = 0; row < state.list.rowCount(); ++row)
            showListRow(state, row, QSize(200, 200));
    }
}

// A data size past the entry: the row keeps the entry's true bounds and says it is damaged.
TEST(HostileInput, ACacheEntryClaimingGigabytesKeepsItsTrueBounds)
{
    ViewerState state;
    const QString path = cacheFixture("../hostile/win8_data_size_past_entry.db");
    OpenDocument(state, path);
    ASSERT_EQ(state.list.rowCount(), 5);
    qint64 previousEnd = 0;
    for (const ThumbnailRow &row : state.list.rows()) {
        const TAList &r = *row.record;
        EXPECT_TRUE(r.damaged);
        EXPECT_GT(r.dataSize, 100);
        EXPECT_LT(r.dataSize, 4096);
        EXPECT_GT(r.startOffset, previousEnd); // no row runs into the next entry
        EXPECT_LE(r.endOffset, QFileInfo(path).size());
        previousEnd = r.endOffset;
    }
    showListRow(state, 0, QSize(200, 200));
    EXPECT_TRUE(state.thumbDetails.toLines().contains("  Damaged entry: its data size reaches past the entry"));
}
