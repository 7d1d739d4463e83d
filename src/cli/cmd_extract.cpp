// glintra3-cli extract FILE [FILE...] -o DIR [--rows LIST] [--json] [--hashes] [--search-db DB]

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

// Writes the pictures of the selected rows of each named file into a folder and prints a summary
// as text or JSON. parseExtractArgs fills one ExtractRun, which runExtract copies for each path
// and gives its own destination. extractFile opens the file, checks the row ranges against its
// list, makes the folder and calls ExtractRows. What is printed afterwards comes from the
// ExtractionOutcome, whose row positions are looked up in the document's list for the captions.
// Results go to standard output; left-out rows and the failure that ended a run go to standard
// error.
enum ExtractOption : int { Output, Rows, Json, Hashes, SearchDb };
constexpr OptionSpec kExtractOptionTable[] = {
    {Output, "-o", "DIR", "the folder (made when missing); pictures already there are never replaced, manifest.csv"
                          " gains this run's lines, the report (index.html, index1.html, ...) is written anew;"
                          " several files: a folder for each inside DIR, named after the file"},
    {Rows, "--rows", "LIST", "only these rows, counted from 1: 1,3,5-9; a row past the last is an error"},
    {Json, "--json", nullptr, "a JSON document {\"destination\", \"dropped\", \"kind\", \"leftOut\", \"manifest\", \"path\", \"report\", \"rows\", \"selected\"}"},
    {Hashes, "--hashes", nullptr, "adds each written file's SHA-256 to the summary"},
    {SearchDb, "--search-db", "DB", "the report names each row's original file from a Windows Search database"},
};
// The table's rows stand in the order of the enumerators, which count from 0; an option added to
// one needs the same place in the other.
static_assert(idsArePlaces(kExtractOptionTable));

