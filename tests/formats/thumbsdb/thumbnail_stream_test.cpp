/*
 * Checks the decoding of single thumbnail streams taken from memory, without a Thumbs.db around
 * them. The fixtures draw a known picture and wrap it as a raw bitmap, as a JPEG without its
 * tables or as a complete JPEG, and the key passed along tells decodeThumbStream which layout to
 * expect. Results are judged by size, orientation and colour within a tolerance, and broken input
 * by its error code and an image that stays null.
 */
#include "formats/thumbsdb/catalog.h"
#include "formats/image/jpeg_decoder.h"
#include "formats/thumbsdb/thumbnail_stream.h"
#include "test_support.h"

#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace glintra;
using namespace glintra::testing;
namespace fx = glintra::fixtures;

TEST(RawBitmap, DecodesBothPixelSizesUprightWithPadding)
{
    // The expected size is height times padded row length: 64 * (95 * 3 + 3) = 18432 for the third
    // case and 20 * (33 * 4 + 2) = 2680 for the fourth, so a reader that ignores the padding
    // slants the picture.
    struct Case {
        int bytesPerPixel, padding, width, height;
        quint32 expectedSize;
    } cases[] = {{3, 0, 96, 96, 27648}, {4, 0, 96, 96, 36864}, {3, 3, 95, 64, 64 * (95 * 3 + 3)}, {4, 2, 33, 20, 20 * (33 * 4 + 2)}};
    for (const Case &c : cases) {
        const QByteArray stream = fx::rawBitmapStream(fx::drawPicture(c.width, c.height, 1), c.bytesPerPixel, c.padding);
        EXPECT_EQ(readLE(asBytes(stream), 20, 4), c.expectedSize);
        QImage image;
        ASSERT_EQ(DecodeRawBitmap(image, asBytes(stream)), RawOk) << c.bytesPerPixel << "/" << c.padding;
        EXPECT_EQ(image.size(), QSize(c.width, c.height));
        EXPECT_TRUE(isUpright(image));
        EXPECT_TRUE(near(image.pixel(c.width / 2, c.height / 2), fx::middleColour(1).rgb(), 2));
        // The header is 24 bytes, six fields of four bytes; the tests here use the width at 12,
        // the height at 16 and the data size at 20.
        const Bytes header = thumbStreamHeader(asBytes(stream), 0x80001);
        ASSERT_EQ(header.size(), 24u);
        EXPECT_EQ(readLE(header, 12, 4), quint32(c.width));
    }
}

TEST(RawBitmap, RefusesBadHeaders)
{
    // An 8 x 8 picture at 3 bytes a pixel has 192 bytes of pixels. The cases put 128 or 320 into
    // the size field, which works out at 2 or 5 bytes a pixel.
    const QByteArray good = fx::rawBitmapStream(fx::drawPicture(8, 8, 0), 3);
    struct Case {
        const char *what;
        qint64 offset;
        quint32 value;
        int code;
    } cases[] = {
        {"2 bytes per pixel", 20, 8 * 8 * 2, RawBadPixelSize},
        {"5 bytes per pixel", 20, 8 * 8 * 5, RawBadPixelSize},
        {"header length 20", 0, 20, RawShortHeader},
        {"width 0", 12, 0, RawBadPixelSize},
        {"huge picture", 12, 0x40000000, RawBadPixelSize},
    };
    for (const Case &c : cases) {
        QByteArray stream = good;
        fx::putLE32(stream, c.offset, c.value);
        QImage image;
        EXPECT_EQ(DecodeRawBitmap(image, asBytes(stream)), c.code) << c.what;
        EXPECT_TRUE(image.isNull()) << c.what;
    }
    // Width and height both at their largest: their product overflowed a signed 64-bit value.
    QByteArray widest = good;
    // (2^32 - 1) squared is 2^64 - 2^33 + 1, more than a signed 64-bit value can hold, so the size
    // has to be refused without relying on that product.
    fx::putLE32(widest, 12, 0xFFFFFFFFu);
    fx::putLE32(widest, 16, 0xFFFFFFFFu);
    QImage none;
    EXPECT_EQ(DecodeRawBitmap(none, asBytes(widest)), RawBadPixelSize);
    QImage image;
    // Twenty bytes end inside the 24-byte header; a hundred end inside the pixels. Both count as a
    // failed read, not as a bad header.
    EXPECT_EQ(DecodeRawBitmap(image, asBytes(good.left(20))), RawReadFailed);
    EXPECT_EQ(DecodeRawBitmap(image, asBytes(good.left(100))), RawReadFailed);
    EXPECT_TRUE(image.isNull());
}

