/*
 * Cuts one handmade compound-file header to 76 and 77 bytes and runs detection and then the header
 * summary on each. Both lengths are detected as a compound document, but only the longer one
 * yields a summary, whose values are then checked by position.
 */
#include "core/byte_source.h"
#include "model/viewer_state.h"
#include "test_support.h"
#include "viewer/detect_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace glintra;

namespace {
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }
} // namespace

TEST(DetectFile, CompoundHeaderSummaryNeedsMoreThan76Bytes)
{
    QTemporaryDir dir;
    // The parts add up to 8 + 16 + 10 + 10 = 44 bytes, so the nine 32-bit fields that follow start
    // at offset 44 and end at 80.
    QByteArray header = hex("d0cf11e0a1b11ae1") + QByteArray(16, '\0') + hex("3e000300feff09000600") + QByteArray(10, '\0');
    header += hex("01000000") + hex("01000000") + hex("00000000") + hex("00100000") + hex("feffffff") + hex("00000000")
        + hex("feffffff") + hex("00000000") + hex("ffffffff");
    ASSERT_EQ(header.size(), 80);
    struct Case {
        int size;
        bool summary;
    } cases[] = {{76, false}, {77, true}};
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("h%1").arg(c.size));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(header.left(c.size));
        // Closing flushes the buffered bytes, so the ByteSource opened on the same path sees the
        // full length.
        f.close();
        ViewerState state;
        const ByteSource file(path);
        // Detection only detects: the summary is the reader's.
        EXPECT_EQ(DetectThumbnailFile(state, state.texts, file), ThumbFileKind::CompoundDocument);
        EXPECT_TRUE(state.fileDetails.isEmpty());
        ShowCompoundFileHeader(state.fileDetails, state.texts, file);
        ASSERT_EQ(!state.fileDetails.isEmpty(), c.summary) << c.size;
        if (!c.summary)
            continue;
        const DetailsNode &root = state.fileDetails.roots().front();
        EXPECT_EQ(root.text, "File Header");
        ASSERT_EQ(root.children.size(), 16u);
        EXPECT_EQ(root.children[0].text, "0xD0CF11E0A1B11AE1");
        EXPECT_EQ(root.children[4].text, "65534 (0xFFFE)");
        EXPECT_EQ(root.children[7].text, "0x00000000000000000000");
        // 32-bit fields in the order 44, 48, 52, 56, 64, 60, 72, 68.
        EXPECT_EQ(root.children[11].text, "4096 (0x00001000)");
        // Children 12 and 13 hold offsets 64 and 60, so the zero comes before 0xFFFFFFFE although
        // the file stores them the other way round.
        EXPECT_EQ(root.children[12].text, "0 (0x00000000)");
        EXPECT_EQ(root.children[13].text, "4294967294 (0xFFFFFFFE)");
        EXPECT_EQ(root.children[14].text, "0 (0x00000000)");
        EXPECT_EQ(root.children[15].text, "4294967294 (0xFFFFFFFE)");
        EXPECT_FALSE(root.expanded);
    }
}
