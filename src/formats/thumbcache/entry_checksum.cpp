#include "formats/thumbcache/entry_checksum.h"

#include "core/byte_source.h"
#include "formats/thumbcache/cache_entry.h"

#include <algorithm>
#include <array>

namespace glintra {

namespace {

constexpr quint64 kPolynomial = 0x92C64265D32139A4ULL;

constexpr std::array<quint64, 256> makeTable()
{
    std::array<quint64, 256> table{};
    for (quint64 i = 0; i < 256; ++i) {
        quint64 c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
        table[size_t(i)] = c;
    }
    return table;
}

constexpr std::array<quint64, 256> kTable = makeTable();

// Pieces of the sampled part end on a sample's start, so no sample is ever split; a piece is
// about 1 MiB.
constexpr qint64 kSampledPiece = kDataChecksumStride * 2621;

} // namespace

quint64 crc64(Bytes bytes, quint64 crc)
{
    for (std::byte b : bytes)
        crc = kTable[size_t((crc ^ std::to_integer<quint64>(b)) & 0xFF)] ^ (crc >> 8);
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
    // A copy: an unmapped source's views last only until the next one.
    const QByteArray header = file.readAt(entryOffset, layout.headerLength);
    const auto head = parseCacheEntryHead(asBytes(header), layout);
    if (!head)
        return std::nullopt;
    const Bytes h = asBytes(header);
    EntryChecksums sums;
    sums.header = {decodeLE64(h.subspan(size_t(layout.headerChecksumAt)), 8), cacheHeaderChecksum(h, layout)};
    const qint64 dataAt = entryOffset + lookupImageOffset(layout, *head);
    const qint64 entryEnd = std::min(entryOffset + qint64(head->size), file.size());
    const qint64 stated = lookupDataSize(*head);
    const qint64 length = std::clamp<qint64>(entryEnd - dataAt, 0, stated);
    sums.dataCut = length < stated || dataAt < entryOffset;
    sums.data.stored = decodeLE64(h.subspan(size_t(layout.dataChecksumAt)), 8);
    if (dataAt >= entryOffset)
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
