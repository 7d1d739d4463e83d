#include "viewer/cache_lookup.h"

#include "core/byte_source.h"
#include "formats/image/placeholder.h"
#include "formats/thumbcache/cache_entry.h"
#include "model/viewer_state.h"

#include <QDir>
#include <QFileInfo>

namespace glintra {

namespace {

// Image bytes beyond this are not an entry of a thumbnail cache (the largest are a few MB).
constexpr quint32 kMaxEntryImage = 256u * 1024 * 1024;

const QString kEntryHeader = QStringLiteral("cache entry header");
const QString kEntryImage = QStringLiteral("cache entry image");

// The lookup's failures are logged under the index; their offsets lie in the cache.
Failure inFile(Failure failure, const QString &cachePath)
{
    if (failure.offset >= 0)
        failure.file = cachePath;
    return failure;
}

} // namespace

QString cachePrefixForIndex(const QString &indexPath)
{
    return QFileInfo(indexPath).fileName().compare(QLatin1String("iconcache_idx.db"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("iconcache_")
        : QStringLiteral("thumbcache_");
}

QString cacheFileForSlot(const QString &folder, const QString &prefix, CacheSlot slot)
{
    return QDir(folder).filePath(prefix + QLatin1String(sizeFileTag(slot)) + QStringLiteral(".db"));
}

AvailableSizes FindCachedSizes(const TVistaList &record, const QString &indexPath, const IndexLayout &layout)
{
    AvailableSizes sizes;
    sizes.sizeSlots = layout.sizes;
    sizes.count = int(layout.sizes.size());
    const QString folder = QFileInfo(indexPath).absolutePath();
    const QString prefix = cachePrefixForIndex(indexPath);
    for (int n = 0; n < sizes.count; ++n) {
        const CacheSlot slot = sizes.slot(n);
        const QString path = cacheFileForSlot(folder, prefix, slot);
        if (record.cacheOffsets[slot] == 0 || !QFileInfo::exists(path))
            continue;
        sizes.offsets[size_t(n)] = record.cacheOffsets[slot];
        sizes.paths[size_t(n)] = path;
        sizes.largest = n;
    }
    return sizes;
}

Expected<CacheEntryLocation> locateCacheEntry(const ByteSource &file, qint64 entryOffset, const CacheLayout &layout)
{
    if (entryOffset < 0 || entryOffset >= file.size())
        return failureAt(code::EntrySeek, kEntryHeader, entryOffset);
    CacheEntryLocation entry;
    entry.header = file.readAt(entryOffset, layout.lookupHeaderBytes);
    if (entry.header.size() < layout.headerLength)
        return failureAt(code::EntryRead, kEntryHeader, entryOffset);
    const auto head = parseCacheEntryHead(asBytes(entry.header), layout);
    if (!head)
        return failureAt(code::Silent, kEntryHeader, entryOffset);
    entry.nameBytes = file.readAt(entryOffset + layout.headerLength, std::min<qint64>(head->nameLength, kMaxEntryNameBytes));
    entry.entryName = cacheEntryName(asBytes(entry.nameBytes));
    entry.dataSize = lookupDataSize(*head);
    entry.dataAt = entryOffset + lookupImageOffset(layout, *head);
    entry.entryEnd = entryOffset + qint64(head->size);
    return entry;
}

std::vector<IndexSizeResolution> resolveIndexSizes(ViewerState &state, const TVistaList &record, const QString &indexPath,
                                                   const IndexLayout &layout)
{
    std::vector<IndexSizeResolution> out;
    const QString folder = QFileInfo(indexPath).absolutePath(), prefix = cachePrefixForIndex(indexPath);
    for (CacheSlot slot : layout.sizes) {
        if (record.cacheOffsets[slot] == 0)
            continue;
        IndexSizeResolution r{slot, record.cacheOffsets[slot], cacheFileForSlot(folder, prefix, slot), false, std::nullopt};
        ByteSource file;
        r.available = file.open(r.cachePath);
        if (r.available) {
            auto located = locateCacheEntry(file, r.offset, cacheLayoutForIndex(layout));
            if (located)
                r.entry = std::move(*located);
            else
                state.errors.logFailure(inFile(located.failure(), r.cachePath), state.documentPath);
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::optional<CacheEntryImage> ReadCacheEntryImage(ViewerState &state, qint64 entryOffset, const QString &cachePath,
                                                   const CacheLayout &layout)
{
    const auto fail = [&](const Failure &failure) {
        state.errors.logFailure(inFile(failure, cachePath), state.documentPath);
        return std::nullopt;
    };
    ByteSource file;
    if (cachePath.isEmpty() || !file.open(cachePath))
        return fail(failureOf(code::EntryOpen));
    const auto location = locateCacheEntry(file, entryOffset, layout);
    if (!location)
        return fail(location.failure());
    // From here on the header is read: it goes back to the caller even when the image cannot
    // be read, so that the entry's name and fields still show.
    CacheEntryImage entry{location->header, location->entryName, location->nameBytes, {}};
    const auto noImage = [&](const Failure &failure) {
        state.errors.logFailure(inFile(failure, cachePath), state.documentPath);
        return entry;
    };
    if (location->dataSize == 0) {
        if (layout.placeholderWhenEmpty)
            entry.image = noImagePlaceholder();
        else
            entry.noData = true;
        return entry;
    }
    if (location->dataAt < 0 || location->dataAt > file.size())
        return noImage(failureAt(code::EntrySeekImage, kEntryImage, location->dataAt));
    if (location->dataSize > kMaxEntryImage)
        return noImage(failureAt(code::EntryRead, kEntryImage, location->dataAt));
    // An image never reaches past its entry: a data size that claims more reads short.
    const qint64 readable = std::max<qint64>(0, location->entryEnd - location->dataAt);
    QByteArray image = file.readAt(location->dataAt, std::min<qint64>(location->dataSize, readable));
    if (image.size() < qint64(location->dataSize))
        return noImage(failureAt(code::EntryShortImage, kEntryImage, location->dataAt));
    entry.image = std::move(image);
    return entry;
}

} // namespace glintra
