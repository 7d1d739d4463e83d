#pragma once
// The names under which the CLI prints a row and its item record, in one place for CSV and
// JSON. The names are a contract: added to, never renamed.

#include "model/item_records.h"
#include "viewer/cache_lookup.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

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

struct RecordField {
    const char *key;
    QJsonValue (*value)(const TAList &record);
};

// The list's three column texts.
inline constexpr const char *kRowColumns[] = {"number", "name", "modified"};
// The item record's fields under their own names.
extern const RecordField kRecordFields[13];
// What --decode adds.
inline constexpr const char *kDecodeColumns[] = {"width", "height", "decodeResult"};
// Only on a damaged entry's row: true.
inline constexpr const char *kDamagedKey = "damaged";
// Index rows only.
inline constexpr const char *kCacheOffsetsKey = "cacheOffsets";
inline constexpr const char *kSizesKey = "sizes";

// How a row's texts go into its values: as read (CSV escapes them as it prints) or ready for
// JSON (withoutLoneSurrogates: Qt writes an unpaired surrogate half as a \udXXX escape, which
// strict JSON readers refuse).
using TextForm = QString (*)(const QString &text);
QString asRead(const QString &text);

// The CSV header: row columns, record fields, and the decode columns when asked for.
QStringList csvColumns(bool decode);
// The record's fields, and cacheOffsets when it is an index record.
QJsonObject recordFields(const TAList &record, const TVistaList *index, TextForm text);
// Per cached size of an index row: its database and the entry found there.
QJsonArray sizesJson(const std::vector<IndexSizeResolution> &sizes, TextForm text);

} // namespace glintra::cli
