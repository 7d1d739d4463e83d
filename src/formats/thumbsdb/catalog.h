#pragma once
// The Catalog stream of a Thumbs.db: header, entries, and the stream name of each entry.

#include "core/le_fields.h"

#include <QString>

#include <optional>

namespace glintra {

// How the catalog key splits the generations; stated once for the reader, the
// thumbnail decoder and the fixture generator.
struct CatalogRegion {
    quint32 maxKey;       // the region holds keys up to and including this value
    quint32 defaultSize;  // thumbnail width and height when the header holds none (0: read)
    qint64 firstEntry;    // offset of the first entry in the Catalog stream
    const char *prefix;   // put before the reversed index digits of a stream name
};

inline constexpr CatalogRegion kCatalogRegions[] = {
    {0x80001, 124, 8, "0"},
    {0xFFFFF, 120, 8, ""},
    {0xFFFFFFFF, 0, 16, ""},
};
static_assert(kCatalogRegions[0].maxKey < kCatalogRegions[1].maxKey && kCatalogRegions[1].maxKey < kCatalogRegions[2].maxKey);
static_assert(kCatalogRegions[2].firstEntry == 16, "width and height take offsets 8 and 12");

const CatalogRegion &catalogRegion(quint32 key);

// Catalog entries: a length, an index, a FILETIME, then a UTF-16 name ended by a zero unit.
inline constexpr qint64 kEntryFixedLength = 16;
inline constexpr qint64 kEntryNameUnits = 272;
inline constexpr qint64 kEntryMaxLength = kEntryFixedLength + 2 * kEntryNameUnits;
static_assert(kEntryMaxLength == 560);

struct CatalogHeader {
    quint16 headerWord = 0;
    quint16 version = 0;
    quint32 key = 0;
    qint32 entryCount = 0;
    quint32 width = 0;
    quint32 height = 0;
    qint64 firstEntry = 0;
};

struct CatalogEntry {
    qint64 offset = 0;
    quint32 length = 0;
    quint32 index = 0;
    quint64 filetime = 0;
    QString name;
};

std::optional<CatalogHeader> parseCatalogHeader(Bytes catalog);
// The entry at offset, or nothing when its length is outside 16..560 or it runs past the end.
// Without withName the name is left empty: walks that only look for an index skip decoding it.
std::optional<CatalogEntry> parseCatalogEntry(Bytes catalog, qint64 offset, bool withName = true);
// The entry index a stream name stands for, when some index produces exactly that name.
std::optional<quint32> indexOfStreamName(const QString &streamName, quint32 catalogKey);

// Prefix, then the decimal digits of the index in reverse order: 123 gives "321".
QString MakeStreamName(quint32 index, quint32 catalogKey);
// The same characters written into out, for walks that keep them without a QString; returns
// their count.
inline constexpr int kStreamNameMaxUnits = 11;
int streamNameUnits(quint32 index, quint32 catalogKey, char16_t (&out)[kStreamNameMaxUnits]);

} // namespace glintra