TEST(TablelessJpeg, RepairSplicesTheTablesIn)
{
    const QByteArray stream = fx::tablelessJpegStream(fx::drawPicture(96, 72, 3));
    const QByteArray repaired = repairTablelessJpeg(asBytes(stream));
    // The first 52 bytes of the stream give way to a JPEG head of 525 bytes; everything from byte
    // 52 on is appended unchanged.
    EXPECT_EQ(repaired.size(), 525 + stream.size() - 52);
    EXPECT_EQ(repaired.left(10).toHex(), "ffd8ffdb004300080606");
    // Two bytes of start marker and a 69-byte table segment (marker 2, stated length 0x43 = 67)
    // come first, so the 22 bytes taken from offset 30 of the stream land at offset 71.
    EXPECT_EQ(repaired.mid(2 + 69, 22), stream.mid(30, 22));
    EXPECT_EQ(repaired.mid(525), stream.mid(52));
    EXPECT_TRUE(repairTablelessJpeg(asBytes(stream.left(51))).isEmpty());
}

TEST(ThumbStream, EveryLayoutDecodesUprightWithItsTrueSize)
{
    struct Case {
        quint32 key;
        QByteArray stream;
        QSize size;
        size_t headerFields;
    } cases[] = {
        {0x80001, fx::rawBitmapStream(fx::drawPicture(40, 30, 5), 3), {40, 30}, 6},
        {0x80002, fx::tablelessJpegStream(fx::drawPicture(96, 72, 5)), {96, 72}, 3},
        {0x100006, fx::tablelessJpegStream(fx::drawPicture(96, 12, 5)), {96, 12}, 3},
        {0x100007, fx::completeJpegStream(fx::drawPicture(96, 64, 5)), {96, 64}, 3},
    };
    for (const Case &c : cases) {
        QImage image;
        ASSERT_EQ(decodeThumbStream(asBytes(c.stream), c.key, image), 0) << std::hex << c.key;
        EXPECT_EQ(image.size(), c.size);
        EXPECT_TRUE(isOpaque(image)) << std::hex << c.key;
        if (c.size.height() >= 8)
            EXPECT_TRUE(isUpright(image)) << std::hex << c.key;
        else
            EXPECT_TRUE(near(image.pixel(1, 0), fx::kTopColour) && near(image.pixel(1, c.size.height() - 1), fx::kBottomColour));
        // The header is counted in four-byte fields: 24 bytes make six for the raw bitmap, 12
        // bytes make three for the JPEG layouts.
        EXPECT_EQ(thumbStreamHeader(asBytes(c.stream), c.key).size() / 4, c.headerFields);
    }
}

TEST(ThumbStream, JpegHeaderFieldsAndGreyPictures)
{
    const QByteArray stream = fx::completeJpegStream(fx::drawPicture(32, 32, 0), true);
    QImage image;
    ASSERT_EQ(decodeThumbStream(asBytes(stream), 0x100007, image), 0);
    EXPECT_EQ(image.format(), QImage::Format_Grayscale8);
    const Bytes header = thumbStreamHeader(asBytes(stream), 0x100007);
    EXPECT_EQ(readLE(header, 0, 4), 12u);
    // The third field holds the length of the JPEG data, which is the stream without its 12 header
    // bytes.
    EXPECT_EQ(readLE(header, 8, 4), quint32(stream.size() - 12));
}

