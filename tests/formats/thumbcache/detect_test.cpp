/*
 * Checks recognition at two levels: classifySignature on bytes in memory, and DetectThumbnailFile
 * on files written to a temporary directory. The second also fills the file details of a
 * ViewerState, but only when enough of the compound header is present. Each file case gets its own
 * path and a fresh state, so details from one cannot satisfy the next.
 */
#include "formats/thumbcache/detect.h"
#include "model/viewer_state.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace glintra;

namespace {
// QByteArray::fromHex skips characters that are not hex digits, so a typing slip changes the
// length or shifts the bytes instead of raising an error.
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }
} // namespace

TEST(Detect, ClassifiesBySignature)
{
    // The lengths are passed explicitly because the heads contain zero bytes, at which a plain C
    // string would end. The first two rows mark the minimum: 8 bytes are refused, 9 are enough for
    // a signature at 0.
    struct Case {
        const char *what;
        QByteArray head;
        ThumbFileKind expected;
    } cases[] = {
        {"8 bytes of anything", QByteArray("CMMM\x15\0\0\0", 8), ThumbFileKind::NotRecognised},
        {"9-byte cache", QByteArray("CMMM\x14\0\0\0\0", 9), ThumbFileKind::VistaCache},
        {"lower-case cache", QByteArray("cmmm\x15\0\0\0\0", 9), ThumbFileKind::Win7Cache},
        {"Windows 8 cache", QByteArray("CMMM\x1E\0\0\0\0", 9), ThumbFileKind::Win8Cache},
        {"version 26 reads as Vista", QByteArray("CMMM\x1A\0\0\0\0", 9), ThumbFileKind::VistaCache},
        {"only the first version byte", QByteArray("CMMM\x20\x15\0\0\0", 9), ThumbFileKind::VistaCache},
        {"index at 0", QByteArray("IMMM\x14\0\0\0\x1E\0\0\0", 12), ThumbFileKind::VistaIndex},
        {"Windows 7 index", QByteArray("iMmM\x15\0\0\0\0", 9), ThumbFileKind::Win7Index},
        {"Windows 8 index", QByteArray("\0\0\0\0IMMM\x1E\0\0\0", 12), ThumbFileKind::Win8Index},
        {"other index", QByteArray("\0\0\0\0IMMM\x20\0\0\0", 12), ThumbFileKind::OtherIndex},
        {"index at 4 in 10 bytes", QByteArray("\0\0\0\0IMMM\x1E\0", 10), ThumbFileKind::NotRecognised},
        {"compound file", hex("d0cf11e0a1b11ae100"), ThumbFileKind::CompoundDocument},
        {"almost compound", hex("d0cf11e0a1b11ae000"), ThumbFileKind::NotRecognised},
        {"text", QByteArray("hello, world"), ThumbFileKind::NotRecognised},
    };
    for (const Case &c : cases)
        EXPECT_EQ(classifySignature(asBytes(c.head), c.head.size()), c.expected) << c.what;
}

TEST(Detect, CompoundHeaderSummaryNeedsMoreThan76Bytes)
{
    QTemporaryDir dir;
    QByteArray header = hex("d0cf11e0a1b11ae1") + QByteArray(16, '\0') + hex("3e000300feff09000600") + QByteArray(10, '\0');
    // The first line ends at offset 44 (8 + 16 + 10 + 10), so these nine 32-bit fields occupy 44
    // to 80. The field at 56, stored as 00 10 00 00, is the 4096 expected below.
    header += hex("01000000") + hex("01000000") + hex("00000000") + hex("00100000") + hex("feffffff") + hex("00000000")
        + hex("feffffff") + hex("00000000") + hex("ffffffff");
    ASSERT_EQ(header.size(), 80);
    struct Case {
        int size;
        bool summary;
    } cases[] = {{76, false}, {77, true}};
    // The last field shown starts at 72 and ends at 76, yet a file of exactly 76 bytes gets no
    // summary; one more byte is needed. Both lengths still classify as a compound document.
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("h%1").arg(c.size));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(header.left(c.size));
        f.close();
        ViewerState state;
        EXPECT_EQ(DetectThumbnailFile(state, path), ThumbFileKind::CompoundDocument);
        // This has to stop the test on failure, because front() below needs at least one root.
        ASSERT_EQ(!state.fileDetails.isEmpty(), c.summary) << c.size;
        if (!c.summary)
            continue;
        const DetailsNode &root = state.fileDetails.roots().front();
        EXPECT_EQ(root.text, "File Header");
        // Also fatal on a mismatch, since the checks below index up to child 15.
        ASSERT_EQ(root.children.size(), 16u);
        EXPECT_EQ(root.children[0].text, "0xD0CF11E0A1B11AE1");
        EXPECT_EQ(root.children[4].text, "65534 (0xFFFE)");
        EXPECT_EQ(root.children[7].text, "0x00000000000000000000");
        // 32-bit fields in the order 44, 48, 52, 56, 64, 60, 72, 68.
        EXPECT_EQ(root.children[11].text, "4096 (0x00001000)");
        EXPECT_EQ(root.children[12].text, "0 (0x00000000)");
        // Child 13 comes from offset 60 and child 12 from 64, so reading the fields in plain file
        // order would swap these two values.
        EXPECT_EQ(root.children[13].text, "4294967294 (0xFFFFFFFE)");
        EXPECT_EQ(root.children[14].text, "0 (0x00000000)");
        EXPECT_EQ(root.children[15].text, "4294967294 (0xFFFFFFFE)");
        EXPECT_FALSE(root.expanded);
    }
}