// "1,3,5-9" as list positions (row numbers count from 1, as the list shows them), kept as
// ranges: "1-10000000" costs two numbers, not ten million.
class RowRanges {
public:
    // Returns false at the first bad part and may then hold the parts before it, so the caller
    // drops the object. 3-5,1,4-8 is stored as {2,4}, {0,0}, {3,7}, sorted to {0,0}, {2,4}, {3,7}
    // and merged to {0,0}, {2,7}.
    bool parse(const QString &text)
    {
        // Empty parts are kept by the split and fail the number conversion, so an empty text, 1,,3
        // and a trailing comma are all refused.
        for (const QString &part : text.split(QLatin1Char(','))) {
            const QStringList ends = part.trimmed().split(QLatin1Char('-'));
            bool okFirst = false, okLast = false;
            const int first = ends.value(0).toInt(&okFirst);
            // For a single number the comma expression copies okFirst into okLast and yields
            // first, so 5 is read as 5-5. Three or more pieces, as in 1-2-3, also come this way
            // and are refused by the size test below.
            const int last = ends.size() == 2 ? ends[1].toInt(&okLast) : (okLast = okFirst, first);
            // A leading minus leaves an empty first piece, so -3 fails on okFirst; a descending
            // range such as 9-5 fails on the last test.
            if (ends.size() > 2 || !okFirst || !okLast || first < 1 || last < first)
                return false;
            // first is at least 1 here, so the position cannot go below 0: 5-9 becomes {4,8}.
            ranges_.push_back({first - 1, last - 1});
        }
        // The merge compares a range only with the one merged last, and the look-up in contains is
        // a binary search; both need this order.
        std::sort(ranges_.begin(), ranges_.end());
        // Merged into disjoint ranges, so one look-up answers for a row.
        std::vector<std::pair<int, int>> merged;
        for (const auto &r : ranges_) {
            // Ranges that share a position are joined, and the larger end is kept, so {0,9}
            // followed by {2,3} still ends at 9. Ranges that merely touch, such as {0,0} and
            // {1,1}, stay apart, which contains handles just as well.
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
    // Pairs compare by their first number and then by their second, so pairing row with the
    // largest int also steps past a range that starts exactly at row. With {0,0} and {4,8}, row 6
    // finds {4,8} and is inside; row 3 finds {0,0} and is not.
    bool contains(int row) const
    {
        // The one range that can hold row is the last starting at or before it.
        const auto after = std::upper_bound(ranges_.begin(), ranges_.end(), std::pair{row, std::numeric_limits<int>::max()});
        // When the search returns the beginning, no range starts at or before row and there is no
        // previous one to look at.
        return after != ranges_.begin() && row <= std::prev(after)->second;
    }

private:
    std::vector<std::pair<int, int>> ranges_;
};

// runExtract keeps one of these with the parsed options and copies it for each file; path is set
// only in the copies, and destination is replaced there when there are several files.
struct ExtractRun {
    QStringList paths; // as given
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
    if (!parseArgs(argv, kExtractOptionTable, args, message)) {
        error = usageError(message);
        return false;
    }
    run.destination = args.value(Output);
    // A missing -o and an empty folder name end the same way, with the usage text.
    if (args.positional.isEmpty() || run.destination.isEmpty()) {
        error = usageError(usageOf("extract"));
        return false;
    }
    run.paths = args.positional;
    run.searchDatabase = args.value(SearchDb);
    run.json = args.has(Json);
    run.hashes = args.has(Hashes);
    // The test is for the option, not for its value: --rows with an empty text reaches parse and
    // is refused instead of selecting every row.
    if (args.has(Rows)) {
        // Parsed into a local and moved over only on success, so run.rows never holds half a list.
        RowRanges rows;
        if (!rows.parse(args.value(Rows))) {
            error = usageError(optionName(kExtractOptionTable, Rows) + QStringLiteral(" takes row numbers and ranges such as 1,3,5-9"));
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

// The reason a row got no file; every row left out has one.
QString leftOutReason(const ExtractionOutcome &outcome, int row)
{
    // The first entry for the row wins; the text after the loop answers for a row without an
    // entry.
    for (const LeftOutRow &r : outcome.leftOut)
        if (r.row == row)
            return r.reason;
    return QStringLiteral("no file was written");
}

// "1 file", "2 rows": the summary's counts.
QString counted(qsizetype n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// The last line: what was written, what was left out and the errors logged on the way, so
// that it says what the exit status says.
QString summary(const SessionState &session, const ExtractRun &run, const ExtractionOutcome &outcome)
{
    // An entry in outcome.rows may have no file, so the entries with one are counted instead of
    // taking the size.
    const auto files = std::count_if(outcome.rows.begin(), outcome.rows.end(), [](const ExtractedRow &r) { return bool(r.file); });
    // Gives, for example, 3 files of 5 rows written to out; 2 rows left out. The four texts go
    // into a single arg call, which replaces them in one pass, so a percent sign in the folder's
    // name is not taken for a placeholder.
    QString line = QStringLiteral("%1 of %2 written to %3; %4 left out")
                       .arg(counted(files, "file", "files"), counted(outcome.selectedCount, "row", "rows"),
                            escapedText(run.destination), counted(qsizetype(outcome.leftOut.size()), "row", "rows"));
    if (const qsizetype errors = session.errors.entries().size())
        line += QStringLiteral("; ") + counted(errors, "error", "errors") + QStringLiteral(" logged (standard error)");
    return line;
}

void printText(OutputBuffer &out, const DocumentState &document, const SessionState &session, const ExtractRun &run,
               const ExtractionOutcome &outcome)
{
    QString heading = QStringLiteral("Number\tFile");
    if (run.hashes)
        heading += QStringLiteral("\tSHA-256");
    out.line(heading);
    for (const ExtractedRow &row : outcome.rows) {
        // row.row is a position in the list; the caption is the number the user sees.
        QString line = document.list.row(row.row).caption.toString() + QLatin1Char('\t');
        if (row.file) {
            // Only the file's name is shown here, since the summary line names the folder.
            line += escapedText(QFileInfo(row.file->path).fileName());
            if (run.hashes)
                line += QLatin1Char('\t') + hexText(row.file->sha256);
        } else {
            line += QStringLiteral("(left out: ") + escapedText(leftOutReason(outcome, row.row)) + QLatin1Char(')');
        }
        out.line(line);
    }
    out.line(summary(session, run, outcome));
}

// "1-4, 6, 9-12": the rows of one reason as ranges of their numbers, the first few dozen.
QString rowRanges(const DocumentState &document, const std::vector<int> &rows)
{
    constexpr int kShownRanges = 40;
    QStringList ranges;
    // Collects up to 41 ranges, one more than is shown. The extra one proves that there is more
    // and is then replaced by the dots; exactly 40 ranges are printed without them.
    for (size_t i = 0; i < rows.size() && ranges.size() <= kShownRanges; ++i) {
        size_t last = i;
        // Runs are found on positions, and captions are used only for the text. Positions 0, 1, 2,
        // 3, 5 with captions counted from 1 give 1-4, 6.
        while (last + 1 < rows.size() && rows[last + 1] == rows[last] + 1)
            ++last;
        const QString first = document.list.row(rows[i]).caption.toString();
        ranges << (last == i ? first : first + QLatin1Char('-') + document.list.row(rows[last]).caption.toString());
        // Moves to the end of the run, so the loop's own step goes on with the first row after it.
        i = last;
    }
    if (ranges.size() > kShownRanges) {
        ranges.removeLast();
        ranges << QStringLiteral("...");
    }
    return ranges.join(QStringLiteral(", "));
}

// One line on standard error per reason: a row alone by its number, rows sharing a reason with
// their count and numbers.
void printLeftOut(const DocumentState &document, const ExtractionOutcome &outcome)
{
    // A vector searched in order, not a map, so the reasons are printed in the order in which they
    // first occur.
    std::vector<std::pair<QString, std::vector<int>>> reasons;
    for (const LeftOutRow &row : outcome.leftOut) {
        auto same = std::find_if(reasons.begin(), reasons.end(), [&](const auto &r) { return r.first == row.reason; });
        // insert may move the elements and make the old iterator invalid, so same takes the
        // iterator it returns.
        if (same == reasons.end())
            same = reasons.insert(reasons.end(), {row.reason, {}});
        same->second.push_back(row.row);
    }
    for (const auto &[reason, rows] : reasons) {
        // A reason is added only together with its first row, so rows is never empty and rows[0]
        // exists.
        if (rows.size() == 1)
            printLine(QStringLiteral("glintra3-cli: row %1 left out: %2").arg(document.list.row(rows[0]).caption.toString(), escapedText(reason)),
                      stderr);
        else
            printLine(QStringLiteral("glintra3-cli: %1 rows left out: %2 (rows %3)").arg(rows.size()).arg(escapedText(reason), rowRanges(document, rows)),
                      stderr);
    }
}

// What a failure that ends the run means: the report's steps, and the manifest's.
QString runFailureMeaning(const Failure &f)
{
    // Tested before the codes: a failure whose detail names the manifest is explained as the
    // manifest's, whatever its code. Otherwise it would get one of the report's texts below.
    if (f.detail.contains(kManifestName))
        return f.code == code::Create ? QStringLiteral("manifest.csv cannot be created, or what is there is no manifest")
                                      : QStringLiteral("manifest.csv cannot be written");
    switch (f.code) {
    case code::ReportCreateSingle: return QStringLiteral("index.html cannot be created");
    case code::ReportWriteHeader: return QStringLiteral("the report's header cannot be written");
    case code::ReportCreatePage: return QStringLiteral("a report page or the page index cannot be created");
    case code::ReportWritePage: return QStringLiteral("a page header or the page index cannot be written");
    case code::ReportWriteRow: return QStringLiteral("the report has no page open for its rows");
    case code::ReportWriteFooter: return QStringLiteral("the footer of a full page cannot be written");
    case code::ReportClosePage: return QStringLiteral("a full page cannot be closed");
    case code::ReportFlushPage: return QStringLiteral("a report page cannot be written to its end");
    case code::ReportCloseLast: return QStringLiteral("the last report page cannot be closed");
    case code::ReportCloseIndex: return QStringLiteral("the page index cannot be closed");
    default: return QStringLiteral("the report or the manifest cannot be written");
    }
}

// {"destination", "dropped": [numbers], "kind", "leftOut": [{"number", "reason"}], "manifest", "path", "report", "rows": [{"file",
// "number", "sha256"?}], "selected"}: keys in their sorted order, as everywhere in the CLI.
void printJson(OutputBuffer &out, const DocumentState &document, const ExtractRun &run, const ExtractionOutcome &outcome,
               const QString &kind)
{
    // Made absolute once and reused below, so the destination, manifest and report paths do not
    // depend on the reader's current folder.
    const QString folder = QDir(run.destination).absolutePath();
    JsonWriter json(out, JsonWriter::LoneHalves::Replace);
    json.beginObject();
    json.field("destination", folder);
    json.key("dropped");
    json.beginArray();
    // The outcome holds positions, turned into captions here so that they match the numbers in the
    // other arrays.
    for (int row : outcome.droppedRows)
        json.string(document.list.row(row).caption);
    json.endArray();
    json.field("kind", kind);
    json.key("leftOut");
    json.beginArray();
    for (const LeftOutRow &row : outcome.leftOut) {
        json.beginObject();
        json.field("number", document.list.row(row.row).caption);
        json.field("reason", row.reason);
        json.endObject();
    }
    json.endArray();
    // This path and the report's are put together from the folder and a fixed name, not taken from
    // the outcome, so they are present even when a failure ended the run early.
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
        json.field("number", document.list.row(row.row).caption);
        if (run.hashes) {
            // Without --hashes the key is absent; with it, a row that got no file has null, as its
            // file key does.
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

namespace {

int extractFile(const ExtractRun &run, Documents &documents)
{
    CliHost host;
    ViewerState state;
    state.host = &host;
    // The database is attached before the file is opened, and a failure here ends the file before
    // anything is read or written.
    if (!attachSearchDatabase(state, run.searchDatabase))
        return ExitNotRecognised;
    QString kind;
    if (!openForCli(state, run.path, &kind))
        return ExitNotRecognised;
    // Checked against the list before any row is looked at: a range past the end is an error.
    if (run.rows && run.rows->last() >= state.list.rowCount()) {
        // The ranges are sorted and disjoint, so testing the last position is enough. It is turned
        // back into a row number for the message: 1-12 on a file of 10 rows has last position 11
        // and is reported as row 12.
        const QString of = documents.several() ? escapedText(run.path) + QStringLiteral(": ") : QString();
        return usageError(of + QStringLiteral("row %1 does not exist; the file lists %2").arg(run.rows->last() + 1).arg(state.list.rowCount()));
    }
    // Comes after the open and the range check, so a file that fails either of them leaves no new
    // folder behind.
    if (!makeFolders(run.destination)) {
        printLine(QStringLiteral("glintra3-cli: ") + escapedText(run.destination) + QStringLiteral(": cannot make the folder"), stderr);
        return ExitNotRecognised;
    }
    ExtractionOptions options;
    options.destination = run.destination;
    options.languageCode = QStringLiteral("ENU");
    // The predicate is given list positions from 0, the form RowRanges stores. It holds run by
    // reference, which outlives the options.
    if (run.rows)
        options.selected = [&](int row) { return run.rows->contains(row); };
    else
        options.selected = [](int) { return true; };
    TerminalProgress progress;
    if (progress.shown())
        options.afterRow = [&](int done, int total) { progress.updateItems(done, total, "rows"); };
    const ExtractionOutcome outcome = ExtractRows(state, options);
    // Progress display ends before the results are printed, so the two do not mix on a terminal.
    progress.finish();
    documents.begin(run.path);
    {
        // The block ends the buffer's life before the failure reports and the left-out rows
        // follow.
        OutputBuffer out(stdout);
        if (run.json)
            printJson(out, state, run, outcome, kind);
        else
            printText(out, state, state, run, outcome);
    }
    reportFailuresWithoutOffset(state);
    reportFailureOffsets(state);
    printLeftOut(state, outcome);
    // Tested only after printing, so the rows handled before the failure are still listed. It
    // returns the failing status on its own, even if leftOut is empty.
    if (outcome.failure) {
        printLine(QStringLiteral("glintra3-cli: error %1 (%2): %3; the run stopped")
                      .arg(outcome.failure->code)
                      .arg(runFailureMeaning(*outcome.failure), escapedText(outcome.failure->detail)),
                  stderr);
        return ExitNotRecognised;
    }
    // As the help says: 1 when a row has no file. Errors from which a row still got its file
    // (a smaller cache gave it) are named and counted by the summary, and leave the status 0.
    return outcome.leftOut.empty() ? ExitOk : ExitNotRecognised;
}

} // namespace

const OptionSpecs kExtractOptions = kExtractOptionTable;

int runExtract(const QStringList &argv)
{
    ExtractRun options;
    // A starting value only; parseExtractArgs replaces it whenever it returns false.
    int error = ExitUsage;
    if (!parseExtractArgs(argv, options, error))
        return error;
    Documents documents(options.paths.size(), options.json ? Documents::Format::Json : Documents::Format::Text);
    QStringList subfolders; // with several files, each is extracted into a folder of its own
    for (const QString &path : options.paths) {
        // The copy includes the row ranges, so the same --rows applies to each file and is checked
        // against that file's own list.
        ExtractRun run = options;
        run.path = path;
        if (documents.several())
            run.destination = documentSubfolder(options.destination, path, subfolders);
        // A file that fails does not end the loop; its status goes into documents, and worst
        // decides the exit status.
        documents.add(extractFile(run, documents));
    }
    return documents.worst;
}

} // namespace glintra::cli
