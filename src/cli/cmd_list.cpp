// glintra3-cli list FILE [FILE...] [--csv | --json | --jsonl] [--decode] [--verify] [--all-entries] [--search-db DB] [--utc]

#include "cli/cli.h"

#include "cli/json_writer.h"
#include "cli/record_fields.h"
#include "core/byte_source.h"
#include "core/filetime.h"
#include "model/display_text.h"
#include "viewer/cache_lookup.h"
#include "viewer/document_reader.h"
#include "viewer/search_names.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>

namespace glintra::cli {

namespace {

// What --decode found for a row: its picture's size, or the code of why none shows.
struct Decoded {
    int code = 0;
    int width = 0;
    int height = 0;
};

// All rows are decoded before any is printed, so that the failures the decoding logs come
// before those of the lookups the printing makes.
std::vector<Decoded> decodeRows(ViewerState &state, RowSession &session)
{
    std::vector<Decoded> results;
    results.reserve(size_t(state.list.rowCount()));
    forEachRowPicture(state, session, 0, state.list.rowCount() - 1, [&](int, int code, const QImage &picture) {
        results.push_back(code == 0 ? Decoded{0, picture.width(), picture.height()} : Decoded{code, 0, 0});
    });
    return results;
}

// Where the checksums of a listing's rows are verified: a cache's own entries, or the entries
// an index row's sizes find in the caches of the row session. Null layouts: nothing to verify.
struct Verification {
    const CacheLayout *cache = nullptr;  // the document is a cache of this layout
    const IndexLayout *index = nullptr;  // the document is an index of this layout
    ByteSource document;
    // A cache's rows verified by the listing walk as it read them, by row; an entry too large
    // for the walk to hold is verified from the document instead.
    const std::vector<std::optional<EntryChecksums>> *held = nullptr;
};

// The CSV and JSON values of one row, filled for each row in turn.
struct RowOutput {
    RowValues values;
    const TVistaList *index = nullptr;
    std::vector<IndexSizeResolution> sizes;
    std::optional<EntryChecksums> checksums;                 // a cache row's
    std::vector<std::optional<EntryChecksums>> sizeChecksums; // per size, an index row's
    SearchIndex::Match original; // the file --search-db names for the row
    // Whether any entry of the row fails its checksums.
    bool fails() const
    {
        return (checksums && !checksums->ok())
            || std::any_of(sizeChecksums.begin(), sizeChecksums.end(), [](const auto &c) { return c && !c->ok(); });
    }
};

void verifyRow(RowOutput &out, Verification &verify, RowSession *session, const TAList &record, int rowIndex)
{
    out.checksums.reset();
    out.sizeChecksums.clear();
    if (verify.cache) {
        if (verify.held && rowIndex < int(verify.held->size()) && (*verify.held)[size_t(rowIndex)])
            out.checksums = (*verify.held)[size_t(rowIndex)];
        else
            out.checksums = verifyEntryChecksums(verify.document, record.headerOffset, *verify.cache);
        return;
    }
    if (!verify.index || !session || !session->cacheFiles())
        return;
    for (const IndexSizeResolution &r : out.sizes) {
        const ByteSource *file = r.entry ? session->cacheFiles()->file(r.cachePath) : nullptr;
        out.sizeChecksums.push_back(file ? verifyEntryChecksums(*file, r.offset, cacheLayoutForIndex(*verify.index))
                                         : std::nullopt);
    }
}

void fillRow(RowOutput &out, ViewerState &state, RowSession *session, const ThumbnailRow &row, int rowIndex,
             const Decoded *decoded, Verification *verify = nullptr)
{
    fillRecordFields(out.values, *row.record);
    out.index = indexRecord(state, *row.record);
    out.sizes.clear();
    if (out.index)
        out.sizes = resolveIndexSizes(state, *out.index, *documentReader(state).indexLayout(), *session->cacheFiles());
    if (verify)
        verifyRow(out, *verify, session, *row.record, rowIndex);
    out.values[0] = FieldValue::ofText(row.caption);
    // Only an index's names are trimmed (rowName); the others go out as the row keeps them.
    out.values[1] = documentReader(state).indexLayout() ? FieldValue::ofText(rowName(state, row)) : FieldValue::ofText(row.subItems.text(0));
    out.values[2] = FieldValue::ofText(row.subItems.text(1));
    // Only a row that shows its time gets it in UTC beside it.
    const QString utc = row.subItems.text(1).isEmpty() || row.record->noImageData ? QString() : recordUtcTime(*row.record);
    out.values[kModifiedUtcPlace] = utc.isEmpty() ? FieldValue() : FieldValue::ofText(utc);
    out.original = SearchMatchForRecord(state, *row.record);
    for (int i = kFirstDecodePlace; i < kDamagedPlace; ++i)
        out.values[size_t(i)] = FieldValue();
    out.values[kDecodeTextPlace] = FieldValue();
    if (decoded) {
        if (decoded->code == 0) {
            out.values[kFirstDecodePlace] = FieldValue::ofNumber(decoded->width);
            out.values[kFirstDecodePlace + 1] = FieldValue::ofNumber(decoded->height);
        } else {
            out.values[kFirstDecodePlace + 2] = FieldValue::ofNumber(decoded->code);
            if (const QString text = decodeCodeText(decoded->code); !text.isEmpty())
                out.values[kDecodeTextPlace] = FieldValue::ofText(text);
        }
    }
}

// What the search database says of the row's file; the keys in their sorted order.
void writeOriginalFile(JsonWriter &json, const SearchIndex::Match &m)
{
    json.key(kOriginalFileKey);
    json.beginObject();
    json.field("fileName", m.file->fileName);
    json.field("matchedBy", searchOrderName(m.order));
    if (m.file->modified > 0) {
        json.field("modified", fileTimeText(quint64(m.file->modified)));
        json.field("modifiedFiletime", m.file->modified);
        if (const QString utc = fileTimeUtcText(quint64(m.file->modified)); !utc.isEmpty())
            json.field("modifiedUtc", utc);
    }
    json.field("path", m.file->path);
    if (m.file->size >= 0)
        json.field("size", m.file->size);
    json.field("workId", m.file->workId);
    json.endObject();
}

// The CSV columns --search-db adds.
const QStringList kOriginalColumns = {QStringLiteral("originalPath"), QStringLiteral("originalFileName"),
                                      QStringLiteral("originalSize"), QStringLiteral("originalModified"),
                                      QStringLiteral("matchedBy"), QStringLiteral("originalModifiedUtc")};

QString originalCsv(const SearchIndex::Match &m)
{
    if (!m)
        return QString(kOriginalColumns.size() - 1, QLatin1Char(','));
    return QStringList{csvText(m.file->path), csvText(m.file->fileName), m.file->size >= 0 ? QString::number(m.file->size) : QString(),
                       m.file->modified > 0 ? csvText(fileTimeText(quint64(m.file->modified))) : QString(), searchOrderName(m.order),
                       m.file->modified > 0 ? fileTimeUtcText(quint64(m.file->modified)) : QString()}
        .join(QLatin1Char(','));
}

// path: JSON Lines names the document in every row, at its key's place among the others.
void writeJsonRow(JsonWriter &json, const RowOutput &row, const IndexLayout *layout, const QString *path = nullptr)
{
    json.beginObject();
    for (int place : jsonKeyOrder()) {
        if (path && std::strcmp(kDocumentPathKey, rowKey(place)) < 0) {
            json.field(kDocumentPathKey, *path);
            path = nullptr;
        }
        if (place == kCacheOffsetsPlace) {
            if (row.index && layout)
                writeCacheOffsets(json, *row.index, *layout);
            continue;
        }
        if (place == kSizesPlace) {
            if (row.index)
                writeSizes(json, row.sizes, row.sizeChecksums);
            continue;
        }
        if (place == kChecksumsPlace) {
            if (row.checksums)
                writeChecksums(json, *row.checksums);
            continue;
        }
        if (place == kOriginalFilePlace) {
            if (row.original)
                writeOriginalFile(json, row.original);
            continue;
        }
        const FieldValue &v = row.values[size_t(place)];
        switch (v.type) {
        case FieldValue::Type::None: break;
        case FieldValue::Type::Number: json.field(rowKey(place), v.number); break;
        case FieldValue::Type::Text: json.field(rowKey(place), v.text); break;
        case FieldValue::Type::Boolean:
            json.key(rowKey(place));
            json.boolean(v.number != 0);
            break;
        }
    }
    if (path)
        json.field(kDocumentPathKey, *path);
    json.endObject();
}

// A value the row does not have, or true and false, is an empty field.
QString csvField(const FieldValue &v)
{
    if (v.type == FieldValue::Type::Number)
        return QString::number(v.number);
    return v.type == FieldValue::Type::Text ? csvText(v.text.toString()) : QString();
}

// Tab-separated fields, each escaped: one row is one line whatever its name holds.
QString textRow(const QString &number, const QString &name, const QString &modified)
{
    return escapedText(number) + QLatin1Char('\t') + escapedText(name) + QLatin1Char('\t') + escapedText(modified);
}

// The heading of the column --decode adds to the text output.
const QString kDecodedHeading = QStringLiteral("Decoded");

QString decodeText(const Decoded &d)
{
    if (d.code == 0)
        return QStringLiteral("\t%1 x %2").arg(d.width).arg(d.height);
    const QString text = decodeCodeText(d.code);
    return text.isEmpty() ? QStringLiteral("\tdecode failed (%1)").arg(d.code) : QStringLiteral("\t%1 (%2)").arg(text).arg(d.code);
}

// The heading of the column --search-db adds to the text output.
const QString kOriginalPathHeading = QStringLiteral("Original Path");

void printText(OutputBuffer &out, const ViewerState &state, const std::vector<Decoded> *decoded)
{
    const bool named = state.searchIndex != nullptr;
    QString heading = textRow(state.columnCaptions[0], state.columnCaptions[1], state.columnCaptions[2]);
    if (decoded)
        heading += QLatin1Char('\t') + kDecodedHeading;
    out.line(named ? heading + QLatin1Char('\t') + kOriginalPathHeading : heading);
    for (int i = 0; i < state.list.rowCount(); ++i) {
        const ThumbnailRow &row = state.list.row(i);
        QString line = textRow(row.caption, rowName(state, row), row.subItems.value(1));
        if (decoded)
            line += decodeText((*decoded)[size_t(i)]);
        if (named) {
            const auto m = SearchMatchForRecord(state, *row.record);
            line += QLatin1Char('\t') + (m ? escapedText(m.file->path) : QString());
        }
        out.line(line);
    }
}

// The heading of the column --verify adds to the text output.
const QString kChecksumsHeading = QStringLiteral("Checksums");

// "header 0x... computed 0x..., data 0x... computed 0x...": the checksums that do not match.
QString failureText(const EntryChecksums &sums)
{
    QStringList parts;
    const auto add = [&](const char *name, const StoredChecksum &sum, bool ok) {
        if (!ok)
            parts << QStringLiteral("%1 0x%2 computed 0x%3").arg(QLatin1String(name), checksumHex(sum.stored), checksumHex(sum.computed));
    };
    add("header", sums.header, sums.headerOk());
    add("data", sums.data, sums.dataOk());
    return parts.join(QStringLiteral(", "));
}

// A failing row's checksums column: its own entry's, or each failing entry of an index row
// after the name of the cache it lies in.
QString failureColumn(const RowOutput &row)
{
    if (row.checksums)
        return failureText(*row.checksums);
    QStringList entries;
    for (size_t i = 0; i < row.sizes.size() && i < row.sizeChecksums.size(); ++i)
        if (row.sizeChecksums[i] && !row.sizeChecksums[i]->ok())
            entries << QFileInfo(row.sizes[i].cachePath).fileName() + QStringLiteral(": ") + failureText(*row.sizeChecksums[i]);
    return entries.join(QStringLiteral("; "));
}

// What one listing holds while it writes its rows: the options, the session of the rows, the
// decoded pictures and where checksums are verified.
struct Listing {
    Listing(ViewerState &s, Documents &d) : state(s), documents(d) {}
    ViewerState &state;
    Documents &documents;
    bool decode = false, onlyFailing = false;
    bool marks = false; // CSV adds the marks' columns
    std::unique_ptr<RowSession> session;
    std::vector<Decoded> decoded;
    std::optional<Verification> verification;

