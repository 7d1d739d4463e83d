#pragma once
// The walk over an index's entries, one for every generation: its header, every slot the file
// holds (past the count the header states too: a header that states fewer, 0 in a half-written
// file, hides no entry), the listing rules, a count of listed entries per size and why the
// walk ended. It makes no rows: each listed entry goes to a callback.

#include "core/le_fields.h"
#include "formats/thumbcache/index_entry.h"

#include <QString>

#include <functional>

namespace glintra {

class ByteSource;

enum class IndexWalkEnd {
    NoHeader,   // the file is shorter than its header: nothing was walked
    EndOfSlots, // every whole slot the file holds was walked
    ReadFailed, // the system failed a read (readError, at failedAt)
};

struct IndexWalkResult {
    IndexWalkEnd end = IndexWalkEnd::NoHeader;
    qint32 kind = 0;          // the rows' item kind: the layout's, or the header's value at 8
    int listed = 0;
    int pastStatedCount = 0;  // listed entries past the slot count the header states
    std::array<int, CacheSlotCount> sizeCounts{}; // listed entries with each size cached
    qint64 walkedBytes = 0;   // from the first slot to where the walk ended
    int readError = 0;        // errno of a failed read
    qint64 failedAt = -1;
};

// One listed entry.
struct ListedIndexEntry {
    qint64 offset = 0;
    qint32 kind = 0; // as IndexWalkResult::kind
    IndexEntry entry;
    IndexListing listing = IndexListing::Sizes; // Sizes or NoImage
    QString sizes;                              // the sizes text, for IndexListing::Sizes
    bool pastStatedCount = false;               // past the slot count the header states
};

struct IndexWalkCallbacks {
    // The layout's header bytes, before any entry.
    std::function<void(Bytes header)> onHeader;
    // How many entries the header says are used, as far as the file holds them.
    std::function<void(int expected)> onEstimate;
    std::function<void(const ListedIndexEntry &entry)> onEntry;
    // After each block of slots: bytes walked of slotBytes (a walk over gigabytes of zeros
    // lets a window's events through).
    std::function<void(qint64 walked, qint64 slotBytes)> onBlock;
};

IndexWalkResult walkIndex(const ByteSource &file, const IndexLayout &layout, const IndexWalkCallbacks &callbacks);

} // namespace glintra
