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

QString cacheEntryName(Bytes nameBytes)
{
    QString name(qsizetype(nameBytes.size() / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        name[i] = QChar(ushort(std::to_integer<int>(nameBytes[size_t(2 * i)]) | (std::to_integer<int>(nameBytes[size_t(2 * i + 1)]) << 8)));
    return name;
}

} // namespace glintra
