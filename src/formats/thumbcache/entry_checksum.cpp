#include "formats/thumbcache/entry_checksum.h"

#include "core/byte_source.h"
#include "formats/thumbcache/cache_entry.h"

#include <QtEndian>

#include <algorithm>
#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define GLINTRA_CLMUL_CRC 1
#endif

namespace glintra {

namespace {

constexpr quint64 kPolynomial = 0x92C64265D32139A4ULL;

using CrcTables = std::array<std::array<quint64, 256>, 8>;

// tables[0] is the byte-at-a-time table; tables[k] takes a byte k places further on, so eight
// bytes cost eight look-ups and no dependency between them (the images are most of the work
// of verifying a cache).
constexpr CrcTables makeTables()
{
    CrcTables tables{};
    for (quint64 i = 0; i < 256; ++i) {
        quint64 c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
        tables[0][size_t(i)] = c;
    }
    for (size_t k = 1; k < tables.size(); ++k)
        for (size_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
    return tables;
}

constexpr CrcTables kTables = makeTables();

// Pieces of the sampled part end on a sample's start, so no sample is ever split; a piece is
// about 1 MiB.
constexpr qint64 kSampledPiece = kDataChecksumStride * 2621;
// What verifying an entry reads first: its header, and the whole of a small entry. A larger
// image is read once more, whole up to a piece's size.
constexpr qint64 kFirstRead = 4096;
// The wide fold takes its first 256 bytes in one step.
constexpr size_t kWideMinimum = 256;

// Four bytes at once: the data checksum's samples are four bytes each, and four look-ups one
// after another cost what four side by side do several times over.
inline quint64 crc64Step4(const std::byte *data, quint64 crc)
{
    const auto &t = kTables;
    crc ^= qFromLittleEndian<quint32>(data);
    return t[3][crc & 0xFF] ^ t[2][(crc >> 8) & 0xFF] ^ t[1][(crc >> 16) & 0xFF] ^ t[0][(crc >> 24) & 0xFF] ^ (crc >> 32);
}

quint64 crc64Tables(const std::byte *data, size_t size, quint64 crc)
{
    const auto &t = kTables;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        crc ^= qFromLittleEndian<quint64>(data + i);
        crc = t[7][crc & 0xFF] ^ t[6][(crc >> 8) & 0xFF] ^ t[5][(crc >> 16) & 0xFF] ^ t[4][(crc >> 24) & 0xFF]
            ^ t[3][(crc >> 32) & 0xFF] ^ t[2][(crc >> 40) & 0xFF] ^ t[1][(crc >> 48) & 0xFF] ^ t[0][crc >> 56];
    }
    if (i + 4 <= size) {
        crc = crc64Step4(data + i, crc);
        i += 4;
    }
    for (; i < size; ++i)
        crc = t[0][size_t((crc ^ std::to_integer<quint64>(data[i])) & 0xFF)] ^ (crc >> 8);
    return crc;
}

#ifdef GLINTRA_CLMUL_CRC
// Carry-less multiplication folds 16 bytes at a time instead of looking up eight tables per
// eight bytes: the table CRC ran at about 1 GB/s and set the pace of verifying a whole cache.
//
// In this reflected CRC, bit i of a little-endian 64-bit word is the coefficient of x^(63-i),
// and a product of two such words comes out multiplied by x once more. Folding a 16-byte block
// L·x^64 + H over the next n bits takes L·(x^(n+63) mod P) + H·(x^(n-1) mod P); whatever is
// left at the end is 16 bytes whose table CRC from zero is the CRC of all before it.

constexpr quint64 reflect64(quint64 v)
{
    quint64 r = 0;
    for (int i = 0; i < 64; ++i)
        r |= ((v >> i) & 1) << (63 - i);
    return r;
}

// x^n mod P, reflected.
constexpr quint64 powerModP(int n)
{
    const quint64 low = reflect64(kPolynomial); // P without its x^64 term, bit i for x^i
    quint64 r = 1;
    for (int i = 0; i < n; ++i)
        r = (r >> 63) ? (r << 1) ^ low : r << 1;
    return reflect64(r);
}

constexpr quint64 kFold128Low = powerModP(128 + 63), kFold128High = powerModP(128 - 1);
constexpr quint64 kFold512Low = powerModP(512 + 63), kFold512High = powerModP(512 - 1);

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// x^128 divided by P, without its x^64 term, reflected: what Barrett's reduction multiplies by.
constexpr quint64 barrettQuotient()
{
    using u128 = unsigned __int128;
    const u128 p = (u128(1) << 64) | reflect64(kPolynomial); // P, bit i for x^i
    // x^128 less P·x^64 leaves the low part of P, times x^64; the rest of the quotient follows.
    u128 rest = u128(reflect64(kPolynomial)) << 64;
    quint64 quotient = 0;
    for (int bit = 127; bit >= 64; --bit) {
        if ((rest >> bit) & 1) {
            quotient |= quint64(1) << (bit - 64);
            rest ^= p << (bit - 64);
        }
    }
    return reflect64(quotient);
}

constexpr quint64 kFinish127 = powerModP(127), kBarrett = barrettQuotient();

// The 16 bytes folding leaves, as a CRC (their CRC from zero is the CRC of all before them),
// by three multiplications instead of sixteen table look-ups: the look-ups' tables were no
// longer in the processor's nearest cache while a cache's images went through it.
//
// The first 8 bytes times x^128 come to them times (x^127 mod P)·x, which with the last 8 bytes
// times x^64 is S = S_hi·x^64 + S_lo. Then S mod P = S_lo + (q·P mod x^64), with the quotient
// q = S_hi + the upper half of S_hi·(x^128 / P without its x^64 term) (Barrett); each product
// comes out multiplied by x once more, which the shifts by one take back.
__attribute__((target("pclmul,sse2"))) inline quint64 crcOfBlock(__m128i x)
{
    const auto word = [](quint64 v) { return _mm_cvtsi64_si128(qint64(v)); };
    const auto low = [](__m128i v) { return quint64(_mm_cvtsi128_si64(v)); };
    const auto high = [](__m128i v) { return quint64(_mm_cvtsi128_si64(_mm_srli_si128(v, 8))); };
    const __m128i s = _mm_xor_si128(_mm_clmulepi64_si128(x, word(kFinish127), 0x00), _mm_srli_si128(x, 8));
    const quint64 sHigh = low(s), sLow = high(s);
    const quint64 q = sHigh ^ (low(_mm_clmulepi64_si128(word(sHigh), word(kBarrett), 0x00)) << 1);
    const __m128i qp = _mm_clmulepi64_si128(word(q), word(kPolynomial), 0x00);
    return sLow ^ ((high(qp) << 1) | (low(qp) >> 63));
}

__attribute__((target("pclmul,sse2"))) inline quint64 finish(__m128i x, const std::byte *tail, size_t tailSize)
{
    return crc64Tables(tail, tailSize, crcOfBlock(x));
}

__attribute__((target("pclmul,sse2"))) quint64 crc64Folded(const std::byte *data, size_t size, quint64 crc)
{
    const auto load = [](const std::byte *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); };
    const __m128i k128 = _mm_set_epi64x(qint64(kFold128High), qint64(kFold128Low));
    __m128i x = _mm_xor_si128(load(data), _mm_cvtsi64_si128(qint64(crc)));
    size_t at = 16;
    if (size >= 128) {
        // Four blocks in flight: four independent multiplications per 64 bytes.
        const __m128i k512 = _mm_set_epi64x(qint64(kFold512High), qint64(kFold512Low));
        __m128i x1 = load(data + 16), x2 = load(data + 32), x3 = load(data + 48);
        for (at = 64; at + 64 <= size; at += 64) {
            x = fold(x, k512, load(data + at));
            x1 = fold(x1, k512, load(data + at + 16));
            x2 = fold(x2, k512, load(data + at + 32));
            x3 = fold(x3, k512, load(data + at + 48));
        }
        x = fold(fold(fold(x, k128, x1), k128, x2), k128, x3);
    }
    for (; at + 16 <= size; at += 16)
        x = fold(x, k128, load(data + at));
    return finish(x, data + at, size - at);
}

bool haveClmul()
{
    static const bool have = __builtin_cpu_supports("pclmul");
    return have;
}

// The same with 64-byte registers: four of them hold sixteen blocks in flight, 256 bytes a
// step. The head of every image (1024 bytes) is most of the work of verifying a cache.
constexpr quint64 kFold2048Low = powerModP(2048 + 63), kFold2048High = powerModP(2048 - 1);
constexpr quint64 kFold1536Low = powerModP(1536 + 63), kFold1536High = powerModP(1536 - 1);
constexpr quint64 kFold1024Low = powerModP(1024 + 63), kFold1024High = powerModP(1024 - 1);
constexpr quint64 kFold384Low = powerModP(384 + 63), kFold384High = powerModP(384 - 1);
constexpr quint64 kFold256Low = powerModP(256 + 63), kFold256High = powerModP(256 - 1);

#define GLINTRA_WIDE_TARGET __attribute__((target("vpclmulqdq,avx512f,avx2,pclmul,sse2")))

GLINTRA_WIDE_TARGET inline __m512i foldWide(__m512i x, __m512i k, __m512i next)
{
    // 0x96: the XOR of all three.
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11), next, 0x96);
}

