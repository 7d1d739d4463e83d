// glintra3-cli extract FILE -o DIR [--rows LIST] [--json] [--hashes]

#include "cli/cli.h"

#include "cli/json_writer.h"
#include "cli/terminal_progress.h"
#include "core/path_bytes.h"
#include "extract/batch_extraction.h"
#include "extract/html_report.h"
#include "model/display_text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace glintra::cli {

namespace {

// "1,3,5-9" as list positions (row numbers count from 1, as the list shows them), kept as
// ranges: "1-10000000" costs two numbers, not ten million.
class RowRanges {
public:
    bool parse(const QString &text)
    {
        for (const QString &part : text.split(QLatin1Char(','))) {
            const QStringList ends = part.trimmed().split(QLatin1Char('-'));
            bool okFirst = false, okLast = false;
            const int first = ends.value(0).toInt(&okFirst);
            const int last = ends.size() == 2 ? ends[1].toInt(&okLast) : (okLast = okFirst, first);
            if (ends.size() > 2 || !okFirst || !okLast || first < 1 || last < first)
                return false;
            ranges_.push_back({first - 1, last - 1});
        }
        std::sort(ranges_.begin(), ranges_.end());
        // Merged into disjoint ranges, so one look-up answers for a row.
        std::vector<std::pair<int, int>> merged;
        for (const auto &r : ranges_) {
            if (!merged.empty() && r.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, r.second);
            else
                merged.push_back(r);
        }
        ranges_ = std::move(merged);
        return true;
    }
    // The last position asked for.
    int last() const { return ranges_.empty() ? -1 : ranges_.back().second; }
    bool contains(int row) const
    {
        // The one range that can hold row is the last starting at or before it.
        const auto after = std::upper_bound(ranges_.begin(), ranges_.end(), std::pair{row, std::numeric_limits<int>::max()});
        return after != ranges_.begin() && row <= std::prev(after)->second;
    }

private:
    std::vector<std::pair<int, int>> ranges_;
};

struct ExtractRun {
    QString path;
    QString searchDatabase; // --search-db: the report names each row's original file
    QString destination;
    std::optional<RowRanges> rows; // unset: every row
    bool json = false;
    bool hashes = false;
};

bool parseExtractArgs(const QStringList &argv, ExtractRun &run, int &error)
{
    Args args;
    QString message;
    if (!parseArgs(argv, {QStringLiteral("--json"), QStringLiteral("--hashes")}, {QStringLiteral("-o"), QStringLiteral("--rows"), QStringLiteral("--search-db")},
                   args, message)) {
        error = usageError(message);
        return false;
    }
    run.destination = args.options.value(QStringLiteral("-o"));
    if (args.positional.size() != 1 || run.destination.isEmpty()) {
        error = usageError(usageOf("extract"));
        return false;
    }
    run.path = args.positional[0];
    run.searchDatabase = args.options.value(QStringLiteral("--search-db"));
    run.json = args.has(QStringLiteral("--json"));
    run.hashes = args.has(QStringLiteral("--hashes"));
    if (args.options.contains(QStringLiteral("--rows"))) {
        RowRanges rows;
        if (!rows.parse(args.options.value(QStringLiteral("--rows")))) {
            error = usageError(QStringLiteral("--rows takes row numbers and ranges such as 1,3,5-9"));
            return false;
        }
        run.rows = std::move(rows);
    }
    return true;
}

QString hexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

void printText(OutputBuffer &out, const ViewerState &state, const ExtractRun &run, const ExtractionOutcome &outcome)
{
    QString heading = QStringLiteral("Number\tFile");
    if (run.hashes)
        heading += QStringLiteral("\tSHA-256");
    out.line(heading);
    int files = 0;
    for (const ExtractedRow &row : outcome.rows) {
        QString line = state.list.row(row.row).caption.toString() + QLatin1Char('\t');
        if (row.file) {
            ++files;
            line += escapedText(QFileInfo(row.file->path).fileName());
            if (run.hashes)
                line += QLatin1Char('\t') + hexText(row.file->sha256);
        }
        out.line(line);
    }
    out.line(QStringLiteral("%1 files of %2 rows written to %3; %4 rows left out")
                 .arg(files)
                 .arg(outcome.selectedCount)
                 .arg(escapedText(run.destination))
                 .arg(outcome.leftOut.size()));
}

// One line on standard error per row without a file, with why.
void printLeftOut(const ViewerState &state, const ExtractionOutcome &outcome)
{
    for (const LeftOutRow &row : outcome.leftOut)
        printLine(QStringLiteral("glintra3-cli: row %1 left out: %2").arg(state.list.row(row.row).caption.toString(), row.reason),
                  stderr);
}

// {"destination", "dropped": [numbers], "kind", "leftOut": [{"number", "reason"}], "manifest", "path", "report", "rows": [{"file",
// "number", "sha256"?}], "selected"}: keys in their sorted order, as everywhere in the CLI.
void printJson(OutputBuffer &out, const ViewerState &state, const ExtractRun &run, const ExtractionOutcome &outcome,
               const QString &kind)
{
    const QString folder = QDir(run.destination).absolutePath();
    JsonWriter json(out, JsonWriter::LoneHalves::Replace);
    json.beginObject();
    json.field("destination", folder);
    json.key("dropped");
    json.beginArray();
    for (int row : outcome.droppedRows)
        json.string(state.list.row(row).caption);
    json.endArray();
    json.field("kind", kind);
    json.key("leftOut");
    json.beginArray();
    for (const LeftOutRow &row : outcome.leftOut) {
        json.beginObject();
        json.field("number", state.list.row(row.row).caption);
        json.field("reason", row.reason);
        json.endObject();
    }
    json.endArray();
    json.field("manifest", folder + QLatin1Char('/') + kManifestName);
    json.field("path", run.path);
    json.field("report", folder + QStringLiteral("/index.html"));
    json.key("rows");
    json.beginArray();
    for (const ExtractedRow &row : outcome.rows) {
        json.beginObject();
        json.key("file");
        if (row.file)
            json.string(row.file->path);
        else
            json.null();
        json.field("number", state.list.row(row.row).caption);
        if (run.hashes) {
            json.key("sha256");
            if (row.file)
                json.string(hexText(row.file->sha256));
            else
                json.null();
        }
        json.endObject();
    }
    json.endArray();
    json.field("selected", qint64(outcome.selectedCount));
    json.endObject();
}

} // namespace

