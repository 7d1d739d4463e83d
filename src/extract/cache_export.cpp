/*
 * Copies one cache entry's image into a new file and, for an index row, decides which entry to
 * use. exportIndexRow walks the row's offsets and passes candidates to ExportCacheEntry, which
 * locates the entry, checks its data range, reads and sniffs the bytes, and writes them under a
 * free name. An empty result means no file: failures go to session.errors first, while an entry
 * with nothing to export ends without a log entry.
 */
#include "extract/cache_export.h"

#include "extract/output_names.h"
#include "formats/image/sniff.h"
#include "formats/thumbcache/cache_entry.h"
#include "model/viewer_state.h"
#include "viewer/cache_lookup.h"

#include <algorithm>

namespace glintra {

namespace {

const QString kEntryImage = QStringLiteral("cache entry image");

// The bytes an entry's file is named after: its hash, or, in the Windows 8 layout, the first
// four bytes of its name.
QByteArray namingBytes(const CacheEntryLocation &entry, const CacheLayout &layout)
{
    if (layout.imagePosition == ImagePositionRule::AfterNameAndPadding)
        return entry.nameBytes.left(4);
    return entry.header.mid(kEntryHashAt, 8);
}

// Tests the first two bytes in either letter case, so "bm" passes too. The size check must come
// first, since image[1] needs two bytes.
bool isWholeBitmap(const QByteArray &image)
{
    return image.size() >= 2 && QChar(image[0]).toUpper() == QLatin1Char('B') && QChar(image[1]).toUpper() == QLatin1Char('M');
}

} // namespace

std::optional<WrittenFile> ExportCacheEntry(const DocumentState &document, SessionState &session, qint64 entryOffset,
                                            const QString &cachePath, const QString &folder, const CacheLayout &layout,
                                            CacheFileSession *caches)
{
    const auto fail = [&](Failure failure) -> std::optional<WrittenFile> {
        // A failure that carries an offset but no file name gets the cache's path, so the logged
        // offset can be traced to a file.
        if (failure.file.isEmpty() && failure.offset >= 0)
            failure.file = cachePath;
        session.errors.logFailure(failure, document.documentPath);
        return std::nullopt;
    };
    // Declared outside the condition because file may point at it until the function returns.
    ByteSource own;
    const ByteSource *file = caches ? caches->file(cachePath) : (own.open(cachePath) ? &own : nullptr);
    if (!file)
        return fail(failureOf(code::ExportOpen, cachePath));
    const auto location = locateCacheEntry(*file, entryOffset, layout);
    if (!location) {
        Failure failure = location.failure();
        if (failure.code == code::Silent)
            return std::nullopt;
        // The lookup's codes become this export's own: a failed seek stays a seek, anything else
        // counts as an unreadable header.
        failure.code = failure.code == code::EntrySeek ? code::ExportSeekEntry : code::ExportReadHeader;
        return fail(failure);
    }
    if (location->dataSize == 0)
        return std::nullopt;
    if (location->dataAt < 0 || location->dataAt >= file->size())
        return fail(failureAt(code::ExportSeekImage, kEntryImage, location->dataAt));
    // The image never reaches past its entry: a data size that claims more reads short.
    const qint64 readable = std::max<qint64>(0, location->entryEnd - location->dataAt);
    // With dataAt 1000, entryEnd 1500 and dataSize 800, readable is 500, so 500 bytes are read and
    // the size test below reports a short image.
    const QByteArray image = file->readAt(location->dataAt, std::min<qint64>(location->dataSize, readable));
    if (image.size() < qint64(location->dataSize))
        return fail(failureAt(code::ExportShort, kEntryImage, location->dataAt));
    const QString type = SniffImageType(asBytes(image).first(std::min<size_t>(12, size_t(image.size()))));
    if (type == QLatin1String(".bmp") && !isWholeBitmap(image))
        return std::nullopt;

    QString hex = QString::fromLatin1(namingBytes(*location, layout).toHex().toUpper());
    WrittenFile out;
    out.path = freeName(withTrailingSeparator(folder) + QLatin1Char('_') + hex + kThumbSuffix + type);
    if (auto failure = writeNewFile(out.path, image, code::ExportCreate, code::ExportWrite, code::ExportClose))
        return fail(*failure);
    out.source = cachePath;
    out.offset = location->dataAt;
    out.size = image.size();
    out.sha256 = sha256Of(image);
    return out;
}

std::optional<WrittenFile> exportIndexRow(const DocumentState &document, SessionState &session, const TVistaList &record,
                                          const IndexLayout &layout, const QString &folder, CacheFileSession &caches, IndexExportMiss *miss)
{
    const CacheLayout &cacheLayout = cacheLayoutForIndex(layout);
    IndexExportMiss reached = IndexExportMiss::NoEntryNamed;
    for (auto slot = layout.sizes.rbegin(); slot != layout.sizes.rend(); ++slot) {
        const quint32 offset = record.cacheOffsets[*slot];
        if (offset == 0)
            continue;
        if (!caches.exists(*slot)) {
            // Relies on the order of the enumerators: once a larger size has reached NoImage, a
            // smaller size without a cache must not lower the answer to NoCacheBeside.
            reached = std::max(reached, IndexExportMiss::NoCacheBeside);
            continue;
        }
        reached = IndexExportMiss::NoImage;
        if (auto written = ExportCacheEntry(document, session, offset, caches.path(*slot), folder, cacheLayout, &caches))
            return written;
    }
    if (miss)
        *miss = reached;
    return std::nullopt;
}

} // namespace glintra