GLINTRA_WIDE_TARGET inline __m512i loadWide(const std::byte *p)
{
    return _mm512_loadu_si512(p);
}

// The pair of constants in each of the four blocks of a register.
GLINTRA_WIDE_TARGET inline __m512i fourTimes(quint64 low, quint64 high)
{
    return _mm512_set_epi64(qint64(high), qint64(low), qint64(high), qint64(low), qint64(high), qint64(low), qint64(high), qint64(low));
}

GLINTRA_WIDE_TARGET quint64 crc64FoldedWide(const std::byte *data, size_t size, quint64 crc)
{
    __m512i z0 = _mm512_xor_si512(loadWide(data), _mm512_maskz_set1_epi64(1, qint64(crc)));
    __m512i z1 = loadWide(data + 64), z2 = loadWide(data + 128), z3 = loadWide(data + 192);
    size_t at = 256;
    const __m512i k2048 = fourTimes(kFold2048Low, kFold2048High);
    for (; at + 256 <= size; at += 256) {
        z0 = foldWide(z0, k2048, loadWide(data + at));
        z1 = foldWide(z1, k2048, loadWide(data + at + 64));
        z2 = foldWide(z2, k2048, loadWide(data + at + 128));
        z3 = foldWide(z3, k2048, loadWide(data + at + 192));
    }
    // Four registers into one, the first three each moved on by its own distance side by side;
    // then its four blocks the same way (the last stays where it is). Two multiplications one
    // after another instead of six: each entry of a verified cache waits on them.
    const __m512i z = foldWide(z2, fourTimes(kFold512Low, kFold512High),
                               foldWide(z1, fourTimes(kFold1024Low, kFold1024High), foldWide(z0, fourTimes(kFold1536Low, kFold1536High), z3)));
    const __m512i lanes = _mm512_set_epi64(0, 0, qint64(kFold128High), qint64(kFold128Low), qint64(kFold256High), qint64(kFold256Low),
                                           qint64(kFold384High), qint64(kFold384Low));
    const __m512i moved = _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(z, lanes, 0x00), _mm512_clmulepi64_epi128(z, lanes, 0x11),
                                                     _mm512_maskz_mov_epi64(0xC0, z), 0x96);
    const __m256i half = _mm256_xor_si256(_mm512_maskz_extracti64x4_epi64(0xF, moved, 0), _mm512_maskz_extracti64x4_epi64(0xF, moved, 1));
    const __m128i k128 = _mm_set_epi64x(qint64(kFold128High), qint64(kFold128Low));
    __m128i x = _mm_xor_si128(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1));
    for (; at + 16 <= size; at += 16)
        x = fold(x, k128, _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at)));
    const quint64 folded = crcOfBlock(x);
    // The upper halves of the wide registers are cleared by hand, as the compiler leaves them
    // set here: some processors then make every SSE instruction after it (the next header's
    // CRC, the walk's copies) wait on a change of state, which made each entry's checksums
    // some five times as slow to verify.
    _mm256_zeroupper();
    return crc64Tables(data + at, size - at, folded);
}