TEST(ThumbStream, FourthPlaneIsAlphaUnlessItIsAllZero)
{
    // Many real thumbnails carry a fourth plane of zeros: they are opaque pictures.
    QImage transparent(16, 16, QImage::Format_ARGB32);
    transparent.fill(qRgba(200, 30, 30, 0));
    QImage image;
    ASSERT_EQ(decodeThumbStream(asBytes(fx::tablelessJpegStream(transparent)), 0x100005, image), 0);
    EXPECT_TRUE(isOpaque(image));
    EXPECT_TRUE(near(image.pixel(8, 8), qRgb(200, 30, 30)));

    QImage half(16, 16, QImage::Format_ARGB32);
    half.fill(qRgba(30, 200, 30, 128));
    ASSERT_EQ(decodeThumbStream(asBytes(fx::tablelessJpegStream(half)), 0x100005, image), 0);
    // JPEG is lossy, so alpha and colour are compared with a tolerance instead of exactly.
    EXPECT_NEAR(qAlpha(image.pixel(8, 8)), 128, 4);
    EXPECT_TRUE(near(image.pixel(8, 8), qRgb(30, 200, 30)));
}

// A raw bitmap of four bytes a pixel is drawn as a 32-bit BMP is: the fourth byte is alpha
// unless it is zero everywhere.
TEST(RawBitmap, FourthByteIsAlphaUnlessItIsAllZero)
{
    const QRgb red = qRgb(200, 30, 30);
    // Clearing alpha with the mask keeps the red in the other three bytes. That lets the all-zero
    // case show that the colour comes back once the alpha is ignored.
    const auto picture = [&](bool clearEverywhere) {
        QImage image(16, 16, QImage::Format_ARGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.setPixel(x, y, x < 8 || clearEverywhere ? red & 0x00FFFFFF : red);
        return image;
    };
    struct Case {
        const char *what;
        bool clearEverywhere;
        int leftAlpha;
    } cases[] = {{"clear left half", false, 0}, {"alpha zero everywhere", true, 255}};
    for (const Case &c : cases) {
        QImage image;
        ASSERT_EQ(decodeThumbStream(asBytes(fx::rawBitmapStream(picture(c.clearEverywhere), 4)), fx::kKeyRawBitmap, image), 0) << c.what;
        EXPECT_EQ(qAlpha(image.pixel(2, 8)), c.leftAlpha) << c.what;
        EXPECT_EQ(image.pixel(12, 8), red) << c.what;
        // Where alpha is 0 the colour is left unchecked; with the alpha plane ignored the pixel
        // must be exactly the red that was written.
        if (c.leftAlpha != 0) {
            EXPECT_TRUE(near(image.pixel(2, 8), red, 0)) << c.what;
        }
    }
}

TEST(ThumbStream, ShortOrBrokenStreamsFail)
{
    // Cut to 12 bytes the stream is a bare header, which is too short. With zeros behind the
    // header it is long enough but holds no JPEG, so the failure comes from a later step and has
    // another code.
    const QByteArray good = fx::completeJpegStream(fx::drawPicture(32, 32, 0));
    struct Case {
        const char *what;
        QByteArray stream;
        quint32 key;
        int code;
    } cases[] = {
        {"12 bytes", good.left(12), 0x100007, ThumbStreamTooShort},
        {"no JPEG after the header", good.left(12) + QByteArray(100, '\0'), 0x100007, JpegParamsFailed},
        {"table-less cut before its scan", fx::tablelessJpegStream(fx::drawPicture(32, 32, 0)).left(40), 0x100006, JpegParamsFailed},
    };
    for (const Case &c : cases) {
        QImage image;
        EXPECT_EQ(decodeThumbStream(asBytes(c.stream), c.key, image), c.code) << c.what;
        EXPECT_TRUE(image.isNull()) << c.what;
    }
}

