#pragma once
// From an index row to its image: which cache databases beside the index hold the entry,
// and reading one entry's image from one of them.

#include "core/failure.h"
#include "formats/thumbcache/index_layout.h"
#include "model/item_records.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace glintra {

struct ViewerState;
class ByteSource;

// The cache-file prefix of an index: "iconcache_" for iconcache_idx.db, else "thumbcache_"
// (a renamed copy of an index still finds its caches). One prefix serves both the test for
// which sizes exist and the reading.
QString cachePrefixForIndex(const QString &indexPath);
// folder/<prefix><size>.db
QString cacheFileForSlot(const QString &folder, const QString &prefix, CacheSlot slot);

struct AvailableSizes {
    // Per size number of the generation (smallest first): the entry's offset, 0 when the size
    // is not cached or its database is missing.
    std::array<quint32, 9> offsets{};
    std::array<QString, 9> paths;
    int count = 0;      // sizes of the generation
    int largest = -1;   // size number of the largest available size, -1 when none
    std::span<const CacheSlot> sizeSlots;
    CacheSlot slot(int n) const { return sizeSlots[size_t(n)]; }
};
AvailableSizes FindCachedSizes(const TVistaList &record, const QString &indexPath, const IndexLayout &layout);

// Where an entry's image lies, from its header; no image bytes are read.
struct CacheEntryLocation {
    QByteArray header;  // lookupHeaderBytes from the entry's start
    QString entryName;
    QByteArray nameBytes;
    qint64 dataAt = 0;
    quint32 dataSize = 0; // 0: no data (all bits set counts as 0)
    qint64 entryEnd = 0;  // where the entry's stated size ends
};
// The entry at entryOffset; a Failure with code::Silent when it has no signature.
Expected<CacheEntryLocation> locateCacheEntry(const ByteSource &file, qint64 entryOffset, const CacheLayout &layout);

struct IndexSizeResolution {
    CacheSlot slot;
    quint32 offset = 0;
    QString cachePath;   // the database this size is read from
    bool available = false; // the database exists
    std::optional<CacheEntryLocation> entry;
};
// For every size of the record with an offset: its database and the entry found there.
// Failures are logged as a lookup logs them.
std::vector<IndexSizeResolution> resolveIndexSizes(ViewerState &state, const TVistaList &record, const QString &indexPath,
                                                   const IndexLayout &layout);

struct CacheEntryImage {
    QByteArray header;  // lookupHeaderBytes from the entry's start
    QString entryName;
    QByteArray nameBytes;
    QByteArray image;   // the image bytes (the placeholder picture for an entry without data, where the layout shows one)
    bool noData = false; // the entry keeps no image data and its layout shows no placeholder: image is empty
};
// Reads the entry at entryOffset; failures with a code are logged under the document path,
// a missing signature fails silently. Once the header is read the entry comes back, with an
// empty image when its image cannot be read, or with noData set when it keeps no image data.
std::optional<CacheEntryImage> ReadCacheEntryImage(ViewerState &state, qint64 entryOffset, const QString &cachePath,
                                                   const CacheLayout &layout);

} // namespace glintra
