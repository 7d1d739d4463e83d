#include "formats/thumbcache/cache_entry.h"

#include <algorithm>

namespace glintra {

bool isCacheSignature(Bytes four)
{
    return hasAsciiTag(four, 0, "CMMM");
}

std::optional<CacheEntryHead> parseCacheEntryHead(Bytes bytes, const CacheLayout &layout)
{
    if (qint64(bytes.size()) < layout.headerLength || !isCacheSignature(bytes))
        return std::nullopt;
    CacheEntryHead e;
    e.size = decodeLE(bytes.subspan(kEntrySizeAt), 4);
    for (size_t i = 0; i < 8; ++i)
        e.hash[i] = std::to_integer<quint8>(bytes[size_t(kEntryHashAt) + i]);
    e.nameLength = decodeLE(bytes.subspan(size_t(layout.nameLengthAt)), 4);
    e.paddingLength = decodeLE(bytes.subspan(size_t(layout.paddingLengthAt)), 4);
    e.dataSize = decodeLE(bytes.subspan(size_t(layout.dataSizeAt)), 4);
    return e;
}

qint64 listedImageLength(const CacheLayout &layout, const CacheEntryHead &e)
{
    const qint64 rest = qint64(e.size) - imageStartInEntry(layout, e);
    if (layout.imageLength == ImageLengthRule::DataSizeField)
        return std::clamp<qint64>(rest, 0, e.dataSize);
    return rest;
}

bool dataSizePastEntry(const CacheLayout &layout, const CacheEntryHead &e)
{
    return layout.imageLength == ImageLengthRule::DataSizeField && qint64(e.dataSize) > listedImageLength(layout, e);
}

bool isListedEntry(const CacheLayout &layout, const CacheEntryHead &e)
{
    if (layout.skipsNameless && e.nameLength == 0)
        return false;
    return listedImageLength(layout, e) > layout.minListedImage;
}

quint32 lookupDataSize(const CacheEntryHead &e)
{
    return e.dataSize == 0xFFFFFFFFu ? 0 : e.dataSize;
}

qint64 lookupImageOffset(const CacheLayout &layout, const CacheEntryHead &e)
{
    if (layout.imagePosition == ImagePositionRule::EntryEndMinusDataSize)
        return qint64(e.size) - qint64(lookupDataSize(e));
    return imageStartInEntry(layout, e);
}

QString cacheEntryName(Bytes nameBytes)
{
    QString name(qsizetype(nameBytes.size() / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        name[i] = QChar(ushort(std::to_integer<int>(nameBytes[size_t(2 * i)]) | (std::to_integer<int>(nameBytes[size_t(2 * i + 1)]) << 8)));
    return name;
}

} // namespace glintra