bool haveWideClmul()
{
    static const bool have = __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2")
                             && haveClmul();
    return have;
}
#endif

} // namespace

quint64 crc64(Bytes bytes, quint64 crc)
{
    // Below 32 bytes the tables are as quick as setting up a fold. The processor is asked once:
    // verifying a cache takes three CRCs an entry.
#ifdef GLINTRA_CLMUL_CRC
    static const bool wide = haveWideClmul(), narrow = haveClmul();
    if (wide && bytes.size() >= kWideMinimum)
        return crc64FoldedWide(bytes.data(), bytes.size(), crc);
    if (narrow && bytes.size() >= 32)
        return crc64Folded(bytes.data(), bytes.size(), crc);
#endif
    return crc64Tables(bytes.data(), bytes.size(), crc);
}

bool crc64MethodAvailable(Crc64Method method)
{
    switch (method) {
    case Crc64Method::Tables: return true;
#ifdef GLINTRA_CLMUL_CRC
    case Crc64Method::Fold16: return haveClmul();
    case Crc64Method::Fold64: return haveWideClmul();
#else
    case Crc64Method::Fold16:
    case Crc64Method::Fold64: return false;
#endif
    }
    return false;
}

quint64 crc64Using(Crc64Method method, Bytes bytes, quint64 crc)
{
#ifdef GLINTRA_CLMUL_CRC
    // Each fold needs its first blocks whole.
    if (method == Crc64Method::Fold64 && bytes.size() >= kWideMinimum && haveWideClmul())
        return crc64FoldedWide(bytes.data(), bytes.size(), crc);
    if (method == Crc64Method::Fold16 && bytes.size() >= 16 && haveClmul())
        return crc64Folded(bytes.data(), bytes.size(), crc);
#endif
    return crc64Tables(bytes.data(), bytes.size(), crc);
}

