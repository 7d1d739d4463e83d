#pragma once
// Lists a thumbnail-cache database: its header summary, then one row per entry with an image.

#include "core/le_fields.h"
#include "formats/thumbcache/cache_walk.h"

#include <array>
#include <optional>

namespace glintra {

struct DocumentState;
struct SessionState;
class ByteSource;
class DetailsTree;
class UiTexts;

// The "File Header" root with the signature and the five values after it; header24 was read
// at offset at of the file.
void ShowCacheFileHeader(DetailsTree &tree, const UiTexts &texts, Bytes header24, qint64 at, const FileHeaderFields &names);

// The walk of any generation made rows of; returns the number of listed entries, or nothing
// when the 24-byte header cannot be read (the file is then no cache after all). The entries
// the listing rules pass over are counted in document.entriesWithoutImage, and listed when
// document.listEntriesWithoutImage is set: as rows without bytes, marked noImageData, or as any
// row where a nameless entry holds a picture. onListed, when set, gets each listed entry's
// bytes by row number, on the walk's thread (see ListedEntryBytes).
std::optional<int> readCacheDatabase(DocumentState &document, SessionState &session, const ByteSource &file,
                                     const CacheLayout &layout, const ListedEntryBytes &onListed = {},
                                     CacheWalkResult *walk = nullptr);

} // namespace glintra
