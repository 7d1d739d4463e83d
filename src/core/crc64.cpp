#include "core/crc64.h"

#include "core/crc64_fold.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>

namespace glintra {

namespace {

using CrcTables = std::array<std::array<quint64, 256>, 8>;

// tables[0] is the byte-at-a-time table; tables[k] takes a byte k places further on, so eight
// bytes cost eight look-ups and no dependency between them.
constexpr CrcTables makeTables()
{
    CrcTables tables{};
    for (quint64 i = 0; i < 256; ++i) {
        quint64 c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ kCrc64Polynomial : c >> 1;
        tables[0][size_t(i)] = c;
    }
    for (size_t k = 1; k < tables.size(); ++k)
        for (size_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
    return tables;
}

constexpr CrcTables kTables = makeTables();

// Four bytes at once: a cache's data checksum samples four bytes at a time, and four look-ups
// one after another cost what four side by side do several times over.
inline quint64 step4(const std::byte *data, quint64 crc)
{
    const auto &t = kTables;
    crc ^= qFromLittleEndian<quint32>(data);
    return t[3][crc & 0xFF] ^ t[2][(crc >> 8) & 0xFF] ^ t[1][(crc >> 16) & 0xFF] ^ t[0][(crc >> 24) & 0xFF] ^ (crc >> 32);
}

// Below this the tables are as quick as setting up a fold.
constexpr size_t kFoldWorthwhile = 32;

std::atomic<Crc64Method> g_widest{Crc64Method::Fold16};

} // namespace

quint64 crc64_detail::tables(const std::byte *data, size_t size, quint64 crc)
{
    const auto &t = kTables;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        crc ^= qFromLittleEndian<quint64>(data + i);
        crc = t[7][crc & 0xFF] ^ t[6][(crc >> 8) & 0xFF] ^ t[5][(crc >> 16) & 0xFF] ^ t[4][(crc >> 24) & 0xFF]
            ^ t[3][(crc >> 32) & 0xFF] ^ t[2][(crc >> 40) & 0xFF] ^ t[1][(crc >> 48) & 0xFF] ^ t[0][crc >> 56];
    }
    if (i + 4 <= size) {
        crc = step4(data + i, crc);
        i += 4;
    }
    for (; i < size; ++i)
        crc = t[0][size_t((crc ^ std::to_integer<quint64>(data[i])) & 0xFF)] ^ (crc >> 8);
    return crc;
}

quint64 crc64(Bytes bytes, quint64 crc)
{
#ifdef GLINTRA_CRC64_FOLD
    // The processor is asked once: verifying a cache takes three CRCs an entry.
    static const bool fold = crc64_detail::haveFold16();
    if (fold && g_widest.load(std::memory_order_relaxed) == Crc64Method::Fold16 && bytes.size() >= kFoldWorthwhile)
        return crc64_detail::fold16(bytes.data(), bytes.size(), crc);
#endif
    return crc64_detail::tables(bytes.data(), bytes.size(), crc);
}

quint64 crc64Strided(Bytes bytes, size_t stride, quint64 crc)
{
    // A stride of zero would never move on.
    const size_t step = std::max<size_t>(stride, 1);
    for (size_t at = 0; at + 4 <= bytes.size(); at += step)
        crc = step4(bytes.data() + at, crc);
    return crc;
}

void setCrc64Widest(Crc64Method widest)
{
    g_widest.store(widest, std::memory_order_relaxed);
}

bool crc64MethodAvailable(Crc64Method method)
{
    switch (method) {
    case Crc64Method::Tables: return true;
#ifdef GLINTRA_CRC64_FOLD
    case Crc64Method::Fold16: return crc64_detail::haveFold16();
#else
    case Crc64Method::Fold16: return false;
#endif
    }
    return false;
}

quint64 crc64Using(Crc64Method method, Bytes bytes, quint64 crc)
{
#ifdef GLINTRA_CRC64_FOLD
    if (method == Crc64Method::Fold16 && bytes.size() >= crc64_detail::kFold16Minimum && crc64_detail::haveFold16())
        return crc64_detail::fold16(bytes.data(), bytes.size(), crc);
#else
    (void)method; // a portable build has one way only
#endif
    return crc64_detail::tables(bytes.data(), bytes.size(), crc);
}

} // namespace glintra
