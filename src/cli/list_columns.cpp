/*
 * Turns one listed row into a text line, a CSV line or a JSON object by walking a single table of
 * columns. A column's value function gives a FieldValue, and the printer of each format decides
 * how it shows: escaped in text, quoted in CSV, left out of JSON when there is none. Text and CSV
 * pick columns by the row's modes and keep table order, so a heading fits its lines when both get
 * the same modes. JSON does not filter by mode and walks pointers to the table sorted by key, so
 * value functions must themselves cope with data the row lacks.
 */
#include "cli/list_columns.h"

#include "cli/cli.h"
#include "cli/json_writer.h"
#include "cli/record_fields.h"
#include "core/filetime.h"
#include "model/display_text.h"
#include "viewer/search_names.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace glintra::cli {

// Checksums that were not read count as not failing: a row with neither its own nor any per-size
// checksums gives false. For an index row one mismatching size is enough.
bool ListedRow::fails() const
{
    return (checksums && !checksums->ok())
        || std::any_of(sizeChecksums.begin(), sizeChecksums.end(), [](const auto &c) { return c && !c->ok(); });
}

namespace {

using Row = ListedRow;

FieldValue text(const CompactText &s)
{
    return FieldValue::ofText(s);
}

FieldValue number(qint64 n)
{
    return FieldValue::ofNumber(n);
}

// Two digits a byte in array order, high half first, so a byte 0x0F gives "0F" and leading zeros
// stay: the text has 16 digits for every hash.
FieldValue hashHex(const std::array<quint8, 8> &hash)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char hex[16];
    for (size_t i = 0; i < hash.size(); ++i) {
        hex[2 * i] = kDigits[hash[i] >> 4];
        hex[2 * i + 1] = kDigits[hash[i] & 0xF];
    }
    // The array has no terminating null, so the length must be passed along.
    return text(CompactText(QLatin1StringView(hex, 16)));
}

// An empty string becomes no value, which leaves the JSON key out. text() differs: it keeps an
// empty text as a text, and its key is then written with "".
FieldValue textOrNone(const QString &s)
{
    return s.isEmpty() ? FieldValue() : FieldValue::ofText(s);
}

// The record's FILETIME (its time key) in UTC; empty when it has none.
QString recordUtcTime(const TAList &record)
{
    // Stays false when the time key is empty, and toLongLong sets it false for text that is no
    // number, so both end as no time. Zero and negative times are refused before the cast to
    // unsigned, which would turn -1 into a huge time.
    bool ok = false;
    const qint64 filetime = record.timeKey.isEmpty() ? 0 : record.timeKey.toString().toLongLong(&ok);
    return ok && filetime > 0 ? fileTimeUtcText(quint64(filetime)) : QString();
}

FieldValue modifiedUtc(const Row &r)
{
    // Only a row that shows its time gets it in UTC beside it.
    const bool shown = !r.row->subItems.text(1).isEmpty() && !r.record().noImageData;
    return shown ? textOrNone(recordUtcTime(r.record())) : FieldValue();
}

FieldValue detailTextUtc(const Row &r)
{
    // An index entry's own time is its detail text.
    const TAList &record = r.record();
    return record.indexRecord && !record.detailText.isEmpty() ? textOrNone(recordUtcTime(record)) : FieldValue();
}

FieldValue name(const Row &r)
{
    // Only an index's names are trimmed (rowName); the others go out as the row keeps them.
    return r.layout ? FieldValue::ofText(indexRowName(*r.row)) : text(r.row->subItems.text(0));
}

// False without a decoding as well as for a failed one. JSON asks for the width and height of
// every row, whatever its modes, so the null test is needed here and in decodeFailed.
bool decodedPicture(const Row &r)
{
    return r.decoded && r.decoded->code == 0;
}

bool decodeFailed(const Row &r)
{
    return r.decoded && r.decoded->code != 0;
}

// The row must have a decoding: the pointer is read untested. The column needs kDecodedMode and
// its JSON key is null, so only the text output of a decoding listing gets here.
QString decodedCell(const Row &r)
{
    const Decoded &d = *r.decoded;
    if (d.code == 0)
        return QStringLiteral("%1 x %2").arg(d.width).arg(d.height);
    const QString text = decodeCodeText(d.code);
    // A code without a text still shows its number: 7 would give "decode failed (7)", while a
    // known code gives its text followed by the number in brackets.
    return text.isEmpty() ? QStringLiteral("decode failed (%1)").arg(d.code) : QStringLiteral("%1 (%2)").arg(text).arg(d.code);
}