quint64 cacheHeaderChecksum(Bytes header, const CacheLayout &layout)
{
    return crc64(header.first(std::min(header.size(), size_t(layout.headerChecksumAt))), ~quint64(0));
}

namespace {

// The data checksum over pieces read(offset, length) gives, for any reader: the one over bytes
// already held is called for every entry of a verified cache, and an indirect call for each of
// its few pieces would cost as much as their CRC.
template <typename Read>
quint64 dataChecksum(qint64 length, const Read &read)
{
    const qint64 headLength = std::min(length, kDataChecksumHead);
    const Bytes head = read(0, headLength);
    const quint64 headCrc = crc64(head, 0);
    if (length <= kDataChecksumHead || qint64(head.size()) < headLength)
        return headCrc;
    quint64 samples = 0;
    for (qint64 pieceAt = kDataChecksumHead; pieceAt + 4 <= length; pieceAt += kSampledPiece) {
        const Bytes piece = read(pieceAt, std::min(kSampledPiece, length - pieceAt));
        for (size_t at = 0; at + 4 <= piece.size(); at += size_t(kDataChecksumStride))
            samples = crc64Step4(piece.data() + at, samples);
        if (qint64(piece.size()) < std::min(kSampledPiece, length - pieceAt))
            break;
    }
    return headCrc ^ samples;
}

} // namespace

