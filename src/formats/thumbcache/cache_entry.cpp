/*
 * Turns a cache entry's raw name bytes into text and labels the values of its header by their
 * offsets in the layout.
 */
#include "formats/thumbcache/cache_entry.h"

#include <algorithm>

namespace glintra {

QString cacheEntryName(Bytes nameBytes)
{
    // Halving rounds down: 7 bytes give 3 characters, and the last byte is not read.
    QString name(qsizetype(nameBytes.size() / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        name[i] = QChar(ushort(std::to_integer<int>(nameBytes[size_t(2 * i)]) | (std::to_integer<int>(nameBytes[size_t(2 * i + 1)]) << 8)));
    return name;
}

QString cacheEntryFieldName(const CacheLayout &layout, qint64 off, qint64 length)
{
    if (off == layout.nameLengthAt)
        return QStringLiteral("name length");
    if (off == layout.paddingLengthAt)
        return QStringLiteral("padding length");
    if (off == layout.dataSizeAt)
        return QStringLiteral("data size");
    // Relies on the data checksum lying before the header checksum, and both after the other named
    // fields.
    if (off >= layout.dataChecksumAt) {
        const bool data = off < layout.headerChecksumAt;
        const QString name = data ? QStringLiteral("data checksum") : QStringLiteral("header checksum");
        if (length >= 8)
            return name;
        // With the data checksum at 40, four bytes at 40 are its low half and four at 44 its high
        // half.
        const qint64 field = data ? layout.dataChecksumAt : layout.headerChecksumAt;
        return name + (off == field ? QStringLiteral(", low half") : QStringLiteral(", high half"));
    }
    // Windows 8 and later entries state the picture's size after the data size.
    if (layout.pictureSizeAt >= 0 && off == layout.pictureSizeAt)
        return QStringLiteral("width");
    // A negative pictureSizeAt means the layout has no picture size.
    if (layout.pictureSizeAt >= 0 && off == layout.pictureSizeAt + 4)
        return QStringLiteral("height");
    return QStringLiteral("unknown");
}

} // namespace glintra
