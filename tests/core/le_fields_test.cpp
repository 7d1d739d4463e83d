/*
 * Checks that numbers are read little-endian from a span of bytes, with an empty result for a read
 * that does not fit, and that values are shown in decimal and hex.
 */
#include "core/le_fields.h"

#include <gtest/gtest.h>

using namespace glintra;

TEST(LeFields, DecodesLittleEndianAndRefusesShortReads)
{
    const QByteArray bytes = QByteArray::fromHex("0102030405060708");
    EXPECT_EQ(readLE(asBytes(bytes), 0, 4), 0x04030201u);
    EXPECT_EQ(readLE(asBytes(bytes), 6, 2), 0x0807u);
    EXPECT_EQ(readLE64(asBytes(bytes), 0), 0x0807060504030201ull);
    EXPECT_FALSE(readLE(asBytes(bytes), 6, 4));
    EXPECT_FALSE(readLE(asBytes(bytes), -1, 1));
    // Five bytes are there: it is the width that is refused.
    EXPECT_FALSE(readLE(asBytes(bytes), 0, 5));
}

TEST(LeFields, ValueTexts)
{
    EXPECT_EQ(valueText32(12), "12 (0x0000000C)");
    // Only all ones reads as -1.
    EXPECT_EQ(valueText32(0xFFFFFFFF), "-1 (0xFFFFFFFF)");
    EXPECT_EQ(valueText32(0xFFFFFFFE), "4294967294 (0xFFFFFFFE)");
    EXPECT_EQ(valueText16(0xFFFE), "65534 (0xFFFE)");
    EXPECT_EQ(hexBytesText(asBytes(QByteArray::fromHex("d0cf11e0"))), "0xD0CF11E0");
}
