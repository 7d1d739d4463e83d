// glintra3-cli list FILE [FILE...] [--csv | --json | --jsonl] [--decode] [--verify] [--all-entries] [--search-db DB] [--utc]

#include "cli/cli.h"

#include "cli/json_writer.h"
#include "cli/list_columns.h"
#include "cli/record_fields.h"
#include "core/byte_source.h"
#include "model/display_text.h"
#include "viewer/cache_lookup.h"
#include "viewer/document_reader.h"
#include "viewer/search_names.h"

#include <algorithm>
#include <optional>

namespace glintra::cli {

namespace {

enum ListOption : int { Csv, Json, JsonLines, Decode, Verify, AllEntries, SearchDb, Utc };
constexpr OptionSpec kListOptionTable[] = {
    {Csv, "--csv", nullptr, "every field of the item record, comma-separated, after a header line; several files: a leading path column"},
    {Json, "--json", nullptr, "a JSON document {\"path\", \"kind\", \"rows\": [...]}; several files: an array of them"},
    {JsonLines, "--jsonl", nullptr, "JSON Lines: each row an object on a line of its own, with the document's \"path\""},
    {Decode, "--decode", nullptr, "decodes each thumbnail: its width and height, or its decode code and what it means (decodeText)"},
    {Verify, "--verify", nullptr, "only the rows whose cache entries fail their stored checksums, and which fail"},
    {AllEntries, "--all-entries", nullptr, "lists the cache entries passed over too: without a picture, they read \"Image Data is absent\" "
                                          "(noImageData); CSV adds noImageData,beyondHeaderCount (so does a marked row)"},
    {SearchDb, "--search-db", "DB", "names each row's file from a Windows Search database (Windows.db), never changing it"},
    {Utc, "--utc", nullptr, "dates in UTC instead of local time; CSV and JSON always add modifiedUtc (ISO 8601, Z)"},
};
static_assert(idsArePlaces(kListOptionTable));

// All rows are decoded before any is printed, so that the failures the decoding logs come
// before those of the lookups the printing makes.
std::vector<Decoded> decodeRows(const DocumentState &document, RowSession &session)
{
    std::vector<Decoded> results;
    results.reserve(size_t(document.list.rowCount()));
    forEachRowPicture(document, session, 0, document.list.rowCount() - 1, [&](int, int code, const QImage &picture) {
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

void verifyRow(ListedRow &out, Verification &verify, RowSession *session, const TAList &record, int rowIndex)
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

// What one listing holds while it writes its rows: the modes that pick its columns, the session
// of the rows, the decoded pictures and where checksums are verified.
struct Listing {
    Listing(const DocumentState &doc, SessionState &s, const DocumentReader &r, Documents &d)
        : document(doc), sessionState(s), reader(r), documents(d)
    {
    }
    const DocumentState &document;
    SessionState &sessionState; // the lookups of an index row's sizes log their failures here
    const DocumentReader &reader;
    Documents &documents;
    unsigned modes = 0;
    bool decode = false, onlyFailing = false;
    std::unique_ptr<RowSession> session;
    std::vector<Decoded> decoded;
    std::optional<Verification> verification;

    // Row i as the text output reads it: the row, its decoding and the file it is named after.
    void describe(ListedRow &out, int i) const
    {
        start(out, i);
        out.original = modes & kNamedMode ? SearchMatchForRecord(document, out.record()) : SearchIndex::Match();
    }

    // Row i for CSV, JSON and --verify, its cache entries looked up and verified too; false when
    // --verify leaves it out (no entry of it fails its checksums).
    bool fill(ListedRow &out, int i)
    {
        start(out, i);
        out.index = indexRecord(document, out.record());
        out.sizes.clear();
        if (out.index)
            out.sizes = resolveIndexSizes(document, sessionState, *out.index, *out.layout, *session->cacheFiles());
        if (verification)
            verifyRow(out, *verification, session.get(), out.record(), i);
        out.original = SearchMatchForRecord(document, out.record());
        return !onlyFailing || out.fails();
    }

private:
    void start(ListedRow &out, int i) const
    {
        out.document = &document;
        out.row = &document.list.row(i);
        out.modes = modes;
        out.layout = reader.indexLayout();
        out.decoded = decode ? &decoded[size_t(i)] : nullptr;
    }
};

// The text output; with --verify, only the failing rows and what fails.
void printText(OutputBuffer &out, const WindowPanels &panels, Listing &l)
{
    out.line(textHeading(panels, l.modes));
    ListedRow row;
    for (int i = 0; i < l.document.list.rowCount(); ++i) {
        if (l.onlyFailing) {
            if (!l.fill(row, i))
                continue;
        } else {
            l.describe(row, i);
        }
        out.line(textLine(row));
    }
}

void printCsv(OutputBuffer &out, Listing &l)
{
    if (const QString line = l.documents.csvHeadingLine(csvHeading(l.modes)); !line.isEmpty())
        out.line(line);
    ListedRow row;
    for (int i = 0; i < l.document.list.rowCount(); ++i)
        if (l.fill(row, i))
            out.line(csvLine(row));
}

void printJson(OutputBuffer &out, Listing &l, const QString &kind)
{
    // {"kind", "path", "rows"}: the document's keys in their sorted order.
    // Names come from the files: a lone surrogate half becomes U+FFFD, so that strict
    // JSON readers take the output.
    JsonWriter writer(out, JsonWriter::LoneHalves::Replace);
    writer.beginObject();
    writer.field(kDocumentKindKey, kind);
    writer.field(kDocumentPathKey, l.document.documentPath);
    writer.key(kDocumentRowsKey);
    writer.beginArray();
    ListedRow row;
    for (int i = 0; i < l.document.list.rowCount(); ++i)
        if (l.fill(row, i))
            writeJsonRow(writer, row);
    writer.endArray();
    writer.endObject();
}

// JSON Lines: each row an object on a line of its own, with the document's path.
void printJsonLines(OutputBuffer &out, Listing &l)
{
    JsonWriter writer(out, JsonWriter::LoneHalves::Replace, JsonWriter::Layout::Compact);
    ListedRow row;
    for (int i = 0; i < l.document.list.rowCount(); ++i)
        if (l.fill(row, i))
            writeJsonRow(writer, row);
}

// Whether a row of the listing carries a mark: no image data, or a slot past the stated count.
bool anyMarkedRow(const DocumentState &document)
{
    const auto &rows = document.list.rows();
    return std::any_of(rows.begin(), rows.end(), [](const ThumbnailRow &row) {
        return row.record && (row.record->noImageData || row.record->beyondHeaderCount);
    });
}

// Checksums are verified for the JSON rows and for --verify: a cache's entries by the listing
// walk while it holds them (held), an index's entries one at a time as the rows are written.
// Nothing for a document without them.
void startVerification(Listing &l, const std::vector<std::optional<EntryChecksums>> &held)
{
    const DocumentReader &reader = l.reader;
    if (l.document.list.rowCount() == 0 || (!reader.kind().cache && !reader.indexLayout()))
        return;
    Verification &v = l.verification.emplace();
    v.cache = reader.kind().cache;
    v.index = reader.indexLayout();
    v.held = &held;
    // Read, not mapped: the images of a large cache pass through a buffer instead of staying
    // in the process's memory as mapped pages.
    if (v.cache)
        v.document.open(l.document.documentPath, ByteSource::Access::PlainReads);
}

// Which columns the listing shows, from the options and the document.
unsigned listingModes(const Args &args, const DocumentState &document, const Documents &documents)
{
    const bool csv = args.has(Csv), lines = args.has(JsonLines);
    const bool text = !csv && !lines && !args.has(Json);
    unsigned modes = 0;
    if (args.has(Decode))
        modes |= kDecodedMode;
    if (csv && (document.listEntriesWithoutImage || anyMarkedRow(document)))
        modes |= kMarkedMode;
    if (document.searchIndex)
        modes |= kNamedMode;
    if (text && args.has(Verify))
        modes |= kFailingMode;
    if ((csv && documents.several()) || lines)
        modes |= kPathInRowsMode;
    return modes;
}

} // namespace

namespace {

int listFile(const Args &args, const QString &path, Documents &documents)
{
    CliHost host;
    ViewerState state;
    state.host = &host;
    state.listEntriesWithoutImage = args.has(AllEntries);
    // The database first: a listing that cannot name its rows as asked lists nothing.
    if (!attachSearchDatabase(state, args.value(SearchDb)))
        return ExitNotRecognised;
    const bool json = args.has(Json), csv = args.has(Csv);
    const bool lines = args.has(JsonLines);
    const bool verifying = json || lines || args.has(Verify);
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

    if (args.has(Utc))
        state.columnCaptions[2] += QStringLiteral(" (UTC)");
    Listing l(state, state, documentReader(state), documents);
    l.decode = args.has(Decode);
    l.onlyFailing = args.has(Verify);
    l.modes = listingModes(args, state, documents);
    const bool index = l.reader.indexLayout() != nullptr;
    if (verifying)
        startVerification(l, held);
    if (l.onlyFailing && !l.verification && state.list.rowCount() > 0)
        printLine(QStringLiteral("glintra3-cli: ") + escapedText(path) + QStringLiteral(": its thumbnails carry no checksums"),
                  stderr);
    // One session for the listing: an index's caches are opened once for the pictures, the
    // sizes and the checksums alike. A session opens what its kind needs, so only a listing that
    // uses it opens one.
    if (state.list.rowCount() > 0 && (l.decode || (index && (json || lines || csv || l.onlyFailing))))
        l.session = l.reader.openListingSession(state, state);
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
        else
            printText(out, state, l);
    }
    reportFailureOffsets(state);
    return ExitOk;
}

} // namespace

const OptionSpecs kListOptions = kListOptionTable;

int runList(const QStringList &argv)
{
    Args args;
    QString error;
    if (!parseArgs(argv, kListOptions, args, error))
        return usageError(error);
    if (args.has(Utc))
        showTimesInUtc();
    if (args.positional.isEmpty())
        return usageError(usageOf("list"));
    if (int(args.has(Csv)) + int(args.has(Json)) + int(args.has(JsonLines)) > 1)
        return usageError(optionName(kListOptions, Csv) + QStringLiteral(", ") + optionName(kListOptions, Json) + QStringLiteral(" and ")
                          + optionName(kListOptions, JsonLines) + QStringLiteral(" exclude each other"));
    const Documents::Format format = args.has(Json) ? Documents::Format::Json
        : args.has(JsonLines)                       ? Documents::Format::JsonLines
        : args.has(Csv)                             ? Documents::Format::Csv
                                                    : Documents::Format::Text;
    Documents documents(args.positional.size(), format);
    for (const QString &path : args.positional)
        documents.add(listFile(args, path, documents));
    return documents.worst;
}

} // namespace glintra::cli
