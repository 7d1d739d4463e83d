/*
 * Decodes the Catalog's header and entries from raw bytes, and converts between an entry's index
 * and its stream name. The two leading 16-bit words of the header form a key, and the region that
 * key falls in sets the first entry's offset, the default picture size and the name prefix. The
 * name functions need that same key, or the prefix may differ.
 */
#include "formats/thumbsdb/catalog.h"

#include <algorithm>

namespace glintra {

const CatalogRegion &catalogRegion(quint32 key)
{
    for (const CatalogRegion &region : kCatalogRegions)
        if (key <= region.maxKey)
            return region;
    return kCatalogRegions[std::size(kCatalogRegions) - 1];
}

std::optional<CatalogHeader> parseCatalogHeader(Bytes catalog)
{
    const auto word = readLE(catalog, 0, 2), version = readLE(catalog, 2, 2), count = readLE(catalog, 4, 4);
    if (!word || !version || !count)
        return std::nullopt;
    CatalogHeader h;
    h.headerWord = quint16(*word);
    h.version = quint16(*version);
    // A header word of 8 and a version of 1 give 0x80001, the last key of the first region: size
    // 124, entries from offset 8.
    h.key = (quint32(h.headerWord) << 16) | h.version;
    h.entryCount = qint32(*count);
    const CatalogRegion &region = catalogRegion(h.key);
    h.firstEntry = region.firstEntry;
    if (region.defaultSize != 0) {
        h.width = h.height = region.defaultSize;
        return h;
    }
    const auto width = readLE(catalog, 8, 4), height = readLE(catalog, 12, 4);
    if (!width || !height)
        return std::nullopt;
    h.width = *width;
    h.height = *height;
    return h;
}

std::optional<CatalogEntry> parseCatalogEntry(Bytes catalog, qint64 offset, bool withName)
{
    const auto length = readLE(catalog, offset, 4);
    if (!length || *length < kEntryFixedLength || *length > kEntryMaxLength)
        return std::nullopt;
    if (quint64(offset) + *length > catalog.size())
        return std::nullopt;
    CatalogEntry e;
    e.offset = offset;
    e.length = *length;
    // The length is at least 16 and the entry ends inside the catalog, so these two reads are
    // dereferenced without a test.
    e.index = *readLE(catalog, offset + 4, 4);
    e.filetime = *readLE64(catalog, offset + 8);
    if (!withName)
        return e;
    // A length of 22 leaves 3 units, and an odd last byte is dropped. The scan stops at this bound
    // too, so a name without a zero unit stays inside its entry.
    const qint64 units = (e.length - kEntryFixedLength) / 2;
    const auto *name = reinterpret_cast<const uchar *>(catalog.data() + offset + kEntryFixedLength);
    qint64 n = 0;
    while (n < units && (name[2 * n] | name[2 * n + 1]) != 0)
        ++n;
    QString text(qsizetype(n), Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i)
        text[qsizetype(i)] = QChar(ushort(name[2 * i] | (name[2 * i + 1] << 8)));
    e.name = std::move(text);
    return e;
}

int streamNameUnits(quint32 index, quint32 catalogKey, char16_t (&out)[kStreamNameMaxUnits])
{
    int n = 0;
    for (const char *p = catalogRegion(catalogKey).prefix; *p; ++p)
        out[n++] = char16_t(*p);
    // The lowest digit first: that is the reversed decimal text.
    do {
        out[n++] = char16_t(u'0' + index % 10);
        index /= 10;
    } while (index != 0);
    return n;
}

QString MakeStreamName(quint32 index, quint32 catalogKey)
{
    char16_t units[kStreamNameMaxUnits];
    return QString(reinterpret_cast<const QChar *>(units), streamNameUnits(index, catalogKey, units));
}

std::optional<quint32> indexOfStreamName(const QString &streamName, quint32 catalogKey)
{
    const QLatin1String prefix(catalogRegion(catalogKey).prefix);
    if (!streamName.startsWith(prefix))
        return std::nullopt;
    QString digits = streamName.mid(prefix.size());
    std::reverse(digits.begin(), digits.end());
    bool ok = false;
    // An empty rest or a value above 32 bits leaves ok false.
    const quint32 index = digits.toUInt(&ok);
    // "01" names index 10, but "10" names no index: reversing must give the name back.
    if (!ok || MakeStreamName(index, catalogKey) != streamName)
        return std::nullopt;
    return index;
}

} // namespace glintra
