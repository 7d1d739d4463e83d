/*
 * Follows the offsets of an index record into the cache databases beside the index and reads the
 * entries found there. FindCachedSizes checks only that a database exists, resolveIndexSizes reads
 * entry headers, and ReadCacheEntryImage fetches one image; the last two share locateCacheEntry.
 * An offset of 0 in a record means that the size is not cached. CacheFileSession remembers paths,
 * existence and open files across lookups, and the overloads without a session make one that lasts
 * for a single call. Failures are logged under the document's path.
 */
#include "viewer/cache_lookup.h"

#include "core/byte_source.h"
#include "formats/image/placeholder.h"
#include "formats/thumbcache/cache_entry.h"
#include "model/viewer_state.h"

#include <QDir>
#include <QFileInfo>

namespace glintra {

namespace {

// A read (unmapped) lookup takes the header and a name up to this long in one read: entry
// names are hashes of a few dozen bytes.
constexpr qint64 kCommonNameBytes = 256;

// Image bytes beyond this are not an entry of a thumbnail cache (the largest are a few MB).
constexpr quint32 kMaxEntryImage = 256u * 1024 * 1024;

const QString kEntryHeader = QStringLiteral("cache entry header");
const QString kEntryImage = QStringLiteral("cache entry image");

// Makes a copy, so the result stays valid after the view it came from is gone.
QByteArray toByteArray(Bytes bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// The lookup's failures are logged under the index; their offsets lie in the cache.
Failure inFile(Failure failure, const QString &cachePath)
{
    // A negative offset points to no place in the cache, so the failure's file is left as it was.
    if (failure.offset >= 0)
        failure.file = cachePath;
    return failure;
}

} // namespace

QString cachePrefixForIndex(const QString &indexPath)
{
    // The whole file name must match, in any case: ICONCACHE_IDX.DB gives "iconcache_", but "copy
    // of iconcache_idx.db" gives "thumbcache_".
    return QFileInfo(indexPath).fileName().compare(QLatin1String("iconcache_idx.db"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("iconcache_")
        : QStringLiteral("thumbcache_");
}

QString cacheFileForSlot(const QString &folder, const QString &prefix, CacheSlot slot)
{
    return QDir(folder).filePath(prefix + QLatin1String(sizeFileTag(slot)) + QStringLiteral(".db"));
}

CacheFileSession::CacheFileSession(const QString &indexPath, ByteSource::Access access) : access_(access)
{
    // Without an index the folder stays empty, so every slot has an empty path and does not exist;
    // lookups by path still work.
    if (indexPath.isEmpty())
        return;
    folder_ = QFileInfo(indexPath).absolutePath();
    prefix_ = cachePrefixForIndex(indexPath);
}

const QString &CacheFileSession::path(CacheSlot slot)
{
    SlotFacts &facts = slots_[slot];
    // The flag is separate because an empty path is also an answer worth keeping. The returned
    // reference points into slots_ and is valid as long as the session.
    if (!facts.pathKnown) {
        facts.path = folder_.isEmpty() ? QString() : cacheFileForSlot(folder_, prefix_, slot);
        facts.pathKnown = true;
    }
    return facts.path;
}

bool CacheFileSession::exists(CacheSlot slot)
{
    SlotFacts &facts = slots_[slot];
    // An unset optional means not asked yet. Once found, the answer stands for the whole session,
    // even if the database appears or goes later.
    if (!facts.exists)
        facts.exists = !path(slot).isEmpty() && QFileInfo::exists(path(slot));
    return *facts.exists;
}

const ByteSource *CacheFileSession::file(const QString &path)
{
    // Paths are compared as plain text, so two spellings of one file are opened separately. A
    // source that failed to open is kept as well and answers null without another try.
    for (const auto &[known, source] : files_)
        if (known == path)
            return source->isOpen() ? source.get() : nullptr;
    auto source = std::make_unique<ByteSource>();
    source->open(path, access_);
    // The sources are held by unique_ptr, so pointers already handed out stay valid when the
    // vector grows.
    files_.emplace_back(path, std::move(source));
    return files_.back().second->isOpen() ? files_.back().second.get() : nullptr;
}

const ByteSource *CacheFileSession::file(CacheSlot slot)
{
    SlotFacts &facts = slots_[slot];
    // Three states: unset is not tried, null is tried and failed, anything else is the open file.
    if (!facts.file)
        facts.file = file(path(slot));
    return *facts.file;
}

AvailableSizes FindCachedSizes(const TVistaList &record, const QString &indexPath, const IndexLayout &layout)
{
    CacheFileSession caches(indexPath);
    return FindCachedSizes(record, layout, caches);
}

AvailableSizes FindCachedSizes(const TVistaList &record, const IndexLayout &layout, CacheFileSession &caches)
{
    AvailableSizes sizes;
    // This is a view and not a copy: the storage behind layout.sizes must outlive the result,
    // since slot() reads through it.
    sizes.sizeSlots = layout.sizes;
    sizes.count = int(layout.sizes.size());
    for (int n = 0; n < sizes.count; ++n) {
        const CacheSlot slot = sizes.slot(n);
        if (record.cacheOffsets[slot] == 0 || !caches.exists(slot))
            continue;
        sizes.offsets[size_t(n)] = record.cacheOffsets[slot];
        sizes.paths[size_t(n)] = caches.path(slot);
        // Sizes run from smallest to largest, so the last hit wins. With offsets for sizes 1 and
        // 3, largest is 3; if the database of size 3 is missing, its offset stays 0 and largest is
        // 1.
        sizes.largest = n;
    }
    return sizes;
}

Expected<CacheEntryLocation> locateCacheEntry(const ByteSource &file, qint64 entryOffset, const CacheLayout &layout)
{
    if (entryOffset < 0 || entryOffset >= file.size())
        return failureAt(code::EntrySeek, kEntryHeader, entryOffset);
    // Mapped, a view costs nothing: header and the longest name we keep in one. Read, the
    // header and a name of common length in one read, a longer name in a second.
    const qint64 nameRoom = file.isMapped() ? kMaxEntryNameBytes : kCommonNameBytes;
    // Near the end of the file the view can be shorter than asked, so the steps below go by
    // bytes.size().
    Bytes bytes = file.view(entryOffset, std::max(layout.lookupHeaderBytes, layout.headerLength + nameRoom));
    CacheEntryLocation entry;
    entry.header = toByteArray(bytes.first(std::min<size_t>(bytes.size(), size_t(layout.lookupHeaderBytes))));
    // A header shorter than lookupHeaderBytes is accepted as long as the fixed headerLength is
    // complete.
    if (entry.header.size() < layout.headerLength)
        return failureAt(code::EntryRead, kEntryHeader, entryOffset);
    const auto head = parseCacheEntryHead(asBytes(entry.header), layout);
    if (!head)
        return failureAt(code::Silent, kEntryHeader, entryOffset);
    // The length comes from the file, so it is capped before it decides how much is read.
    const qint64 nameLength = std::min<qint64>(head->nameLength, kMaxEntryNameBytes);
    // With a 56-byte header, a name of 200 bytes needs 256 and fits the first read of at least
    // 312. The second view starts at the same offset, so the name's position in it is unchanged.
    if (layout.headerLength + nameLength > qint64(bytes.size()) && !file.isMapped())
        bytes = file.view(entryOffset, layout.headerLength + nameLength);
    // Both clamps keep the subspan inside the view; a name cut off by the end of the file comes
    // back short and is not a failure.
    const size_t nameAt = std::min(bytes.size(), size_t(layout.headerLength));
    entry.nameBytes = toByteArray(bytes.subspan(nameAt, std::min(bytes.size() - nameAt, size_t(nameLength))));
    entry.entryName = cacheEntryName(asBytes(entry.nameBytes));
    entry.dataSize = lookupDataSize(*head);
    // Computed from header fields and not checked against the file here; whoever reads the image
    // must check it first.
    entry.dataAt = entryOffset + lookupImageOffset(layout, *head);
    entry.entryEnd = entryOffset + qint64(head->size);
    return entry;
}

std::vector<IndexSizeResolution> resolveIndexSizes(const DocumentState &document, SessionState &session, const TVistaList &record,
                                                   const QString &indexPath, const IndexLayout &layout)
{
    CacheFileSession caches(indexPath);
    return resolveIndexSizes(document, session, record, layout, caches);
}

// Sizes without an offset are left out, so the result can be shorter than layout.sizes. A size
// whose database cannot be opened is still returned, with available false and no entry, and that
// is not logged.
std::vector<IndexSizeResolution> resolveIndexSizes(const DocumentState &document, SessionState &session, const TVistaList &record,
                                                   const IndexLayout &layout, CacheFileSession &caches)
{
    std::vector<IndexSizeResolution> out;
    for (CacheSlot slot : layout.sizes) {
        if (record.cacheOffsets[slot] == 0)
            continue;
        IndexSizeResolution r{slot, record.cacheOffsets[slot], caches.path(slot), false, std::nullopt};
        const ByteSource *file = caches.file(slot);
        r.available = file != nullptr;
        if (file) {
            // A failed lookup is logged and leaves entry unset, but the size keeps its place in
            // the result and the loop goes on.
            auto located = locateCacheEntry(*file, r.offset, cacheLayoutForIndex(layout));
            if (located)
                r.entry = std::move(*located);
            else
                session.errors.logFailure(inFile(located.failure(), r.cachePath), document.documentPath);
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::optional<CacheEntryImage> ReadCacheEntryImage(const DocumentState &document, SessionState &session, qint64 entryOffset,
                                                   const QString &cachePath, const CacheLayout &layout, CacheFileSession *caches)
{
    // For failures before the header is read: the caller gets nothing. noImage below serves the
    // later ones and returns the entry with an empty image.
    const auto fail = [&](const Failure &failure) {
        session.errors.logFailure(inFile(failure, cachePath), document.documentPath);
        return std::nullopt;
    };
    // Declared at function level because source may point to it until the function returns.
    ByteSource own;
    const ByteSource *source = nullptr;
    // An empty path leaves source null and is reported as a cache that could not be opened.
    if (!cachePath.isEmpty())
        source = caches ? caches->file(cachePath) : (own.open(cachePath) ? &own : nullptr);
    if (!source)
        return fail(failureOf(code::EntryOpen));
    const ByteSource &file = *source;
    const auto location = locateCacheEntry(file, entryOffset, layout);
    if (!location)
        return fail(location.failure());
    // From here on the header is read: it goes back to the caller even when the image cannot
    // be read, so that the entry's name and fields still show.
    CacheEntryImage entry{location->header, location->entryName, location->nameBytes, {}};
    const auto noImage = [&](const Failure &failure) {
        session.errors.logFailure(inFile(failure, cachePath), document.documentPath);
        return entry;
    };
    // No data is a normal state and logs nothing; the layout decides between the placeholder
    // picture and the noData flag.
    if (location->dataSize == 0) {
        if (layout.placeholderWhenEmpty)
            entry.image = noImagePlaceholder();
        else
            entry.noData = true;
        return entry;
    }
    if (location->dataAt < 0 || location->dataAt > file.size())
        return noImage(failureAt(code::EntrySeekImage, kEntryImage, location->dataAt));
    // Tested before reading, so a damaged size field cannot ask for a huge buffer.
    if (location->dataSize > kMaxEntryImage)
        return noImage(failureAt(code::EntryRead, kEntryImage, location->dataAt));
    // An image never reaches past its entry: a data size that claims more reads short.
    const qint64 readable = std::max<qint64>(0, location->entryEnd - location->dataAt);
    // For an entry at 1000 with size 500 and data at 1100, readable is 1500 - 1100 = 400. A stated
    // data size of 600 then reads at most 400 bytes and fails below. An entry that ends before its
    // data gives 0.
    QByteArray image = file.readAt(location->dataAt, std::min<qint64>(location->dataSize, readable));
    // A partial image is dropped as a whole, so the image returned is either complete or empty.
    if (image.size() < qint64(location->dataSize))
        return noImage(failureAt(code::EntryShortImage, kEntryImage, location->dataAt));
    entry.image = std::move(image);
    return entry;
}

} // namespace glintra
