#pragma once
// One index entry, parsed from bytes by its layout, and whether the walk lists it.

#include "core/le_fields.h"
#include "formats/thumbcache/index_layout.h"

#include <QString>

#include <array>

namespace glintra {

struct IndexEntry {
    std::array<quint8, 8> hash{};
    std::array<quint32, CacheSlotCount> offsets{}; // all bits set counts as 0 (not cached)
    quint32 flags = 0;
    quint64 filetime = 0;
};

// The name of the entry's 32-bit value at off, as the entry details name it: the flags, a size's
// cache offset, else "unknown".
QString indexEntryFieldName(const IndexLayout &layout, qint64 off);

// bytes holds at least layout.entryLength bytes.
IndexEntry parseIndexEntry(Bytes bytes, const IndexLayout &layout);

// The row's sizes text (" 32x32 96x96"), without the listing rules.
QString sizesText(const std::array<quint32, CacheSlotCount> &offsets, const IndexLayout &layout);

enum class IndexListing { NotListed, Sizes, NoImage };
// What the walk lists for the entry; sizes receives the text for IndexListing::Sizes.
IndexListing listIndexEntry(const IndexEntry &entry, const IndexLayout &layout, QString &sizes);

} // namespace glintra
