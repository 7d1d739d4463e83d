#include "formats/thumbcache/entry_checksum.h"

#include "core/byte_source.h"
#include "formats/thumbcache/cache_entry.h"

#include <QtEndian>

#include <algorithm>
#include <array>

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

} // namespace

quint64 crc64(Bytes bytes, quint64 crc)
{
    const auto &t = kTables;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        crc ^= qFromLittleEndian<quint64>(bytes.data() + i);
        crc = t[7][crc & 0xFF] ^ t[6][(crc >> 8) & 0xFF] ^ t[5][(crc >> 16) & 0xFF] ^ t[4][(crc >> 24) & 0xFF]
            ^ t[3][(crc >> 32) & 0xFF] ^ t[2][(crc >> 40) & 0xFF] ^ t[1][(crc >> 48) & 0xFF] ^ t[0][crc >> 56];
    }
    for (; i < bytes.size(); ++i)
        crc = t[0][size_t((crc ^ std::to_integer<quint64>(bytes[i])) & 0xFF)] ^ (crc >> 8);
    return crc;
}

quint64 cacheHeaderChecksum(Bytes header, const CacheLayout &layout)
{
    return crc64(header.first(std::min(header.size(), size_t(layout.headerChecksumAt))), ~quint64(0));
}

quint64 cacheDataChecksum(qint64 length, const std::function<Bytes(qint64, qint64)> &read)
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
            samples = crc64(piece.subspan(at, 4), samples);
        if (qint64(piece.size()) < std::min(kSampledPiece, length - pieceAt))
            break;
    }
    return headCrc ^ samples;
}

quint64 cacheDataChecksum(Bytes data)
{
    return cacheDataChecksum(qint64(data.size()), [data](qint64 offset, qint64 length) {
        return data.subspan(size_t(offset), size_t(length));
    });
}

std::optional<EntryChecksums> verifyEntryChecksums(const ByteSource &file, qint64 entryOffset, const CacheLayout &layout)
{
    if (entryOffset < 0)
        return std::nullopt;
    // Small entries are read whole at once: one read of an unmapped file, not one per piece.
    const Bytes first = file.view(entryOffset, std::max(layout.headerLength, kFirstRead));
    const auto head = parseCacheEntryHead(first, layout);
    if (!head)
        return std::nullopt;
    EntryChecksums sums;
    sums.header = {decodeLE64(first.subspan(size_t(layout.headerChecksumAt)), 8), cacheHeaderChecksum(first, layout)};
    sums.data.stored = decodeLE64(first.subspan(size_t(layout.dataChecksumAt)), 8);
    const qint64 dataAt = entryOffset + lookupImageOffset(layout, *head);
    const qint64 entryEnd = std::min(entryOffset + qint64(head->size), file.size());
    const qint64 stated = lookupDataSize(*head);
    const qint64 length = std::clamp<qint64>(entryEnd - dataAt, 0, stated);
    sums.dataCut = length < stated || dataAt < entryOffset;
    if (dataAt < entryOffset)
        return sums;
    const qint64 inFirst = dataAt - entryOffset;
    if (inFirst + length <= qint64(first.size()))
        sums.data.computed = cacheDataChecksum(first.subspan(size_t(inFirst), size_t(length)));
    else if (length <= kSampledPiece)
        sums.data.computed = cacheDataChecksum(file.view(dataAt, length));
    else
        sums.data.computed = cacheDataChecksum(length, [&](qint64 offset, qint64 n) { return file.view(dataAt + offset, n); });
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
