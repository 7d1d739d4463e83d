/*
 * Checks thumbnails that are kept in a Thumbs.db as separately named streams. The first test turns
 * stream names into a size and an id and compares the accepted ones with the fixture generator's
 * own spelling. The second reads the header, takes the picture bytes behind it and decodes them,
 * first on an intact stream and then on copies with one field overwritten or the end cut off. Both
 * run a table of cases through one loop and print the name or case that failed.
 */
#include "formats/thumbsdb/share_stream.h"

#include "fixtures/cache_writer.h"
#include "fixtures/thumbsdb_writer.h"
#include "formats/thumbsdb/thumbnail_stream.h"

#include <gtest/gtest.h>

using namespace glintra;
namespace fx = glintra::fixtures;

TEST(ShareStream, NamesOfTheForm)
{
    const struct {
        const char *name;
        bool share;
        quint32 size;
        quint64 id;
    } cases[] = {
        {"256_65ad275398e897c8", true, 256, 0x65ad275398e897c8ULL},
        {"256_878189017faa08c", true, 256, 0x0878189017faa08cULL},
        {"32_A", true, 32, 0xA},
        {"256_", false, 0, 0},
        {"_12ab", false, 0, 0},
        {"256_12g4", false, 0, 0},
        {"256_123456789abcdef01", false, 0, 0}, // 17 digits
        {"123456_ab", false, 0, 0},             // no thumbnail size has six digits
        {"2x6_ab", false, 0, 0},
        {"Catalog", false, 0, 0},
        {"22", false, 0, 0},
    };
    for (const auto &c : cases) {
        const auto parsed = parseShareStreamName(QString::fromLatin1(c.name));
        ASSERT_EQ(parsed.has_value(), c.share) << c.name;
        if (parsed) {
            EXPECT_EQ(parsed->size, c.size) << c.name;
            EXPECT_EQ(parsed->id, c.id) << c.name;
            // The generator names a stream as Windows does.
            EXPECT_EQ(fx::shareStreamName(c.size, c.id).toLower(), QString::fromLatin1(c.name).toLower()) << c.name;
        }
    }
    EXPECT_TRUE(isNumberedStreamName(u"0321"));
    EXPECT_FALSE(isNumberedStreamName(u""));
    EXPECT_FALSE(isNumberedStreamName(u"32_"));
    // The id is written with its leading zero, sixteen digits in all, though the name with fifteen
    // digits in the table above parses to the same id.
    EXPECT_EQ(shareIdName(0x0878189017faa08cULL), "0878189017faa08c");
}

// The picture after the header is never read past the stream, whatever the header states.
TEST(ShareStream, PictureBoundsAndDecoding)
{
    const QByteArray png = fx::encodeImage(fx::drawPicture(40, 30, 2), "PNG");
    const QByteArray stream = fx::shareStream(0x1234, png);
    const auto header = parseShareStreamHeader(asBytes(stream));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->headerLength, 24u);
    EXPECT_EQ(header->type, 3u);
    EXPECT_EQ(header->dataLength, quint32(png.size()));
    EXPECT_EQ(header->unknown, 1u);
    EXPECT_EQ(header->id, 0x1234u);

    const struct {
        const char *what;
        // Byte offset of the 32-bit header field to overwrite; -1 leaves the header as it was
        // written.
        qint64 field;
        quint32 value;
        qsizetype keep; // bytes of the stream kept
        qsizetype picture;
        int decoded;
    } cases[] = {
        {"as written", -1, 0, stream.size(), png.size(), 0},
        {"header length past the stream", 0, 0xFFFFFFFF, stream.size(), png.size(), 0},
        {"header length under 24", 0, 4, stream.size(), png.size(), 0},
        {"picture length past the stream", 8, 0x7FFFFFFF, stream.size(), png.size(), 0},
        {"picture length 10", 8, 10, stream.size(), 10, ShareStreamNoPicture},
        {"picture length 0", 8, 0, stream.size(), 0, ShareStreamNoPicture},
        {"cut in the picture", -1, 0, 24 + png.size() / 2, png.size() / 2, ShareStreamNoPicture},
        {"cut in the header", -1, 0, 20, 0, ShareStreamNoPicture},
    };
    for (const auto &c : cases) {
        // A copy is cut and patched, so one case cannot spoil the stream for the next. Keeping 24
        // + png.size() / 2 bytes leaves the whole header and half the picture, and the reader must
        // then return that half.
        QByteArray s = stream.left(c.keep);
        if (c.field >= 0)
            fx::putLE32(s, c.field, c.value);
        EXPECT_EQ(qsizetype(shareStreamPicture(asBytes(s)).size()), c.picture) << c.what;
        QImage image;
        EXPECT_EQ(decodeShareStream(asBytes(s), image), c.decoded) << c.what;
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.decoded == 0 ? QSize(40, 30) : QSize()) << c.what;
    }
}