    // Fills row i; false when --verify leaves it out (no entry of it fails its checksums).
    bool fill(RowOutput &row, int i)
    {
        fillRow(row, state, session.get(), state.list.row(i), i, decode ? &decoded[size_t(i)] : nullptr,
                verification ? &*verification : nullptr);
        return !onlyFailing || row.fails();
    }
};

void printFailing(OutputBuffer &out, Listing &l)
{
    const ViewerState &state = l.state;
    const QString heading = textRow(state.columnCaptions[0], state.columnCaptions[1], state.columnCaptions[2]);
    out.line(heading + (l.decode ? QLatin1Char('\t') + kDecodedHeading : QString()) + QLatin1Char('\t') + kChecksumsHeading);
    RowOutput row;
    for (int i = 0; i < state.list.rowCount(); ++i) {
        if (!l.fill(row, i))
            continue;
        const ThumbnailRow &r = state.list.row(i);
        const QString line = textRow(r.caption, rowName(state, r), r.subItems.value(1));
        out.line(line + (l.decode ? decodeText(l.decoded[size_t(i)]) : QString()) + QLatin1Char('\t') + escapedText(failureColumn(row)));
    }
}

void printCsv(OutputBuffer &out, Listing &l)
{
    const bool named = l.state.searchIndex != nullptr;
    QStringList heading = csvColumns(l.decode);
    if (l.marks)
        heading += csvMarkColumns();
    if (named)
        heading += kOriginalColumns;
    heading += csvUtcColumns();
    if (const QString line = l.documents.csvHeading(heading.join(QLatin1Char(','))); !line.isEmpty())
        out.line(line);
    const int columns = csvColumnCount(l.decode);
    RowOutput row;
    for (int i = 0; i < l.state.list.rowCount(); ++i) {
        if (!l.fill(row, i))
            continue;
        QString line = l.documents.csvPrefix();
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                line += QLatin1Char(',');
            line += csvField(row.values[size_t(c)]);
        }
        if (l.marks)
            line += QLatin1Char(',') + csvMarkValues(row.values);
        if (named)
            line += QLatin1Char(',') + originalCsv(row.original);
        line += QLatin1Char(',') + csvUtcValues(row.values);
        out.line(line);
    }
}

void printJson(OutputBuffer &out, Listing &l, const QString &kind)
{
    // {"kind", "path", "rows"}: the document's keys in their sorted order.
    // Names come from the files: a lone surrogate half becomes U+FFFD, so that strict
    // JSON readers take the output.
    JsonWriter writer(out, JsonWriter::LoneHalves::Replace);
    writer.beginObject();
    writer.field(kDocumentKindKey, kind);
    writer.field(kDocumentPathKey, l.state.documentPath);
    writer.key(kDocumentRowsKey);
    writer.beginArray();
    RowOutput row;
    for (int i = 0; i < l.state.list.rowCount(); ++i)
        if (l.fill(row, i))
            writeJsonRow(writer, row, documentReader(l.state).indexLayout());
    writer.endArray();
    writer.endObject();
}

// JSON Lines: each row an object on a line of its own, with the document's path.
void printJsonLines(OutputBuffer &out, Listing &l)
{
    JsonWriter writer(out, JsonWriter::LoneHalves::Replace, JsonWriter::Layout::Compact);
    RowOutput row;
    for (int i = 0; i < l.state.list.rowCount(); ++i)
        if (l.fill(row, i))
            writeJsonRow(writer, row, documentReader(l.state).indexLayout(), &l.state.documentPath);
}

// Whether a row of the listing carries a mark: no image data, or a slot past the stated count.
bool anyMarkedRow(const ViewerState &state)
{
    const auto &rows = state.list.rows();
    return std::any_of(rows.begin(), rows.end(), [](const ThumbnailRow &row) {
        return row.record && (row.record->noImageData || row.record->beyondHeaderCount);
    });
}

// Checksums are verified for the JSON rows and for --verify: a cache's entries by the listing
// walk while it holds them (held), an index's entries one at a time as the rows are written.
// Nothing for a document without them.
void startVerification(Listing &l, const std::vector<std::optional<EntryChecksums>> &held)
{
    const DocumentReader &reader = documentReader(l.state);
    if (l.state.list.rowCount() == 0 || (!reader.kind().cache && !reader.indexLayout()))
        return;
    Verification &v = l.verification.emplace();
    v.cache = reader.kind().cache;
    v.index = reader.indexLayout();
    v.held = &held;
    // Read, not mapped: the images of a large cache pass through a buffer instead of staying
    // in the process's memory as mapped pages.
    if (v.cache)
        v.document.open(l.state.documentPath, ByteSource::Access::PlainReads);
}

} // namespace

