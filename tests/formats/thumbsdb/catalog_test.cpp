/*
 * Checks the mapping between a catalog index and its stream name in both directions, and the
 * parsing of the catalog header, whose length and picture size depend on the key.
 */
#include "formats/thumbsdb/catalog.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace glintra;
using namespace glintra::testing;
namespace fx = glintra::fixtures;

TEST(Catalog, StreamNamesReverseTheIndexDigits)
{
    // The decimal digits are written backwards, so 12 becomes "21". Key 0x80001 also puts a zero
    // in front: 123 gives "0321" there and "321" under 0x100007.
    struct Case {
        quint32 index, key;
        const char *name;
    } cases[] = {{1, 0x100007, "1"}, {10, 0x100007, "01"}, {12, 0x100005, "21"}, {100, 0x80002, "001"},
                 {123, 0x100007, "321"}, {123, 0x80001, "0321"}, {4294967295u, 0x100007, "5927694924"}};
    for (const Case &c : cases)
        EXPECT_EQ(MakeStreamName(c.index, c.key), c.name) << c.index;
}

TEST(Catalog, HeaderByKeyRegion)
{
    // The key's high half comes first, each half little-endian: 10 00 07 00 is 0x100007. From
    // 0x100000 on, the width is read and entries start at 16. Below that they start at 8 and the
    // width follows from the key, so the second row gives 124 despite the 0x60 behind it.
    struct Case {
        const char *hex;
        quint32 key;
        quint32 width;
        qint64 firstEntry;
    } cases[] = {
        {"10000700" "05000000" "60000000" "60000000", 0x100007, 96, 16},
        {"08000100" "05000000" "60000000" "60000000", 0x80001, 124, 8},
        {"08000200" "05000000", 0x80002, 120, 8},
        {"0f00ffff" "05000000", 0xFFFFF, 120, 8},
        {"10000000" "05000000" "78000000" "78000000", 0x100000, 120, 16},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = QByteArray::fromHex(c.hex);
        const auto h = parseCatalogHeader(asBytes(bytes));
        ASSERT_TRUE(h) << c.hex;
        EXPECT_EQ(h->key, c.key);
        EXPECT_EQ(h->entryCount, 5);
        EXPECT_EQ(h->width, c.width);
        EXPECT_EQ(h->height, c.width);
        EXPECT_EQ(h->firstEntry, c.firstEntry);
    }
    // Eight bytes would do for a lower key, but this one needs all 16.
    EXPECT_FALSE(parseCatalogHeader(asBytes(QByteArray::fromHex("1000070005000000"))));
    EXPECT_FALSE(parseCatalogHeader(asBytes(QByteArray::fromHex("100007000500"))));
}

TEST(Catalog, StreamNamesMapBackToTheirIndex)
{
    // "10" is refused because it reverses to 01, and index 1 is named "1". "321" lacks the leading
    // zero that 0x80001 requires, and the eleven nines exceed 32 bits.
    struct Case {
        const char *name;
        quint32 key;
        std::optional<quint32> index;
    } cases[] = {{"1", 0x100007, 1u}, {"01", 0x100007, 10u}, {"321", 0x100007, 123u}, {"0321", 0x80001, 123u},
                 {"10", 0x100007, std::nullopt}, {"321", 0x80001, std::nullopt}, {"Catalog", 0x100007, std::nullopt},
                 {"", 0x100007, std::nullopt}, {"99999999999", 0x100007, std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(indexOfStreamName(QString::fromLatin1(c.name), c.key), c.index) << c.name;
}
