#pragma once
// The columns of `list`, one row each: its text heading, CSV name and JSON key, how its value
// is taken from a listed row, and which listings show it. The text, CSV, JSON and JSON Lines
// printers all read this one table. CSV names and JSON keys are a contract: added, never renamed.

#include "formats/thumbcache/entry_checksum.h"
#include "model/compact_text.h"
#include "model/viewer_state.h"
#include "viewer/cache_lookup.h"

#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace glintra::cli {

class JsonWriter;

// One value of a row: a number, a text, true or false, or none (an empty CSV field, a JSON key
// left out). A flag is written in JSON only when it is set, in CSV as true or false.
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

// What --decode found for a row: its picture's size, or the code of why none shows.
struct Decoded {
    int code = 0;
    int width = 0;
    int height = 0;
};

// What makes a listing show a column in text and CSV (JSON writes every key that has a value).
enum ListMode : unsigned {
    kDecodedMode = 1u << 0,   // --decode
    kMarkedMode = 1u << 1,    // CSV of a listing that may hold marked rows (--all-entries, or one is marked)
    kNamedMode = 1u << 2,     // --search-db
    kFailingMode = 1u << 3,   // the text of --verify: the failing rows and their checksums
    kPathInRowsMode = 1u << 4, // CSV of several files, and JSON Lines: each row names its document
};

// One row as the columns read it. The listing fills what its output needs: the text output
// the row, its decoding and its original file; CSV and JSON the sizes and checksums too.
struct ListedRow {
    const DocumentState *document = nullptr;
    const ThumbnailRow *row = nullptr;
    unsigned modes = 0;
    const IndexLayout *layout = nullptr; // the document is an index of this layout
    const Decoded *decoded = nullptr;    // with --decode
    const TVistaList *index = nullptr;   // an index row's record
    std::vector<IndexSizeResolution> sizes;
    std::optional<EntryChecksums> checksums;                 // a cache row's
    std::vector<std::optional<EntryChecksums>> sizeChecksums; // per size, an index row's
    SearchIndex::Match original;                             // the file --search-db names for the row

    const TAList &record() const { return *row->record; }
    // Whether any entry of the row fails its checksums.
    bool fails() const;
};

struct ListColumn {
    const char *key;     // the column's own name, for the tests
    int caption;         // text heading: the document's column caption at this place; -1: heading below
    const char *heading; // text heading; nullptr (and no caption): not in the text output
    const char *csvName; // nullptr: not in the CSV
    const char *jsonKey; // nullptr: not in the JSON
    unsigned needs;      // the modes all needed for the text and CSV output to show it
    unsigned unless;     // a mode that hides it there
    FieldValue (*value)(const ListedRow &);
    // The text cell, when it is not the value escaped.
    QString (*textCell)(const ListedRow &) = nullptr;
    // The JSON value, when it is not the value: an array or object, written under the key when
    // the row has one.
    void (*writeJson)(JsonWriter &, const char *key, const ListedRow &) = nullptr;

    bool shownIn(unsigned modes) const { return (needs & modes) == needs && !(unless & modes); }
};

// The columns, in the order of the text and CSV output.
std::span<const ListColumn> listColumns();
// The columns that have a JSON key, in the order of their keys, which is the order a JSON
// object holds them in.
const std::vector<const ListColumn *> &jsonColumns();

// One column's cell of a row: in the text output (escaped), in the CSV (quoted where needed),
// and in JSON (written under its key, or nothing when the row has no value there).
QString textCell(const ListColumn &column, const ListedRow &row);
QString csvCell(const ListColumn &column, const ListedRow &row);
void writeJsonMember(JsonWriter &json, const ListColumn &column, const ListedRow &row);

// The text heading line and a row's line: tab-separated cells, each escaped.
QString textHeading(const WindowPanels &panels, unsigned modes);
QString textLine(const ListedRow &row);
// The CSV header line and a row's line.
QString csvHeading(unsigned modes);
QString csvLine(const ListedRow &row);
// The row as a JSON object.
void writeJsonRow(JsonWriter &json, const ListedRow &row);

} // namespace glintra::cli