namespace {

int listFile(const Args &args, const QString &path, Documents &documents)
{
    CliHost host;
    ViewerState state;
    state.host = &host;
    state.listEntriesWithoutImage = args.has(QStringLiteral("--all-entries"));
    // The database first: a listing that cannot name its rows as asked lists nothing.
    if (!attachSearchDatabase(state, args.options.value(QStringLiteral("--search-db"))))
        return ExitNotRecognised;
    const bool json = args.has(QStringLiteral("--json")), csv = args.has(QStringLiteral("--csv"));
    const bool lines = args.has(QStringLiteral("--jsonl"));
    const bool verifying = json || lines || args.has(QStringLiteral("--verify"));
    // A cache's checksums are taken while the walk holds each entry: the images are read once.
    std::vector<std::optional<EntryChecksums>> held;
    ListedEntryBytes verifyHeld;
    if (verifying)
        verifyHeld = [&held](int row, Bytes entry, const CacheLayout &layout) {
            if (row >= int(held.size()))
                held.resize(size_t(row) + 1);
            if (!entry.empty())
                held[size_t(row)] = verifyHeldEntry(entry, layout);
        };
    QString kind;
    const bool opened = openForCli(state, path, &kind, verifyHeld);
    if (!opened)
        return ExitNotRecognised;
    if (state.searchIndex) {
        const SearchMatchCounts counts = CountSearchMatches(state);
        printLine(QStringLiteral("glintra3-cli: Windows Search: %1 of %2 rows named (%3 by the id in file order, %4 by the id reversed)")
                      .arg(counts.total())
                      .arg(state.list.rowCount())
                      .arg(counts.fileOrder)
                      .arg(counts.reversed),
                  stderr);
    }

    if (args.has(QStringLiteral("--utc")))
        state.columnCaptions[2] += QStringLiteral(" (UTC)");
    Listing l(state, documents);
    l.decode = args.has(QStringLiteral("--decode"));
    l.onlyFailing = args.has(QStringLiteral("--verify"));
    l.marks = csv && (state.listEntriesWithoutImage || anyMarkedRow(state));
    const bool index = documentReader(state).indexLayout() != nullptr;
    if (verifying)
        startVerification(l, held);
    if (l.onlyFailing && !l.verification && state.list.rowCount() > 0)
        printLine(QStringLiteral("glintra3-cli: ") + escapedText(path) + QStringLiteral(": its thumbnails carry no checksums"),
                  stderr);
    // One session for the listing: an index's caches are opened once for the pictures, the
    // sizes and the checksums alike. A session opens what its kind needs, so only a listing that
    // uses it opens one.
    if (state.list.rowCount() > 0 && (l.decode || (index && (json || lines || csv || l.onlyFailing))))
        l.session = documentReader(state).openListingSession(state);
    if (l.decode && l.session)
        l.decoded = decodeRows(state, *l.session);

    documents.begin(path);
    {
        OutputBuffer out(stdout);
        if (json)
            printJson(out, l, kind);
        else if (lines)
            printJsonLines(out, l);
        else if (csv)
            printCsv(out, l);
        else if (l.onlyFailing)
            printFailing(out, l);
        else
            printText(out, state, l.decode ? &l.decoded : nullptr);
    }
    reportFailureOffsets(state);
    return ExitOk;
}

} // namespace

