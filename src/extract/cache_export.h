#pragma once
// Copying one cache entry's image into a file of its own, byte for byte as stored, and the
// export of an index row from the largest cache beside the index that yields a file.

#include "extract/written_file.h"
#include "formats/thumbcache/cache_layout.h"
#include "formats/thumbcache/index_layout.h"

#include <optional>

namespace glintra {

struct DocumentState;
struct SessionState;
struct TVistaList;
class CacheFileSession;

namespace code {
// Exporting a cache entry.
inline constexpr int ExportOpen = 602;
inline constexpr int ExportSeekEntry = 603;
inline constexpr int ExportReadHeader = 604;
inline constexpr int ExportSeekImage = 605;
inline constexpr int ExportRead = 606;
inline constexpr int ExportShort = 607;
inline constexpr int ExportCreate = 608;
inline constexpr int ExportWrite = 610;
inline constexpr int ExportClose = 613;
} // namespace code

// Writes the image of the entry at entryOffset of cachePath into folder, named "_" + the
// layout's naming bytes in hexadecimal (the hash; a Windows 8 entry's first two name
// characters) + "_thmb" + the sniffed type. A name already taken gives its MakeUniqueName
// variant: entries sharing a name never overwrite each other or an earlier extraction.
// Nothing without a signature, without data, or for a bitmap that is not a whole "BM" file
// (silently); other failures are logged under the document path. With caches, the cache file
// comes from the session.
std::optional<WrittenFile> ExportCacheEntry(const DocumentState &document, SessionState &session, qint64 entryOffset,
                                            const QString &cachePath, const QString &folder, const CacheLayout &layout,
                                            CacheFileSession *caches = nullptr);

// How far an index row's export got when it wrote no file.
enum class IndexExportMiss {
    NoEntryNamed,  // every size's offset is 0
    NoCacheBeside, // no cache the row names is beside the index
    NoImage,       // the entries were tried: unreadable, or without image data
};

// An index row's image from the caches beside the index, the largest size first, down to the
// first export that writes a file; miss, when given, says why none was written.
std::optional<WrittenFile> exportIndexRow(const DocumentState &document, SessionState &session, const TVistaList &record,
                                          const IndexLayout &layout,
                                          const QString &folder, CacheFileSession &caches, IndexExportMiss *miss = nullptr);

} // namespace glintra
