#pragma once
// From an index row to its image: which cache databases beside the index hold the entry,
// and reading one entry's image from one of them.

#include "core/byte_source.h"
#include "core/failure.h"
#include "formats/thumbcache/index_layout.h"
#include "model/item_records.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace glintra {

struct DocumentState;
struct SessionState;
struct ViewerState;

// The cache-file prefix of an index: "iconcache_" for iconcache_idx.db, else "thumbcache_"
// (a renamed copy of an index still finds its caches). One prefix serves both the test for
// which sizes exist and the reading.
QString cachePrefixForIndex(const QString &indexPath);
// folder/<prefix><size>.db
QString cacheFileForSlot(const QString &folder, const QString &prefix, CacheSlot slot);

// The caches beside one index for many lookups (a listing, a page of the strip): each size's
// path and whether it exists are found once, and each file is opened once and stays open until
// the session ends, however many rows are looked up. Files are kept by path, so a lookup by
// path goes through the session too. access: mapped for a few rows; PlainReads for lookups
// all over a large cache, whose mapped pages would otherwise stay resident.
class CacheFileSession {
public:
    // indexPath: the index whose caches the sizes name; empty for a session used by path only.
    explicit CacheFileSession(const QString &indexPath = QString(), ByteSource::Access access = ByteSource::Access::Mapped);
    CacheFileSession(const CacheFileSession &) = delete;
    CacheFileSession &operator=(const CacheFileSession &) = delete;

    // folder/<prefix><size>.db beside the index.
    const QString &path(CacheSlot slot);
    bool exists(CacheSlot slot);
    // The open file at path; null when it cannot be opened (tried once as well).
    const ByteSource *file(const QString &path);
    const ByteSource *file(CacheSlot slot);
    // Files opened or tried so far: one per path.
    int opened() const { return int(files_.size()); }

private:
    struct SlotFacts {
        QString path;
        bool pathKnown = false;
        std::optional<bool> exists;
        std::optional<const ByteSource *> file;
    };
    QString folder_, prefix_;
    ByteSource::Access access_;
    std::array<SlotFacts, CacheSlotCount> slots_;
    std::vector<std::pair<QString, std::unique_ptr<ByteSource>>> files_;
};

struct AvailableSizes {
    // Per size number of the generation (smallest first): the entry's offset, 0 when the size
    // is not cached or its database is missing.
    std::array<quint32, kMostSizes> offsets{};
    std::array<QString, kMostSizes> paths;
    int count = 0;      // sizes of the generation
    int largest = -1;   // size number of the largest available size, -1 when none
    std::span<const CacheSlot> sizeSlots;
    CacheSlot slot(int n) const { return sizeSlots[size_t(n)]; }
};
AvailableSizes FindCachedSizes(const TVistaList &record, const QString &indexPath, const IndexLayout &layout);
AvailableSizes FindCachedSizes(const TVistaList &record, const IndexLayout &layout, CacheFileSession &caches);

// Where an entry's image lies, from its header; no image bytes are read.
struct CacheEntryLocation {
    QByteArray header;  // lookupHeaderBytes from the entry's start
    QString entryName;
    QByteArray nameBytes;
    qint64 dataAt = 0;
    quint32 dataSize = 0; // 0: no data (all bits set counts as 0)
    qint64 entryEnd = 0;  // where the entry's stated size ends
};
// The entry at entryOffset; a Failure with code::Silent when it has no signature. A mapped
// file gives header and name in one view.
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
std::vector<IndexSizeResolution> resolveIndexSizes(const DocumentState &document, SessionState &session, const TVistaList &record,
                                                   const QString &indexPath, const IndexLayout &layout);
std::vector<IndexSizeResolution> resolveIndexSizes(const DocumentState &document, SessionState &session, const TVistaList &record,
                                                   const IndexLayout &layout, CacheFileSession &caches);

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
// With caches, the file comes from the session.
std::optional<CacheEntryImage> ReadCacheEntryImage(const DocumentState &document, SessionState &session, qint64 entryOffset,
                                                   const QString &cachePath, const CacheLayout &layout,
                                                   CacheFileSession *caches = nullptr);

} // namespace glintra
