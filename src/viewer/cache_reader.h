#pragma once
// Lists a thumbnail-cache database: its header summary, then one row per entry with an image.

#include "core/le_fields.h"
#include "formats/thumbcache/cache_layout.h"

#include <array>
#include <optional>

namespace glintra {

struct ViewerState;
class ByteSource;
class DetailsTree;
class UiTexts;

// The names of the six fields of a cache or index file header.
using FileHeaderNames = std::array<const char *, 6>;

// The "File Header" root with the signature and the five values after it; header24 was read
// at offset at of the file.
void ShowCacheFileHeader(DetailsTree &tree, const UiTexts &texts, Bytes header24, qint64 at, const FileHeaderNames &names);

// How a walk ended: what tells an empty cache from one whose entries cannot be found.
struct CacheWalk {
    enum class End { NotStarted, EndOfEntries, NoEntryAt };
    End end = End::NotStarted; // NotStarted: the file is too short for the version it states
    qint64 position = -1;      // where the walk stopped
    int walked = 0;            // entries passed, listed or not
    int withoutImage = 0;      // entries the listing rules pass over, listed or not
    bool mapped = false;       // read from the file's mapping rather than through a buffer
};

// One walk for every generation; returns the number of listed entries, or nothing when the
// 24-byte header cannot be read (the file is then no cache after all). The entries the listing
// rules pass over are counted in state.entriesWithoutImage, and listed when
// state.listEntriesWithoutImage is set: as rows without bytes, marked noImageData, or as any
// row where a nameless entry holds a picture.
std::optional<int> readCacheDatabase(ViewerState &state, const ByteSource &file, const CacheLayout &layout,
                                     CacheWalk *walk = nullptr);

} // namespace glintra
