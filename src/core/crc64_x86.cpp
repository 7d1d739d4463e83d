// The CRC-64 folded with carry-less multiplication: built only for x86-64, and not in a
// portable build.

#include "core/crc64.h"
#include "core/crc64_fold.h"

#include <immintrin.h>

namespace glintra::crc64_detail {

namespace {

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
    const quint64 low = reflect64(kCrc64Polynomial); // P without its x^64 term, bit i for x^i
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
    const u128 p = (u128(1) << 64) | reflect64(kCrc64Polynomial); // P, bit i for x^i
    // x^128 less P·x^64 leaves the low part of P, times x^64; the rest of the quotient follows.
    u128 rest = u128(reflect64(kCrc64Polynomial)) << 64;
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
    const __m128i qp = _mm_clmulepi64_si128(word(q), word(kCrc64Polynomial), 0x00);
    return sLow ^ ((high(qp) << 1) | (low(qp) >> 63));
}

__attribute__((target("pclmul,sse2"))) inline quint64 finish(__m128i x, const std::byte *tail, size_t tailSize)
{
    return crc64_detail::tables(tail, tailSize, crcOfBlock(x));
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

} // namespace

bool haveFold16()
{
    return haveClmul();
}

quint64 fold16(const std::byte *data, size_t size, quint64 crc)
{
    return crc64Folded(data, size, crc);
}

} // namespace glintra::crc64_detail