int runExtract(const QStringList &argv)
{
    ExtractRun run;
    int error = ExitUsage;
    if (!parseExtractArgs(argv, run, error))
        return error;
    CliHost host;
    ViewerState state;
    state.host = &host;
    if (!attachSearchDatabase(state, run.searchDatabase))
        return ExitNotRecognised;
    QString kind;
    if (!openForCli(state, run.path, &kind))
        return ExitNotRecognised;
    // Checked against the list before any row is looked at: a range past the end is an error.
    if (run.rows && run.rows->last() >= state.list.rowCount())
        return usageError(QStringLiteral("row %1 does not exist; the file lists %2").arg(run.rows->last() + 1).arg(state.list.rowCount()));
    if (!makeFolders(run.destination)) {
        printLine(QStringLiteral("glintra3-cli: ") + escapedText(run.destination) + QStringLiteral(": cannot make the folder"), stderr);
        return ExitNotRecognised;
    }
    ExtractionOptions options;
    options.destination = run.destination;
    options.languageCode = QStringLiteral("ENU");
    if (run.rows)
        options.selected = [&](int row) { return run.rows->contains(row); };
    else
        options.selected = [](int) { return true; };
    TerminalProgress progress;
    if (progress.shown())
        options.afterRow = [&](int done, int total) { progress.updateItems(done, total, "rows"); };
    const ExtractionOutcome outcome = ExtractRows(state, options);
    progress.finish();
    {
        OutputBuffer out(stdout);
        if (run.json)
            printJson(out, state, run, outcome, kind);
        else
            printText(out, state, run, outcome);
    }
    reportFailuresWithoutOffset(state);
    reportFailureOffsets(state);
    printLeftOut(state, outcome);
    if (outcome.failure) {
        printLine(QStringLiteral("glintra3-cli: error %1: %2: the report or the manifest cannot be written; the run stopped")
                      .arg(outcome.failure->code)
                      .arg(escapedText(outcome.failure->detail)),
                  stderr);
        return ExitNotRecognised;
    }
    return state.errors.isEmpty() && outcome.leftOut.empty() ? ExitOk : ExitNotRecognised;
}

} // namespace glintra::cli