quint64 cacheDataChecksum(qint64 length, const std::function<Bytes(qint64, qint64)> &read)
{
    return dataChecksum(length, read);
}

quint64 cacheDataChecksum(Bytes data)
{
    return dataChecksum(qint64(data.size()), [data](qint64 offset, qint64 length) {
        return data.subspan(size_t(offset), size_t(length));
    });
}

namespace {

// Where an entry's image lies (from the entry's start) and how much of it there is.
struct ImageSpan {
    qint64 dataAt = 0;
    qint64 length = 0;
};

// What both verifications share: the stored values and the header checksum from the entry's
// first bytes into sums, and where its image lies. available is how many of the entry's bytes
// exist, up to the end of the file. False when no entry header is there. It writes into the
// caller's result field by field: a result made apart and copied out just after it was made
// was read back before it had reached memory, which stalled every entry of a verified listing.
Q_ALWAYS_INLINE bool planEntry(Bytes first, qint64 available, const CacheLayout &layout, EntryChecksums &sums, ImageSpan &image)
{
    CacheEntryHead head;
    if (!readCacheEntryHead(first, layout, head))
        return false;
    sums.header.stored = decodeLE64(first.subspan(size_t(layout.headerChecksumAt)), 8);
    sums.header.computed = cacheHeaderChecksum(first, layout);
    sums.data.stored = decodeLE64(first.subspan(size_t(layout.dataChecksumAt)), 8);
    image.dataAt = lookupImageOffset(layout, head);
    const qint64 entryEnd = std::min<qint64>(head.size, available);
    const qint64 stated = lookupDataSize(head);
    image.length = std::clamp<qint64>(entryEnd - image.dataAt, 0, stated);
    sums.dataCut = image.length < stated || image.dataAt < 0;
    return true;
}

} // namespace

std::optional<EntryChecksums> verifyEntryChecksums(const ByteSource &file, qint64 entryOffset, const CacheLayout &layout)
{
    std::optional<EntryChecksums> sums;
    if (entryOffset < 0)
        return sums;
    // Small entries are read whole at once: one read of an unmapped file, not one per piece.
    const Bytes first = file.view(entryOffset, std::max(layout.headerLength, kFirstRead));
    ImageSpan image;
    if (!planEntry(first, file.size() - entryOffset, layout, sums.emplace(), image)) {
        sums.reset();
        return sums;
    }
    const qint64 inFirst = image.dataAt, length = image.length;
    if (inFirst < 0)
        return sums;
    const qint64 dataAt = entryOffset + inFirst;
    if (inFirst + length <= qint64(first.size()))
        sums->data.computed = cacheDataChecksum(first.subspan(size_t(inFirst), size_t(length)));
    else if (length <= kSampledPiece)
        sums->data.computed = cacheDataChecksum(file.view(dataAt, length));
    else
        sums->data.computed = cacheDataChecksum(length, [&](qint64 offset, qint64 n) { return file.view(dataAt + offset, n); });
    return sums;
}

std::optional<EntryChecksums> verifyHeldEntry(Bytes entry, const CacheLayout &layout)
{
    std::optional<EntryChecksums> sums;
    ImageSpan image;
    if (!planEntry(entry, qint64(entry.size()), layout, sums.emplace(), image)) {
        sums.reset();
        return sums;
    }
    if (image.dataAt >= 0)
        sums->data.computed = cacheDataChecksum(image.dataAt <= qint64(entry.size()) ? entry.subspan(size_t(image.dataAt), size_t(image.length)) : Bytes{});
    return sums;
}

QString checksumHex(quint64 value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char hex[16];
    for (int i = 0; i < 8; ++i) {
        const auto b = quint8(value >> (8 * i));
        hex[2 * i] = kDigits[b >> 4];
        hex[2 * i + 1] = kDigits[b & 0xF];
    }
    return QString::fromLatin1(hex, 16);
}

} // namespace glintra