// "header 0x... computed 0x..., data 0x... computed 0x...": the checksums that do not match.
QString failureText(const EntryChecksums &sums)
{
    // Matching parts add nothing, so two good checksums give an empty string and one bad one gives
    // no stray comma.
    QStringList parts;
    const auto add = [&](const char *part, const StoredChecksum &sum, bool ok) {
        if (!ok)
            parts << QStringLiteral("%1 0x%2 computed 0x%3").arg(QLatin1String(part), checksumHex(sum.stored), checksumHex(sum.computed));
    };
    add("header", sums.header, sums.headerOk());
    add("data", sums.data, sums.dataOk());
    return parts.join(QStringLiteral(", "));
}

// A failing row's checksums: its own entry's, or each failing entry of an index row after the
// name of the cache it lies in.
QString checksumsCell(const Row &r)
{
    if (r.checksums)
        return escapedText(failureText(*r.checksums));
    QStringList entries;
    // sizes and sizeChecksums run in parallel by index. The second may be shorter or empty when no
    // checksums were read, hence both bounds.
    for (size_t i = 0; i < r.sizes.size() && i < r.sizeChecksums.size(); ++i)
        if (r.sizeChecksums[i] && !r.sizeChecksums[i]->ok())
            entries << QFileInfo(r.sizes[i].cachePath).fileName() + QStringLiteral(": ") + failureText(*r.sizeChecksums[i]);
    // textCell() takes a column's own text as it is, so the escaping has to happen here; the file
    // names come from paths.
    return escapedText(entries.join(QStringLiteral("; ")));
}

// What the search database says of the row's file; the keys in their sorted order.
void writeOriginalFile(JsonWriter &json, const char *key, const Row &r)
{
    const SearchIndex::Match &m = r.original;
    // Leaving before the key is written matters: a key must be followed by a value.
    if (!m)
        return;
    json.key(key);
    json.beginObject();
    json.field("fileName", m.file->fileName);
    json.field("matchedBy", searchOrderName(m.order));
    // A time of zero or less means none here, and all three time keys are left out together.
    if (m.file->modified > 0) {
        json.field("modified", fileTimeText(quint64(m.file->modified)));
        json.field("modifiedFiletime", m.file->modified);
        if (const QString utc = fileTimeUtcText(quint64(m.file->modified)); !utc.isEmpty())
            json.field("modifiedUtc", utc);
    }
    json.field("path", m.file->path);
    // Only a negative size is left out; an empty file's 0 is written.
    if (m.file->size >= 0)
        json.field("size", m.file->size);
    json.field("workId", m.file->workId);
    json.endObject();
}

// The original file's value for its CSV columns, none without a match.
template <typename Get>
FieldValue original(const Row &r, Get get)
{
    // get runs only when there is a match, so the callers' lambdas can read the file without
    // testing for one.
    return r.original ? get(*r.original.file) : FieldValue();
}

FieldValue originalModified(const Row &r, QString (*format)(quint64))
{
    // The time is tested before the cast to unsigned, as in writeOriginalFile, so CSV and JSON
    // agree on when a file has a time.
    return original(r, [&](const auto &f) { return f.modified > 0 ? FieldValue::ofText(format(quint64(f.modified))) : FieldValue(); });
}

// A column whose cells are not a plain value (the text of --decode, a nested JSON value).
FieldValue none(const Row &)
{
    return {};
}

// With no bits needed, the test (needs & modes) == needs holds for any modes.
constexpr unsigned kAlways = 0;
constexpr int kNoCaption = -1;

