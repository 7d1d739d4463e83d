#pragma once
// The walk over a cache's entries, one for every generation: where it starts (the layout's
// rule), where it ends (no entry where one should be, an entry reaching past the file, the
// header's end bound), which entries it lists and why it stopped. It makes no rows: each
// listed entry goes to a callback, and whoever makes rows of them paces its own progress.

#include "core/le_fields.h"
#include "formats/thumbcache/cache_entry.h"

#include <functional>

namespace glintra {

class ByteSource;

// Why a walk ended.
enum class CacheWalkEnd {
    NoHeader,     // the file is shorter than the file header: no cache after all
    NotStarted,   // the file is too short for the version it states: nothing is listed
    EndOfEntries, // at the end of the file, or at the header's bound
    NoEntryAt,    // no entry where one should be, before the end
};

struct CacheWalkResult {
    CacheWalkEnd end = CacheWalkEnd::NotStarted;
    qint64 position = -1; // where the walk stopped
    int walked = 0;       // entries passed, listed or not
    int listed = 0;       // entries handed to onEntry
    int withoutImage = 0; // entries the listing rules pass over, listed or not
    bool mapped = false;  // read from the file's mapping rather than through a buffer
};

// One listed entry. The views last until the callback returns.
struct ListedCacheEntry {
    qint64 pos = 0; // the entry's offset in the file
    CacheEntryHead head;
    Bytes name;           // up to kMaxEntryNameBytes of its name
    Bytes sniff;          // the first bytes of its image; none when noImage
    bool noImage = false; // passed over by the listing rules for want of an image, listed on request
};

// A listed entry's whole bytes (none above 1 MiB: those are left to a read of their own),
// numbered from 0 in listing order. Called on the walk's thread, which for a large cache is
// not the caller's: it must touch nothing but its own data until the walk returns.
using ListedEntryBytes = std::function<void(int listed, Bytes entry, const CacheLayout &layout)>;

struct CacheWalkCallbacks {
    // The file header (kCacheFileHeaderLength bytes), before any entry.
    std::function<void(Bytes header)> onHeader;
    // Each listed entry, in file order, on the caller's thread.
    std::function<void(const ListedCacheEntry &entry)> onEntry;
    // How many entries the walk expects to list in all, once a few entries have told it.
    std::function<void(int expected)> onEstimate;
    // Called on the caller's thread while it waits for the walk's next entries.
    std::function<void()> whileWaiting;
    ListedEntryBytes onListedBytes;
};

// The entries the listing rules pass over are counted, and listed (marked noImage unless they
// hold a picture all the same) when listAll is set. A cache of some megabytes is walked on a
// thread of its own while the caller's thread takes the entries; any exception from a
// callback stops the walk and is passed on.
CacheWalkResult walkCache(const ByteSource &file, const CacheLayout &layout, bool listAll, const CacheWalkCallbacks &callbacks);

} // namespace glintra
