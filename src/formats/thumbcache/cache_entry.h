#pragma once
// One cache entry's header, parsed from bytes by its layout: the walk, the lookup and the
// entry details all start here.

#include "core/le_fields.h"
#include "formats/thumbcache/cache_layout.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace glintra {

// Names are read up to this many bytes; the image still starts after the whole stated name.
inline constexpr qint64 kMaxEntryNameBytes = 4096;

struct CacheEntryHead {
    quint32 size = 0;         // the whole entry, header included
    std::array<quint8, 8> hash{};
    quint32 nameLength = 0;   // bytes
    quint32 paddingLength = 0;
    quint32 dataSize = 0;     // as stored
};

// "CMMM" in any ASCII letter case.
inline bool isCacheSignature(Bytes four)
{
    return hasAsciiTag(four, 0, "CMMM");
}
// The header at the start of bytes into e; false without the signature or when bytes are
// shorter than the layout's header. Inline, and into the caller's own header: a walk parses
// every entry, and a header put together apart and copied over was read back before its last
// fields had reached memory, which stalled every call.
inline bool readCacheEntryHead(Bytes bytes, const CacheLayout &layout, CacheEntryHead &e)
{
    if (qint64(bytes.size()) < layout.headerLength || !isCacheSignature(bytes))
        return false;
    e.size = decodeLE(bytes.subspan(kEntrySizeAt), 4);
    std::memcpy(e.hash.data(), bytes.data() + kEntryHashAt, e.hash.size());
    e.nameLength = decodeLE(bytes.subspan(size_t(layout.nameLengthAt)), 4);
    e.paddingLength = decodeLE(bytes.subspan(size_t(layout.paddingLengthAt)), 4);
    e.dataSize = decodeLE(bytes.subspan(size_t(layout.dataSizeAt)), 4);
    return true;
}
// The same, or nothing.
inline std::optional<CacheEntryHead> parseCacheEntryHead(Bytes bytes, const CacheLayout &layout)
{
    CacheEntryHead e;
    if (!readCacheEntryHead(bytes, layout, e))
        return std::nullopt;
    return e;
}

// From the entry's start: where the name ends and the padding after it, that is where the
// walk says the image starts.
inline qint64 imageStartInEntry(const CacheLayout &layout, const CacheEntryHead &e)
{
    return layout.headerLength + qint64(e.nameLength) + qint64(e.paddingLength);
}
// The image length the walk lists. A data size that reaches past its entry is cut to the
// entry: no row's bytes run into the next entry or past the file. (These few are inline: a
// walk asks them of every entry.)
inline qint64 listedImageLength(const CacheLayout &layout, const CacheEntryHead &e)
{
    const qint64 rest = qint64(e.size) - imageStartInEntry(layout, e);
    if (layout.imageLength == ImageLengthRule::DataSizeField)
        return std::clamp<qint64>(rest, 0, e.dataSize);
    return rest;
}
// Whether the stated data size reaches past the entry.
inline bool dataSizePastEntry(const CacheLayout &layout, const CacheEntryHead &e)
{
    return layout.imageLength == ImageLengthRule::DataSizeField && qint64(e.dataSize) > listedImageLength(layout, e);
}
// Whether the walk lists the entry.
inline bool isListedEntry(const CacheLayout &layout, const CacheEntryHead &e)
{
    if (layout.skipsNameless && e.nameLength == 0)
        return false;
    return listedImageLength(layout, e) > layout.minListedImage;
}
// Whether an entry the walk passes over holds an image all the same: in the Vista and 7 layouts
// a nameless entry is passed over whatever it holds, and one that states a data size keeps its
// picture (a free block, nameless too, states 0).
inline bool passedOverWithImage(const CacheLayout &layout, const CacheEntryHead &e)
{
    return layout.skipsNameless && e.nameLength == 0 && e.dataSize != 0 && listedImageLength(layout, e) > layout.minListedImage;
}
// The data size a lookup reads: all bits set counts as none.
inline quint32 lookupDataSize(const CacheEntryHead &e)
{
    return e.dataSize == 0xFFFFFFFFu ? 0 : e.dataSize;
}
// From the entry's start: where a lookup reads the image.
inline qint64 lookupImageOffset(const CacheLayout &layout, const CacheEntryHead &e)
{
    if (layout.imagePosition == ImagePositionRule::EntryEndMinusDataSize)
        return qint64(e.size) - qint64(lookupDataSize(e));
    return imageStartInEntry(layout, e);
}

// A cache entry name: UTF-16LE bytes, cut at an odd byte.
QString cacheEntryName(Bytes nameBytes);

// The name of the entry header's value of length bytes at off, from the name length on, as the
// entry details name it: the three lengths, the picture's size, the checksums (whole, or as
// 32-bit halves), else "unknown".
QString cacheEntryFieldName(const CacheLayout &layout, qint64 off, qint64 length);

} // namespace glintra