// clang-format off
const ListColumn kListColumns[] = {
    // key, caption, heading, CSV name, JSON key, needs, unless, value[, text cell[, JSON value]]
    {"path", kNoCaption, nullptr, "path", kDocumentPathKey, kPathInRowsMode, 0,
     [](const Row &r) { return r.modes & kPathInRowsMode ? FieldValue::ofText(r.document->documentPath) : FieldValue(); }},
    {"number", 0, nullptr, "number", "number", kAlways, 0, [](const Row &r) { return text(r.row->caption); }},
    {"name", 1, nullptr, "name", "name", kAlways, 0, name},
    {"modified", 2, nullptr, "modified", "modified", kAlways, 0, [](const Row &r) { return text(r.row->subItems.text(1)); }},
    {"streamName", kNoCaption, nullptr, "streamName", "streamName", kAlways, 0, [](const Row &r) { return text(r.record().streamName); }},
    {"entryName", kNoCaption, nullptr, "entryName", "entryName", kAlways, 0, [](const Row &r) { return text(r.record().entryName); }},
    {"detailText", kNoCaption, nullptr, "detailText", "detailText", kAlways, 0, [](const Row &r) { return text(r.record().detailText); }},
    {"timeKey", kNoCaption, nullptr, "timeKey", "timeKey", kAlways, 0, [](const Row &r) { return text(r.record().timeKey); }},
    {"entryHash", kNoCaption, nullptr, "entryHash", "entryHash", kAlways, 0, [](const Row &r) { return hashHex(r.record().entryHash); }},
    {"startOffset", kNoCaption, nullptr, "startOffset", "startOffset", kAlways, 0, [](const Row &r) { return number(r.record().startOffset); }},
    {"endOffset", kNoCaption, nullptr, "endOffset", "endOffset", kAlways, 0, [](const Row &r) { return number(r.record().endOffset); }},
    {"dataSize", kNoCaption, nullptr, "dataSize", "dataSize", kAlways, 0, [](const Row &r) { return number(r.record().dataSize); }},
    {"headerOffset", kNoCaption, nullptr, "headerOffset", "headerOffset", kAlways, 0, [](const Row &r) { return number(r.record().headerOffset); }},
    {"typeTag", kNoCaption, nullptr, "typeTag", "typeTag", kAlways, 0, [](const Row &r) { return text(r.record().typeTag); }},
    {"kind", kNoCaption, nullptr, "kind", "kind", kAlways, 0, [](const Row &r) { return number(r.record().kind); }},
    {"rotation", kNoCaption, nullptr, "rotation", "rotation", kAlways, 0, [](const Row &r) { return number(r.record().rotation); }},
    {"inStorage", kNoCaption, nullptr, "inStorage", "inStorage", kAlways, 0, [](const Row &r) { return number(r.record().inStorage); }},
    {"decoded", kNoCaption, "Decoded", nullptr, nullptr, kDecodedMode, 0, none, decodedCell},
    {"width", kNoCaption, nullptr, "width", "width", kDecodedMode, 0,
     [](const Row &r) { return decodedPicture(r) ? number(r.decoded->width) : FieldValue(); }},
    {"height", kNoCaption, nullptr, "height", "height", kDecodedMode, 0,
     [](const Row &r) { return decodedPicture(r) ? number(r.decoded->height) : FieldValue(); }},
    {"decodeResult", kNoCaption, nullptr, "decodeResult", "decodeResult", kDecodedMode, 0,
     [](const Row &r) { return decodeFailed(r) ? number(r.decoded->code) : FieldValue(); }},
    // A cache entry without image data (list --all-entries), an index slot past the stated count.
    {"noImageData", kNoCaption, nullptr, "noImageData", "noImageData", kMarkedMode, 0,
     [](const Row &r) { return FieldValue::ofBoolean(r.record().noImageData); }},
    {"beyondHeaderCount", kNoCaption, nullptr, "beyondHeaderCount", "beyondHeaderCount", kMarkedMode, 0,
     [](const Row &r) { return FieldValue::ofBoolean(r.record().beyondHeaderCount); }},
    // The file --search-db names: its fields as CSV columns, one object in JSON (originalFile).
    {"originalPath", kNoCaption, "Original Path", "originalPath", nullptr, kNamedMode, kFailingMode,
     [](const Row &r) { return original(r, [](const auto &f) { return FieldValue::ofText(f.path); }); }},
    {"originalFileName", kNoCaption, nullptr, "originalFileName", nullptr, kNamedMode, 0,
     [](const Row &r) { return original(r, [](const auto &f) { return FieldValue::ofText(f.fileName); }); }},
    {"originalSize", kNoCaption, nullptr, "originalSize", nullptr, kNamedMode, 0,
     [](const Row &r) { return original(r, [](const auto &f) { return f.size >= 0 ? number(f.size) : FieldValue(); }); }},
    {"originalModified", kNoCaption, nullptr, "originalModified", nullptr, kNamedMode, 0,
     [](const Row &r) { return originalModified(r, [](quint64 t) { return fileTimeText(t); }); }},
    {"matchedBy", kNoCaption, nullptr, "matchedBy", nullptr, kNamedMode, 0,
     [](const Row &r) { return r.original ? FieldValue::ofText(searchOrderName(r.original.order)) : FieldValue(); }},
    {"originalModifiedUtc", kNoCaption, nullptr, "originalModifiedUtc", nullptr, kNamedMode, 0,
     [](const Row &r) { return originalModified(r, fileTimeUtcText); }},
    {"originalFile", kNoCaption, nullptr, nullptr, "originalFile", kNamedMode, 0, none,
     nullptr, writeOriginalFile},
    // What the checksums say: the failing ones in the text of --verify, all of them in JSON.
    {"checksums", kNoCaption, "Checksums", nullptr, kChecksumsKey, kFailingMode, 0, none,
     checksumsCell, [](JsonWriter &json, const char *, const Row &r) {
         // writeChecksums writes the key itself, so the whole call is skipped for a row without
         // checksums. JSON thus holds matching checksums too, unlike the text cell.
         if (r.checksums)
             writeChecksums(json, *r.checksums);
     }},
    // Beside each FILETIME field, the same time in UTC (ISO 8601, "Z"): last in the CSV, so
    // the columns before them keep their places.
    {"modifiedUtc", kNoCaption, nullptr, "modifiedUtc", "modifiedUtc", kAlways, 0, modifiedUtc},
    {"detailTextUtc", kNoCaption, nullptr, "detailTextUtc", "detailTextUtc", kAlways, 0, detailTextUtc},
    // JSON only.
    {"damaged", kNoCaption, nullptr, nullptr, "damaged", kAlways, 0, [](const Row &r) { return FieldValue::ofBoolean(r.record().damaged); }},
    {"decodeText", kNoCaption, nullptr, nullptr, "decodeText", kDecodedMode, 0,
     [](const Row &r) { return decodeFailed(r) ? textOrNone(decodeCodeText(r.decoded->code)) : FieldValue(); }},
    {"cacheOffsets", kNoCaption, nullptr, nullptr, kCacheOffsetsKey, kAlways, 0, none, nullptr,
     [](JsonWriter &json, const char *, const Row &r) {
         // Both are needed: the record holds the offsets, the layout says how many slots to write.
         if (r.index && r.layout)
             writeCacheOffsets(json, *r.index, *r.layout);
     }},
    {"sizes", kNoCaption, nullptr, nullptr, kSizesKey, kAlways, 0, none, nullptr,
     [](JsonWriter &json, const char *, const Row &r) {
         // An index row with no resolved sizes still gets the key, with an empty array; a cache
         // row gets no key.
         if (r.index)
             writeSizes(json, r.sizes, r.sizeChecksums);
     }},
};
// clang-format on

