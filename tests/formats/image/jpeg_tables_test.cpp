/*
 * Checks the JPEG table segments that jpegTemplatePart1() and jpegTemplatePart2() return, first by
 * size and a few bytes, then whole against the DQT and DHT segments cut from an image libjpeg
 * encodes in memory.
 */
#include "formats/image/jpeg_tables.h"

#include <cstdio>
#include <jpeglib.h>

#include <gtest/gtest.h>

using namespace glintra;

namespace {

// An ordinary colour JPEG from libjpeg at quality 75, whose tables are the typical tables
// of the standard, the luminance quantisation table scaled to one half.
QByteArray referenceJpeg()
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = 8;
    c.image_height = 8;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Needs in_color_space set first; it also installs the standard Huffman tables, written
    // unchanged while optimize_coding stays off.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 75, TRUE);
    jpeg_start_compress(&c, TRUE);
    unsigned char row[8 * 3] = {};
    JSAMPROW rows[1] = {row};
    while (c.next_scanline < c.image_height)
        jpeg_write_scanlines(&c, rows, 1);
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray out(reinterpret_cast<const char *>(buffer), qsizetype(size));
    // jpeg_destroy_compress leaves the buffer from jpeg_mem_dest to the caller, so it is freed
    // once out holds a copy.
    std::free(buffer);
    return out;
}

// Concatenated segments with the given marker, in file order, up to the scan.
QByteArray segments(const QByteArray &jpeg, uchar marker, int maxCount)
{
    QByteArray out;
    int pos = 2, found = 0;
    while (pos + 4 <= jpeg.size() && found < maxCount) {
        const uchar m = uchar(jpeg[pos + 1]);
        // Big-endian, counting its own two bytes but not the marker's: 0x0043 is 67, so that
        // segment takes 69 bytes.
        const int length = (uchar(jpeg[pos + 2]) << 8) | uchar(jpeg[pos + 3]);
        // Entropy-coded data without length fields follows the scan header, so stepping by length
        // must end here.
        if (m == 0xDA)
            break;
        if (m == marker) {
            out += jpeg.mid(pos, 2 + length);
            ++found;
        }
        pos += 2 + length;
    }
    return out;
}

} // namespace

TEST(JpegTables, TemplateLengthsAndKnownBytes)
{
    const QByteArray &part1 = jpegTemplatePart1();
    ASSERT_EQ(part1.size(), 69);
    EXPECT_EQ(part1.left(8).toHex(), "ffdb004300080606");
    EXPECT_EQ(part1.mid(2 + 3, 8).toHex(), QByteArray("0806060706050807"));
    EXPECT_EQ(part1.right(5).toHex(), QByteArray("3c2e333432"));
    // Four Huffman segments, DC and AC for luminance, then for chrominance: 33 + 183 + 33 + 183
    // bytes.
    EXPECT_EQ(jpegTemplatePart2().size(), 432);
}

TEST(JpegTables, TemplateMatchesTheStandardTablesOfAnIndependentEncoder)
{
    const QByteArray reference = referenceJpeg();
    EXPECT_EQ(segments(reference, 0xDB, 1).toHex(), jpegTemplatePart1().toHex());
    EXPECT_EQ(segments(reference, 0xC4, 4).toHex(), jpegTemplatePart2().toHex());
}
