/*
 * Finds the JFIF identifier in a block of memory, 64 positions a step on x86 and through memchr
 * elsewhere. The routine picked for the processor narrows the block to candidates, compares those
 * whole and leaves the tail to the scalar search, so every routine returns the same lowest offset.
 * JfifBlockSearch owns the buffer: its take searches a block first, then has keepTail move the
 * untested end in front of the next block.
 */
#include "carve/jfif_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define GLINTRA_X86_SEARCH 1
#endif

namespace glintra {

namespace {

constexpr qint64 kLine = 64;

// Reads five bytes, the zero included; this is why data must reach four bytes past limit.
bool identifierAt(const char *at)
{
    return std::memcmp(at, kJfifIdentifier, sizeof kJfifIdentifier) == 0;
}

qint64 scalarSearch(const char *data, qint64 from, qint64 limit)
{
    for (qint64 i = from; i < limit; ++i) {
        const void *j = std::memchr(data + i, 'J', size_t(limit - i));
        if (!j)
            return limit;
        i = static_cast<const char *>(j) - data;
        if (identifierAt(data + i))
            return i;
    }
    return limit;
}

#ifdef GLINTRA_X86_SEARCH
// A candidate is a 'J' with an 'I' two bytes on: in random data one position in 65536, in text
// and in the zeros of a swap file fewer. Candidates are then compared whole. Each vector
// loop leaves fewer than 64 positions to the scalar search.

qint64 firstCandidate(const char *data, qint64 at, quint64 mask, qint64 limit)
{
    // Clearing the lowest set bit each round tries candidates in ascending order: mask 1010
    // (binary) gives at + 1, then at + 3.
    for (; mask != 0; mask &= mask - 1) {
        const qint64 i = at + __builtin_ctzll(mask);
        if (i < limit && identifierAt(data + i))
            return i;
    }
    return -1;
}

__attribute__((target("avx2"))) inline quint64 candidates32(const char *p)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 2));
    const __m256i hits = _mm256_and_si256(_mm256_cmpeq_epi8(a, _mm256_set1_epi8('J')), _mm256_cmpeq_epi8(c, _mm256_set1_epi8('I')));
    // Without quint32 a hit in bit 31 would make the int negative and spread ones over the upper
    // half of the mask.
    return quint32(_mm256_movemask_epi8(hits));
}

__attribute__((target("avx2"))) qint64 searchAvx2(const char *data, qint64 from, qint64 limit)
{
    qint64 at = from;
    // The furthest load of a step ends at byte at + 65, so at limit + 1 at most, inside the
    // promised bytes.
    for (; at + 64 <= limit; at += 64) {
        const quint64 mask = candidates32(data + at) | candidates32(data + at + 32) << 32;
        if (mask != 0)
            if (const qint64 found = firstCandidate(data, at, mask, limit); found >= 0)
                return found;
    }
    return scalarSearch(data, at, limit);
}

inline quint64 candidates16(const char *p)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2));
    return quint32(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8('J')), _mm_cmpeq_epi8(c, _mm_set1_epi8('I')))));
}

qint64 searchSse2(const char *data, qint64 from, qint64 limit)
{
    qint64 at = from;
    for (; at + 64 <= limit; at += 64) {
        const quint64 mask = candidates16(data + at) | candidates16(data + at + 16) << 16 | candidates16(data + at + 32) << 32
            | candidates16(data + at + 48) << 48;
        if (mask != 0)
            if (const qint64 found = firstCandidate(data, at, mask, limit); found >= 0)
                return found;
    }
    return scalarSearch(data, at, limit);
}

using Search = qint64 (*)(const char *, qint64, qint64);

Search chosenSearch()
{
    static const Search search = __builtin_cpu_supports("avx2") ? searchAvx2 : searchSse2;
    return search;
}
#endif

} // namespace

qint64 findJfifIdentifier(const char *data, qint64 from, qint64 limit)
{
    if (from >= limit)
        return limit;
#ifdef GLINTRA_X86_SEARCH
    return chosenSearch()(data, from, limit);
#else
    return scalarSearch(data, from, limit);
#endif
}

std::vector<JfifSearchVariant> jfifSearchVariants()
{
    std::vector<JfifSearchVariant> variants{{"scalar", scalarSearch}};
#ifdef GLINTRA_X86_SEARCH
    variants.push_back({"sse2", searchSse2});
    if (__builtin_cpu_supports("avx2"))
        variants.push_back({"avx2", searchAvx2});
#endif
    return variants;
}

JfifBlockSearch::JfifBlockSearch(qint64 blockSize)
    : blockSize_(std::max<qint64>(blockSize, 1)), buffer_(size_t(blockSize_ + 2 * kLine))
{
    // Room for the bytes kept before the line the block starts on.
    const auto at = reinterpret_cast<std::uintptr_t>(buffer_.data()) + (kJfifWindow - 1) + (kLine - 1);
    // Rounding down leaves room_ 9 to 72 bytes into the buffer, so the nine kept bytes fit before
    // it and the block fits within the 128 spare bytes.
    room_ = reinterpret_cast<char *>(at - at % kLine);
}

void JfifBlockSearch::keepTail(qint64 total)
{
    const qint64 keep = std::min(total, kJfifWindow - 1);
    // Source and target may overlap, hence memmove: with 9 bytes kept and 4 read, nine bytes move
    // from room_ - 5 to room_ - 9. The source depends on the old kept_, so that changes last.
    std::memmove(room_ - keep, room_ - kept_ + total - keep, size_t(keep));
    kept_ = keep;
}

} // namespace glintra
