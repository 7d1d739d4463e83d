/*
 * Builds cache entry headers and index entries in memory from the layout tables, then checks what
 * the parsers and listing rules make of them. Each buffer starts zeroed at the length its layout
 * gives, so a field that a case does not write reads as zero. Cache headers pass through
 * parseCacheEntryHead, and the parsed head then feeds the functions that place, measure and list
 * the image. Index entries pass through parseIndexEntry and then listIndexEntry.
 */
#include "formats/thumbcache/cache_entry.h"
#include "formats/thumbcache/index_entry.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace glintra;

namespace {

// Stores four bytes in little-endian order on a host of either byte order. The caller must keep at
// + 4 within the buffer, which is neither grown nor range-checked here.
void put32(QByteArray &bytes, qint64 at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// An entry header written from the layout row itself: the parse must read back every field.
QByteArray entryHeader(const CacheLayout &layout, quint32 size, quint32 nameLength, quint32 padding, quint32 dataSize)
{
    QByteArray h(int(layout.headerLength), '\0');
    h.replace(0, 4, "CMMM");
    put32(h, kEntrySizeAt, size);
    // Eight different values, 0xA0 to 0xA7, so a hash read from a shifted position shows up in the
    // first and last byte the test compares.
    for (int i = 0; i < 8; ++i)
        h[int(kEntryHashAt) + i] = char(0xA0 + i);
    put32(h, layout.nameLengthAt, nameLength);
    put32(h, layout.paddingLengthAt, padding);
    put32(h, layout.dataSizeAt, dataSize);
    return h;
}

} // namespace

TEST(CacheEntry, EveryLayoutParsesItsFieldsAndPlacesTheImage)
{
    for (const CacheLayout &layout : kCacheLayouts) {
        const quint32 name = 32, padding = 6, data = 1000;
        // The parts must add up exactly: 32 + 6 + 1000 makes the size the header length plus 1038.
        // The image then starts 38 bytes after the header and has 1000 bytes up to the entry's
        // end, which is why the listed length can equal the data size.
        const quint32 size = quint32(layout.headerLength) + name + padding + data;
        const QByteArray h = entryHeader(layout, size, name, padding, data);
        const auto e = parseCacheEntryHead(asBytes(h), layout);
        ASSERT_TRUE(e) << layout.name;
        EXPECT_EQ(e->size, size);
        EXPECT_EQ(e->hash[0], 0xA0);
        EXPECT_EQ(e->hash[7], 0xA7);
        EXPECT_EQ(e->nameLength, name);
        EXPECT_EQ(e->paddingLength, padding);
        EXPECT_EQ(e->dataSize, data);
        // A consistent entry: the walk and the lookup agree where the image is and how long.
        EXPECT_EQ(imageStartInEntry(layout, *e), layout.headerLength + name + padding);
        EXPECT_EQ(listedImageLength(layout, *e), data);
        EXPECT_EQ(lookupImageOffset(layout, *e), layout.headerLength + name + padding);
        EXPECT_TRUE(isListedEntry(layout, *e));
    }
}

TEST(CacheEntry, DamagedHeadersAreRefusedAndEmptyDataReadsAsNone)
{
    for (const CacheLayout &layout : kCacheLayouts) {
        QByteArray h = entryHeader(layout, 200, 0, 0, 0xFFFFFFFFu);
        // One byte less than the layout's header length is already too little.
        EXPECT_FALSE(parseCacheEntryHead(asBytes(h.left(int(layout.headerLength) - 1)), layout)) << layout.name;
        h.replace(0, 4, "cmmm");
        const auto e = parseCacheEntryHead(asBytes(h), layout);
        ASSERT_TRUE(e) << layout.name;
        // The all-ones data size written above stays in the parsed head, but the lookup takes it
        // as no data.
        EXPECT_EQ(lookupDataSize(*e), 0u);
        // The name length is 0 here, so a layout that skips nameless entries must not list this
        // one. The others list it only when the image length exceeds their own minimum.
        EXPECT_EQ(isListedEntry(layout, *e), !layout.skipsNameless && listedImageLength(layout, *e) > layout.minListedImage);
        h.replace(0, 4, "CMMX");
        EXPECT_FALSE(parseCacheEntryHead(asBytes(h), layout)) << layout.name;
    }
}

TEST(IndexEntry, ListingRulesOfEveryGeneration)
{
    // The four switches choose which fields are written; the rest stay zero.
    struct Case {
        IndexGeneration generation;
        bool hash, sizes, flags, time;
        IndexListing expected;
    } cases[] = {
        {IndexGeneration::Vista, true, true, false, true, IndexListing::Sizes},
        {IndexGeneration::Vista, true, true, true, true, IndexListing::NoImage},
        {IndexGeneration::Vista, false, false, false, true, IndexListing::Sizes},
        {IndexGeneration::Vista, false, false, false, false, IndexListing::NotListed},
        {IndexGeneration::Win7, true, true, true, false, IndexListing::Sizes},
        {IndexGeneration::Win7, false, true, false, false, IndexListing::NotListed},
        {IndexGeneration::Win7, true, true, false, false, IndexListing::Sizes}, // listed, sizes hidden
        {IndexGeneration::Win8, true, false, false, false, IndexListing::NoImage},
        {IndexGeneration::Win8, false, false, false, false, IndexListing::NotListed},
        {IndexGeneration::Win8, true, true, false, false, IndexListing::Sizes},
        // From Windows 8.1 on a zero hash alone marks an unused entry; flags say nothing.
        {IndexGeneration::Win81, true, true, true, false, IndexListing::Sizes},
        {IndexGeneration::Win10, true, true, false, false, IndexListing::Sizes},
        {IndexGeneration::Win10, true, false, true, false, IndexListing::NoImage},
        {IndexGeneration::Win10, false, true, true, false, IndexListing::NotListed},
    };
    for (const Case &c : cases) {
        const IndexLayout &layout = indexLayout(c.generation);
        QByteArray bytes(int(layout.entryLength), '\0');
        // Two zero bytes: Windows 8 would skip such an entry with sizes, the later ones do not.
        if (c.hash)
            bytes.replace(0, 8, QByteArray::fromHex(c.generation >= IndexGeneration::Win81 ? "0100000405060708" : "0102030405060708"));
        if (c.sizes)
            put32(bytes, layout.offsetAt[Slot256], 4096);
        // A negative position means there is no place to write, so the switch changes nothing in
        // the bytes for such a layout.
        if (c.flags && layout.flagsAt >= 0)
            put32(bytes, layout.flagsAt, 1);
        if (c.time && layout.timeAt >= 0)
            put32(bytes, layout.timeAt, 12345);
        const IndexEntry entry = parseIndexEntry(asBytes(bytes), layout);
        EXPECT_EQ(entry.offsets[Slot256], c.sizes ? 4096u : 0u);
        QString sizes;
        EXPECT_EQ(listIndexEntry(entry, layout, sizes), c.expected) << layout.name << " " << (&c - cases);
        // The text is compared only when an offset was written: the third Vista row expects Sizes
        // without one. Under FlagsGateSizes a clear flags field leaves the text empty although the
        // entry is listed; otherwise it is " 256x256" with its leading space.
        if (c.expected == IndexListing::Sizes && c.sizes) {
            EXPECT_EQ(sizes, c.flags || layout.listRule != IndexListRule::FlagsGateSizes ? " 256x256" : "");
        }
    }
}
