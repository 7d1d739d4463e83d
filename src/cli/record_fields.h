#pragma once
// The keys of the CLI's JSON documents (list, details) and the JSON values of a listed row that
// are more than a value: an index row's cache offsets and sizes, an entry's checksums. The
// keys are a contract: added to, never renamed.

#include "formats/thumbcache/entry_checksum.h"
#include "model/item_records.h"
#include "viewer/cache_lookup.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace glintra::cli {

// The JSON document: {"path", "kind", "rows": [...]}.
inline constexpr const char *kDocumentPathKey = "path";
inline constexpr const char *kDocumentKindKey = "kind";
inline constexpr const char *kDocumentRowsKey = "rows";

// details --json: {"path", "kind", "row" (with --row), "nodes": [...]}; each node holds its
// text as "value", the raw field it shows ("name", "offset", "length"; null on a node that is
// no raw value), "file" when the offset lies in another file than the document, "stream" and
// "streamOffset" when it lies in a compound-file stream, and its "children".
inline constexpr const char *kDetailsRowKey = "row";
inline constexpr const char *kDetailsNodesKey = "nodes";
inline constexpr const char *kNodeValueKey = "value";
inline constexpr const char *kNodeNameKey = "name";
inline constexpr const char *kNodeOffsetKey = "offset";
inline constexpr const char *kNodeLengthKey = "length";
inline constexpr const char *kNodeFileKey = "file";
inline constexpr const char *kNodeStreamKey = "stream";
inline constexpr const char *kNodeStreamOffsetKey = "streamOffset";
inline constexpr const char *kNodeChildrenKey = "children";

// The keys of a listed row whose values are written here (list_columns holds every other).
// Index rows only.
inline constexpr const char *kCacheOffsetsKey = "cacheOffsets";
inline constexpr const char *kSizesKey = "sizes";
// Cache rows, and each cache entry an index row's sizes find: {"data", "header"}, each
// {"computed", "ok", "stored"} (the checksum's 8 bytes in file order, in hexadecimal).
inline constexpr const char *kChecksumsKey = "checksums";

class JsonWriter;
// cacheOffsets: an index record's offset per size slot. The first nine slots for the
// generations that have no others, so their rows read as they always did; all of them else.
void writeCacheOffsets(JsonWriter &json, const TVistaList &index, const IndexLayout &layout);
// checksums: what an entry stores and what its bytes give.
void writeChecksums(JsonWriter &json, const EntryChecksums &sums);
// sizes: per cached size of an index row, its database and the entry found there, with that
// entry's checksums where they were verified (checksums: one per size, or empty).
void writeSizes(JsonWriter &json, const std::vector<IndexSizeResolution> &sizes,
                const std::vector<std::optional<EntryChecksums>> &checksums);

} // namespace glintra::cli
