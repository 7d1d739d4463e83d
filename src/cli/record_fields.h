#pragma once
// The names under which the CLI prints a row and its item record, in one place for CSV and
// JSON. The names are a contract: added to, never renamed.

#include "formats/thumbcache/entry_checksum.h"
#include "model/item_records.h"
#include "viewer/cache_lookup.h"

#include <QStringList>

#include <array>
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

// One value of a row: a number, a text, true or false, or none (a CSV column the row has no
// value in, a JSON key it leaves out).
struct FieldValue {
    enum class Type : quint8 { None, Number, Text, Boolean };
    Type type = Type::None;
    qint64 number = 0; // Boolean: 0 or 1
    CompactText text;  // as the row or record keeps it: no QString is made for the output

    static FieldValue ofNumber(qint64 n) { return {Type::Number, n, {}}; }
    static FieldValue ofText(const CompactText &s) { return {Type::Text, 0, s}; }
    static FieldValue ofText(const QString &s) { return {Type::Text, 0, CompactText(s)}; }
    static FieldValue ofBoolean(bool b) { return {Type::Boolean, b ? 1 : 0, {}}; }
};

struct RecordField {
    const char *key;
    FieldValue (*value)(const TAList &record);
};

// The list's three column texts.
inline constexpr const char *kRowColumns[] = {"number", "name", "modified"};
// The item record's fields under their own names.
extern const RecordField kRecordFields[13];
// What --decode adds.
inline constexpr const char *kDecodeColumns[] = {"width", "height", "decodeResult"};
// Only on a damaged entry's row: true.
inline constexpr const char *kDamagedKey = "damaged";
// Only on the row of a cache entry without image data (list --all-entries): true.
inline constexpr const char *kNoImageDataKey = "noImageData";
// Only on the row of an index slot past the slot count the header states: true.
inline constexpr const char *kBeyondHeaderCountKey = "beyondHeaderCount";
// Beside each FILETIME field, the same time in UTC (ISO 8601, "Z"); only where the field holds one.
inline constexpr const char *kModifiedUtcKey = "modifiedUtc";
inline constexpr const char *kDetailTextUtcKey = "detailTextUtc"; // an index row's time
// JSON, with --decode, on a row whose picture does not decode: the decodeResult in words.
inline constexpr const char *kDecodeTextKey = "decodeText";
// Index rows only.
inline constexpr const char *kCacheOffsetsKey = "cacheOffsets";
inline constexpr const char *kSizesKey = "sizes";
// Cache rows, and each cache entry an index row's sizes find: {"data", "header"}, each
// {"computed", "ok", "stored"} (the checksum's 8 bytes in file order, in hexadecimal).
inline constexpr const char *kChecksumsKey = "checksums";
// With --search-db, on a row whose id the database knows: {"fileName", "matchedBy",
// "modified", "modifiedFiletime", "path", "size", "workId"}.
inline constexpr const char *kOriginalFileKey = "originalFile";

// Every key of a listed row has a place: the CSV columns in their order (row columns, record
// fields, decode columns), then the keys only JSON prints.
enum RowPlace : int {
    kFirstRecordPlace = 3,
    kFirstDecodePlace = kFirstRecordPlace + 13,
    kDamagedPlace = kFirstDecodePlace + 3,
    kNoImageDataPlace,
    kBeyondHeaderCountPlace,
    kModifiedUtcPlace,
    kDetailTextUtcPlace,
    kDecodeTextPlace,
    kCacheOffsetsPlace,
    kSizesPlace,
    kChecksumsPlace,
    kOriginalFilePlace,
    kRowPlaces
};
// The key at each place.
const char *rowKey(int place);
// The places in the order of their keys, which is the order a JSON object holds them in.
const std::array<int, kRowPlaces> &jsonKeyOrder();
// The places of the CSV header: row columns, record fields, and the decode columns when asked for.
int csvColumnCount(bool decode);
// The CSV header line.
QStringList csvColumns(bool decode);

// The values of a row's places up to kCacheOffsetsPlace (cacheOffsets, sizes and checksums are
// written from the index record and the verification): the record's fields, the marks
// (damaged, noImageData, beyondHeaderCount) where the record has them, and detailTextUtc (the
// listing sets modifiedUtc, which depends on the row's text). Texts are kept as read: CSV
// escapes them as it prints, the JSON writer replaces lone surrogate halves.
using RowValues = std::array<FieldValue, kCacheOffsetsPlace>;
void fillRecordFields(RowValues &values, const TAList &record);
// The two marks' columns, which CSV adds after the others where a listing may hold marked rows
// (so the CSV of every other listing reads as before), and a row's values in them.
QStringList csvMarkColumns();
QString csvMarkValues(const RowValues &values);
// The UTC columns, last in every CSV listing (so the columns before them keep their places),
// and a row's values in them.
QStringList csvUtcColumns();
QString csvUtcValues(const RowValues &values);
// The record's FILETIME (its time key) in UTC; empty when it has none.
QString recordUtcTime(const TAList &record);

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
