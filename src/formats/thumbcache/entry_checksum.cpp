#include "formats/thumbcache/entry_checksum.h"

#include "core/byte_source.h"
#include "core/crc64.h"
#include "formats/thumbcache/cache_entry.h"

#include <algorithm>

namespace glintra {

namespace {

// Pieces of the sampled part end on a sample's start, so no sample is ever split; a piece is
// about 1 MiB.
constexpr qint64 kSampledPiece = kDataChecksumStride * 2621;
// What verifying an entry reads first: its header, and the whole of a small entry. A larger
// image is read once more, whole up to a piece's size.
constexpr qint64 kFirstRead = 4096;

} // namespace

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
        samples = crc64Strided(piece, size_t(kDataChecksumStride), samples);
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
