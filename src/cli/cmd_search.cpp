// glintra3-cli search ROOT [--csv | --json]

#include "cli/cli.h"

#include "cli/interrupt_scope.h"
#include "cli/json_writer.h"
#include "cli/terminal_progress.h"
#include "core/path_bytes.h"
#include "model/display_text.h"
#include "search/search_session.h"


namespace glintra::cli {

namespace {

// Ctrl+C also asks the walk to stop, as the window's stop command does: it enters no further
// folder, and what it found is printed.
void stopTheWalk()
{
    // Runs inside the signal handler by way of InterruptScope, so one atomic store is all it does;
    // the walk itself notices the request later.
    searchStopRequest().store(true);
}

enum SearchOption : int { Csv, Utc, Json };
constexpr OptionSpec kSearchOptionTable[] = {
    {Csv, "--csv", nullptr, "name,size,modified,location,path after a header line"},
    {Utc, "--utc", nullptr, "dates in UTC instead of local time"},
    {Json, "--json", nullptr, "a JSON document {\"complete\", \"errors\": [...], \"files\", \"folders\", \"root\", \"rows\": [...]}"},
};
// The rows stand in the enum's order, Csv 0, Utc 1, Json 2, so a new option takes the same place
// in both.
static_assert(idsArePlaces(kSearchOptionTable));

enum class Format { Text, Csv, Json };

// One failure of the walk. It is kept until the results are out, because stdout gets the rows
// first and stderr the messages after them.
struct SearchErrorLine {
    QString path;
    QString message;
};

void printText(OutputBuffer &out, const FoundFilesList &found)
{
    out.line(QStringLiteral("Name\tSize\tModified\tLocation"));
    for (int i = 0; i < found.rowCount(); ++i) {
        const TdbList &r = found.row(i);
        // Names and folders are escaped, since a tab or line break in a file name would otherwise
        // break the columns.
        out.line(escapedText(r.displayName) + u'\t' + QString::number(r.fileSize) + u'\t' + r.modifiedText + u'\t'
                 + escapedText(r.folder));
    }
}

void printCsv(OutputBuffer &out, const FoundFilesList &found)
{
    out.line(QStringLiteral("name,size,modified,location,path"));
    for (int i = 0; i < found.rowCount(); ++i) {
        const TdbList &r = found.row(i);
        // Each text field goes through csvText, while the size is plain digits and needs no
        // quoting.
        out.line(csvText(r.displayName) + u',' + QString::number(r.fileSize) + u',' + csvText(r.modifiedText) + u','
                 + csvText(r.folder) + u',' + csvText(r.fullPath));
    }
}

// {"complete", "errors": [{"message", "path"}], "files", "folders", "root",
// "rows": [{"fullPath", "location", "modified", "name", "size"}]}: keys sorted, as everywhere.
void printJson(OutputBuffer &out, const FoundFilesList &found, const SearchOutcome &outcome, bool complete,
               const std::vector<SearchErrorLine> &errors)
{
    // The writer puts keys out in the order of the calls, so the sorted order is kept by hand
    // here: a new key has to go in at its sorted place.
    JsonWriter json(out, JsonWriter::LoneHalves::Replace);
    json.beginObject();
    json.key("complete");
    json.boolean(complete);
    json.key("errors");
    json.beginArray();
    for (const SearchErrorLine &e : errors) {
        json.beginObject();
        json.field("message", e.message);
        json.field("path", e.path);
        json.endObject();
    }
    json.endArray();
    json.field("files", qint64(outcome.fileCount));
    json.field("folders", qint64(outcome.folderCount));
    json.field("root", outcome.root);
    json.key("rows");
    json.beginArray();
    for (int i = 0; i < found.rowCount(); ++i) {
        const TdbList &r = found.row(i);
        json.beginObject();
        json.field("fullPath", r.fullPath);
        json.field("location", r.folder);
        json.field("modified", r.modifiedText);
        json.field("name", r.displayName);
        json.field("size", r.fileSize);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

// On false, error holds the exit code of the usage message already reported, and root and format
// are untouched. On true, error is left as it was.
bool parseSearchArgs(const QStringList &argv, QString &root, Format &format, int &error)
{
    Args args;
    QString message;
    if (!parseArgs(argv, kSearchOptionTable, args, message)) {
        error = usageError(message);
        return false;
    }
    if (args.positional.size() != 1) {
        error = usageError(usageOf("search"));
        return false;
    }
    if (args.has(Csv) && args.has(Json)) {
        error = usageError(optionName(kSearchOptionTable, Csv) + QStringLiteral(" and ") + optionName(kSearchOptionTable, Json)
                           + QStringLiteral(" exclude each other"));
        return false;
    }
    root = args.positional[0];
    // Has to come before the search starts: the printers take modifiedText as finished text and
    // convert no dates themselves.
    if (args.has(Utc))
        showTimesInUtc();
    format = args.has(Json) ? Format::Json : args.has(Csv) ? Format::Csv : Format::Text;
    return true;
}

} // namespace

const OptionSpecs kSearchOptions = kSearchOptionTable;

int runSearch(const QStringList &argv)
{
    QString root;
    Format format = Format::Text;
    int error = ExitUsage;
    if (!parseSearchArgs(argv, root, format, error))
        return error;
    if (!isFolderPath(root)) {
        printLine(QStringLiteral("glintra3-cli: ") + escapedText(root) + QStringLiteral(": not a folder"), stderr);
        return ExitNotRecognised;
    }
    CliHost host;
    ViewerState state;
    state.host = &host;
    // Stands until the function returns, so it covers the printing as well as the walk.
    const InterruptScope interruptScope(stopTheWalk);
    std::vector<SearchErrorLine> errors;
    // The callbacks below write to errors and outcome by reference, so both are declared outside
    // the block and outlive the session.
    SearchOutcome outcome;
    {
        // Declared before the session and so destroyed after it, which keeps the reference held by
        // the progressed callback valid. Both are gone before the first row is printed.
        TerminalProgress progress;
        SearchSession session(state, state, state.texts);
        session.ended = [&](const SearchOutcome &o) { outcome = o; };
        if (progress.shown())
            session.progressed = [&] { progress.updateWalk(session.folderCount(), session.fileCount(), state.found.rowCount()); };
        // All callbacks are set before start, so that no early error or the end itself is missed.
        session.errorAdded = [&](const QString &path, const QString &message) { errors.push_back({path, message}); };
        session.start(root);
        session.waitForEnd();
    }
    // Read once, after the walk has ended, so that the JSON's "complete" and the exit code agree.
    // A Ctrl+C during the printing changes neither.
    const bool complete = !interruptRequested();
    {
        OutputBuffer out(stdout);
        switch (format) {
        case Format::Text: printText(out, state.found); break;
        case Format::Csv: printCsv(out, state.found); break;
        case Format::Json: printJson(out, state.found, outcome, complete, errors); break;
        }
    }
    bool rootUnlisted = false;
    // The messages go to stderr in every format, JSON included, although its document lists them
    // too.
    for (const SearchErrorLine &e : errors) {
        printLine(QStringLiteral("glintra3-cli: ") + escapedText(e.path) + QStringLiteral(": ") + e.message, stderr);
        // Only a failure of the root itself makes the command fail. With root /data, an error for
        // /data/private is reported and the exit code stays ExitOk; an error for /data gives
        // ExitNotRecognised.
        rootUnlisted = rootUnlisted || e.path == root;
    }
    // Tested before rootUnlisted, so an interrupted search returns ExitInterrupted even when the
    // root had an error.
    if (!complete) {
        printLine(QStringLiteral("glintra3-cli: %1: search stopped after %2 folders").arg(escapedText(root)).arg(outcome.folderCount),
                  stderr);
        return ExitInterrupted;
    }
    return rootUnlisted ? ExitNotRecognised : ExitOk;
}

} // namespace glintra::cli