QString valueText(const FieldValue &v)
{
    // Without a value the result is an empty string, which keeps the cell's place between its
    // separators. A false flag is spelled out here, though JSON leaves it out.
    switch (v.type) {
    case FieldValue::Type::Number: return QString::number(v.number);
    case FieldValue::Type::Text: return v.text.toString();
    case FieldValue::Type::Boolean: return v.number ? QStringLiteral("true") : QStringLiteral("false");
    case FieldValue::Type::None: break;
    }
    return {};
}

// A column needs a caption or a heading, and then the right modes. Original Path needs kNamedMode
// (4) and is hidden by kFailingMode (8): modes 4 show it, modes 12 do not.
bool inText(const ListColumn &c, unsigned modes)
{
    return (c.heading || c.caption >= 0) && c.shownIn(modes);
}

bool inCsv(const ListColumn &c, unsigned modes)
{
    return c.csvName && c.shownIn(modes);
}

} // namespace

std::span<const ListColumn> listColumns()
{
    return kListColumns;
}

const std::vector<const ListColumn *> &jsonColumns()
{
    // Built and sorted on the first call, then shared by every row. The pointers lead into the
    // static table, so they stay valid.
    static const std::vector<const ListColumn *> columns = [] {
        std::vector<const ListColumn *> keyed;
        for (const ListColumn &c : kListColumns)
            if (c.jsonKey)
                keyed.push_back(&c);
        // ASCII keys: byte order is QJsonObject's order.
        std::sort(keyed.begin(), keyed.end(), [](const ListColumn *a, const ListColumn *b) { return std::strcmp(a->jsonKey, b->jsonKey) < 0; });
        return keyed;
    }();
    return columns;
}

