#include "core/pooled_memory.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace glintra;

// Pieces of every size are distinct and keep what is written in them while others come and
// go; once all are given back, the slabs go back to the system but for one a size.
TEST(PooledMemory, PiecesKeepTheirBytesAndEmptySlabsGoBack)
{
    const pooled::Usage before = pooled::usage();
    struct Piece {
        unsigned char *at;
        size_t bytes;
    };
    std::vector<Piece> pieces;
    // Enough 112-byte pieces to fill several slabs, and pieces of every size up to past the pool.
    for (int i = 0; i < 60000; ++i) {
        const size_t bytes = i % 3 == 0 ? 112 : size_t(i % (pooled::kMaxSmall + 40));
        auto *at = static_cast<unsigned char *>(pooled::allocate(bytes));
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(at) % 8, 0u) << bytes;
        std::memset(at, i & 0xFF, bytes);
        pieces.push_back({at, bytes});
    }
    // Every other piece given back and taken again: the new pieces do not overlap the kept ones.
    for (size_t i = 0; i < pieces.size(); i += 2)
        pooled::release(pieces[i].at, pieces[i].bytes);
    for (size_t i = 0; i < pieces.size(); i += 2) {
        pieces[i].at = static_cast<unsigned char *>(pooled::allocate(pieces[i].bytes));
        std::memset(pieces[i].at, int(i & 0xFF), pieces[i].bytes);
    }
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t k = 0; k < pieces[i].bytes; ++k)
            ASSERT_EQ(pieces[i].at[k], i & 0xFF) << "piece " << i << " byte " << k;
    EXPECT_GT(pooled::usage().slabs, before.slabs + 3);
    for (const Piece &p : pieces)
        pooled::release(p.at, p.bytes);
    EXPECT_EQ(pooled::usage().pieces, before.pieces);
    EXPECT_LE(pooled::usage().slabs, before.slabs + pooled::kMaxSmall / 8);
}

TEST(PooledMemory, LargeArraysHoldTheirElements)
{
    std::vector<quint64, pooled::ArrayAllocator<quint64>> values;
    for (quint64 i = 0; i < 3'000'000; ++i)
        values.push_back(i * 2654435761u);
    for (quint64 i = 0; i < values.size(); i += 4099)
        ASSERT_EQ(values[i], i * 2654435761u);
    values.clear();
    values.shrink_to_fit();
}

#if defined(__SANITIZE_ADDRESS__)
// The pool runs under AddressSanitizer as elsewhere, and a piece read after it was given back,
// or a byte past the size asked for, is reported.
TEST(PooledMemoryDeathTest, MisuseIsCaughtUnderAddressSanitizer)
{
    const auto readAfterRelease = [] {
        auto *piece = static_cast<volatile char *>(pooled::allocate(40));
        pooled::release(const_cast<char *>(piece), 40);
        return piece[8];
    };
    const auto readPastTheEnd = [] {
        auto *piece = static_cast<volatile char *>(pooled::allocate(20));
        return piece[20];
    };
    EXPECT_DEATH(readAfterRelease(), "use-after-poison");
    EXPECT_DEATH(readPastTheEnd(), "use-after-poison");
}
#endif