int runList(const QStringList &argv)
{
    Args args;
    QString error;
    if (!parseArgs(argv,
                   {QStringLiteral("--csv"), QStringLiteral("--json"), QStringLiteral("--jsonl"), QStringLiteral("--decode"),
                    QStringLiteral("--verify"), QStringLiteral("--all-entries"), QStringLiteral("--utc")},
                   {QStringLiteral("--search-db")}, args, error))
        return usageError(error);
    if (args.has(QStringLiteral("--utc")))
        showTimesInUtc();
    if (args.positional.isEmpty())
        return usageError(usageOf("list"));
    const int formats = int(args.has(QStringLiteral("--csv"))) + int(args.has(QStringLiteral("--json"))) + int(args.has(QStringLiteral("--jsonl")));
    if (formats > 1)
        return usageError(QStringLiteral("--csv, --json and --jsonl exclude each other"));
    const Documents::Format format = args.has(QStringLiteral("--json")) ? Documents::Format::Json
        : args.has(QStringLiteral("--jsonl"))                            ? Documents::Format::JsonLines
        : args.has(QStringLiteral("--csv"))                              ? Documents::Format::Csv
                                                                         : Documents::Format::Text;
    Documents documents(args.positional.size(), format);
    for (const QString &path : args.positional)
        documents.add(listFile(args, path, documents));
    return documents.worst;
}

} // namespace glintra::cli
