#pragma once
// The two CRC-64s Windows stores in every cache entry header: one over the header before it,
// one over (samples of) the image. Verified for one entry at a time: from the file when a row
// is shown, or from the bytes a cache listing's walk holds (see
// ListedEntryBytes, cache_walk.h); a listing nobody verifies reads headers only.

#include "core/le_fields.h"
#include "formats/thumbcache/cache_layout.h"

#include <QString>

#include <functional>
#include <optional>

namespace glintra {

class ByteSource;

// The header checksum: over the header up to its checksum field, from all one bits.
quint64 cacheHeaderChecksum(Bytes header, const CacheLayout &layout);

// The data checksum of length bytes: up to 1024 bytes the CRC of them all; beyond, the CRC of
// the first 1024 XOR a CRC chained over the 4-byte samples at 1024, 1424, 1824, ... (every 400
// bytes while 4 remain). read(offset, length) gives the bytes in pieces of its choosing, so a
// large image need not be held whole; a short piece counts as the end of the data.
inline constexpr qint64 kDataChecksumHead = 1024;
inline constexpr qint64 kDataChecksumStride = 400;
quint64 cacheDataChecksum(qint64 length, const std::function<Bytes(qint64 offset, qint64 length)> &read);
quint64 cacheDataChecksum(Bytes data);

struct StoredChecksum {
    quint64 stored = 0;
    quint64 computed = 0;
    bool ok() const { return stored == computed; }
};

struct EntryChecksums {
    StoredChecksum header;
    StoredChecksum data;
    // The image the data checksum was taken over ends before its stated size: the entry or the
    // file ends first.
    // Such a data checksum never counts as matching.
    bool dataCut = false;
    bool headerOk() const { return header.ok(); }
    bool dataOk() const { return !dataCut && data.ok(); }
    bool ok() const { return headerOk() && dataOk(); }
};

// The entry at entryOffset of a cache in layout's generation: its stored checksums and what
// its bytes give. The image is the one a lookup reads (data size 0xFFFFFFFF counts as none),
// never read past the entry. Nothing when no entry header is there.
std::optional<EntryChecksums> verifyEntryChecksums(const ByteSource &file, qint64 entryOffset, const CacheLayout &layout);

// The same for an entry already in memory: entry holds its bytes from its start, up to its
// stated size or the end of the file, whichever comes first.
std::optional<EntryChecksums> verifyHeldEntry(Bytes entry, const CacheLayout &layout);

// A checksum as the details tree and the CLI show it: the 8 bytes in file order, in
// upper-case hexadecimal ("0x" in front for the tree).
QString checksumHex(quint64 value);

} // namespace glintra
