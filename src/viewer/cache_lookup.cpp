#include "viewer/cache_lookup.h"

#include "viewer/cache_reader.h"
#include "viewer/index_reader.h"

#include "core/file_reader.h"
#include "model/viewer_state.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImageWriter>
#include <QPainter>

namespace glintra {

namespace {

// Image bytes beyond this are not an entry of a thumbnail cache (the largest are a few MB).
constexpr quint32 kMaxEntryImage = 256u * 1024 * 1024;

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

CacheSlot AvailableSizes::slot(int n) const
{
    return count == 9 ? kNineSizes[size_t(n)] : kFiveSizes[size_t(n)];
}

const CacheLayout &cacheLayoutForIndex(const IndexLayout &layout)
{
    switch (layout.generation) {
    case IndexGeneration::Vista: return cacheLayout(CacheGeneration::Vista);
    case IndexGeneration::Win7: return cacheLayout(CacheGeneration::Win7);
    case IndexGeneration::Win8: return cacheLayout(CacheGeneration::Win8);
    }
    return cacheLayout(CacheGeneration::Vista);
}

AvailableSizes FindCachedSizes(const TVistaList &record, const QString &indexPath, const IndexLayout &layout)
{
    AvailableSizes sizes;
    sizes.count = layout.sizeCount;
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

const QByteArray &noImagePlaceholder()
{
    static const QByteArray bytes = [] {
        QImage card(189, 122, QImage::Format_RGB32);
        card.fill(QColor(0xD4, 0xD4, 0xD4));
        QPainter painter(&card);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(26);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(card.rect(), Qt::AlignCenter, QStringLiteral("NO IMAGE"));
        painter.end();
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        writer.write(card);
        return out;
    }();
    return bytes;
}

std::optional<CacheEntryLocation> locateCacheEntry(ViewerState &state, const FileReader &file, qint64 entryOffset,
                                                   const CacheLayout &layout)
{
    const auto fail = [&](int code) {
        state.errors.logError(code, state.documentPath, QString());
        return std::nullopt;
    };
    if (entryOffset < 0 || entryOffset >= file.size())
        return fail(605);
    CacheEntryLocation entry;
    entry.header = file.readAt(entryOffset, layout.lookupHeaderBytes);
    if (entry.header.size() < layout.headerLength)
        return fail(606);
    const Bytes h = asBytes(entry.header);
    if (!isCacheSignature(h.first(4)))
        return std::nullopt;
    const quint32 nameLength = decodeLE(h.subspan(size_t(layout.nameLengthAt)), 4);
    const quint32 padding = decodeLE(h.subspan(size_t(layout.paddingLengthAt)), 4);
    entry.nameBytes = file.readAt(entryOffset + layout.headerLength, std::min<qint64>(nameLength, 4096));
    entry.entryName = cacheEntryName(asBytes(entry.nameBytes));
    entry.dataSize = decodeLE(h.subspan(size_t(layout.dataSizeAt)), 4);
    if (entry.dataSize == 0xFFFFFFFFu)
        entry.dataSize = 0;
    const quint32 entrySize = decodeLE(h.subspan(size_t(kEntrySizeAt)), 4);
    entry.dataAt = layout.imageLength == ImageLengthRule::RestOfEntry
        ? entryOffset + qint64(entrySize) - qint64(entry.dataSize)
        : entryOffset + layout.headerLength + qint64(nameLength) + qint64(padding);
    return entry;
}

std::vector<IndexSizeResolution> resolveIndexSizes(ViewerState &state, const TVistaList &record, const QString &indexPath,
                                                   const IndexLayout &layout)
{
    std::vector<IndexSizeResolution> out;
    const QString folder = QFileInfo(indexPath).absolutePath(), prefix = cachePrefixForIndex(indexPath);
    for (CacheSlot slot : (layout.sizeCount == 9 ? std::span<const CacheSlot>(kNineSizes) : std::span<const CacheSlot>(kFiveSizes))) {
        if (record.cacheOffsets[slot] == 0)
            continue;
        IndexSizeResolution r{slot, record.cacheOffsets[slot], cacheFileForSlot(folder, prefix, slot), false, std::nullopt};
        FileReader file;
        r.available = file.open(r.cachePath);
        if (r.available)
            r.entry = locateCacheEntry(state, file, r.offset, cacheLayoutForIndex(layout));
        out.push_back(std::move(r));
    }
    return out;
}

std::optional<CacheEntryImage> ReadCacheEntryImage(ViewerState &state, qint64 entryOffset, const QString &cachePath,
                                                   const CacheLayout &layout)
{
    const auto fail = [&](int code) {
        state.errors.logError(code, state.documentPath, QString());
        return std::nullopt;
    };
    FileReader file;
    if (cachePath.isEmpty() || !file.open(cachePath))
        return fail(603);
    const auto location = locateCacheEntry(state, file, entryOffset, layout);
    if (!location)
        return std::nullopt;
    CacheEntryImage entry{location->header, location->entryName, location->nameBytes, {}};
    if (location->dataSize == 0 && layout.generation != CacheGeneration::Win8)
        return std::nullopt;
    if (location->dataSize == 0) {
        entry.image = noImagePlaceholder();
        return entry;
    }
    if (location->dataAt < 0 || location->dataAt > file.size())
        return fail(609);
    if (location->dataSize > kMaxEntryImage)
        return fail(606);
    entry.image = file.readAt(location->dataAt, location->dataSize);
    if (entry.image.size() < qint64(location->dataSize))
        return fail(607);
    return entry;
}

} // namespace glintra