QString textCell(const ListColumn &column, const ListedRow &row)
{
    // A column's own text function replaces both the value and the escaping.
    return column.textCell ? column.textCell(row) : escapedText(valueText(column.value(row)));
}

QString csvCell(const ListColumn &column, const ListedRow &row)
{
    const FieldValue v = column.value(row);
    // Only texts can hold a comma, a quote or a line break; numbers and flags go out unquoted.
    return v.type == FieldValue::Type::Text ? csvText(v.text.toString()) : valueText(v);
}

void writeJsonMember(JsonWriter &json, const ListColumn &column, const ListedRow &row)
{
    if (!column.jsonKey)
        return;
    // Such a column writes its key and value itself, or neither. It must be handled before value()
    // is asked, since its value is none and would drop the key.
    if (column.writeJson) {
        column.writeJson(json, column.jsonKey, row);
        return;
    }
    const FieldValue v = column.value(row);
    switch (v.type) {
    case FieldValue::Type::None: break;
    case FieldValue::Type::Number: json.field(column.jsonKey, v.number); break;
    case FieldValue::Type::Text: json.field(column.jsonKey, v.text); break;
    case FieldValue::Type::Boolean:
        // A key is written only together with its value, so a clear flag leaves no trace: an
        // undamaged row has no "damaged" key.
        if (v.number != 0) {
            json.key(column.jsonKey);
            json.boolean(true);
        }
        break;
    }
}

namespace {

// The row's cells of the columns an output shows, in table order.
QString joinedCells(const ListedRow &row, QLatin1Char separator, bool (*shown)(const ListColumn &, unsigned),
                    QString (*cell)(const ListColumn &, const ListedRow &))
{
    QString line;
    // A flag, not a test for an empty line: if the first cell is empty and the second is 5, the
    // CSV line must be ",5", or every later cell would move one column left.
    bool first = true;
    for (const ListColumn &c : kListColumns) {
        // The same test picks the heading's columns, so the heading must be made with the modes
        // the rows carry.
        if (!shown(c, row.modes))
            continue;
        if (!first)
            line += separator;
        first = false;
        line += cell(c, row);
    }
    return line;
}

} // namespace

QString textHeading(const WindowPanels &panels, unsigned modes)
{
    QStringList cells;
    // A caption, where the column has one, is taken from the document's panels by its place, so
    // columnCaptions must reach the highest caption in the table, 2.
    for (const ListColumn &c : kListColumns)
        if (inText(c, modes))
            cells << escapedText(c.caption >= 0 ? panels.columnCaptions[size_t(c.caption)] : QString::fromLatin1(c.heading));
    return cells.join(QLatin1Char('\t'));
}

QString textLine(const ListedRow &row)
{
    return joinedCells(row, QLatin1Char('\t'), inText, textCell);
}

QString csvHeading(unsigned modes)
{
    // The names are joined without quoting, so a CSV name in the table must hold no comma or
    // quote.
    QStringList names;
    for (const ListColumn &c : kListColumns)
        if (inCsv(c, modes))
            names << QLatin1String(c.csvName);
    return names.join(QLatin1Char(','));
}

QString csvLine(const ListedRow &row)
{
    return joinedCells(row, QLatin1Char(','), inCsv, csvCell);
}

void writeJsonRow(JsonWriter &json, const ListedRow &row)
{
    json.beginObject();
    // No mode is tested on this way. The path column therefore tests kPathInRowsMode in its own
    // value function, or the path would appear in every object.
    for (const ListColumn *c : jsonColumns())
        writeJsonMember(json, *c, row);
    json.endObject();
}

} // namespace glintra::cli
