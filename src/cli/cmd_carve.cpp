// glintra3-cli carve FILE [FILE...] [--csv | --json] [--extract DIR]

#include "cli/cli.h"

#include "carve/carving_scanner.h"
#include "cli/interrupt_scope.h"
#include "cli/json_writer.h"
#include "cli/terminal_progress.h"
#include "core/path_bytes.h"
#include "model/display_text.h"
#include "viewer/detect_file.h"
#include "viewer/range_reader.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>

namespace glintra::cli {

namespace {

// Scans files for embedded image ranges, lists what it finds as text, CSV or JSON, and with
// --extract copies the ranges out to files. runCarve parses the arguments once, then gives each
// path a fresh CarveRun that carries the settings in and brings the scan's outcome and the written
// names back. For one file the order is scan, extract, print, report failures, work out the exit
// status; printing must follow extraction because the file column reads the names extraction
// recorded. An interrupt is tested between rows, again for the exit status, and finally ends the
// loop over the files.
enum CarveOption : int { Csv, Json, Extract };
constexpr OptionSpec kCarveOptionTable[] = {
    {Csv, "--csv", nullptr, "number,startOffset,endOffset,dataSize after a header line"},
    {Json, "--json", nullptr, "a JSON document {\"complete\", \"kind\", \"path\", \"rows\": [...], \"scanned\", \"size\"}"},
    {Extract, "--extract", "DIR", "writes each range to DIR as N_thmb.jpg, never over a file already there"},
};
// The enumerators count from 0 in the order of the table's rows, so a new option needs the same
// place in both.
static_assert(idsArePlaces(kCarveOptionTable));

enum class Format { Text, Csv, Json };

// scan fills outcome and extractRows fills written, after which the print functions and exitStatus
// only read them. runCarve also uses one as a plain holder for the parsed options, and there path
// stays empty.
struct CarveRun {
    QString path;
    Format format = Format::Text;
    QString extractTo; // empty: nothing is written
    CarveOutcome outcome;
    std::vector<QString> written; // per row, the file its range went to; empty when none
};

// A look-up that fails for whatever reason counts as a free name, so the answer only picks a
// candidate. The copy itself still runs with ExistingOutput::Keep.
bool nameTaken(const QString &path)
{
    // lstat: a dangling symbolic link takes its name too.
    struct stat st {};
    return statPath(path, &st, false) == 0;
}

// N_thmb.jpg, or the first of N_thmb0.jpg ... N_thmb999.jpg that is free; empty when none is.
QString freeOutputName(const QDir &folder, const CompactText &number)
{
    // Number 7 in folder out gives the stem out/7_thmb, tried first as out/7_thmb.jpg, then as
    // out/7_thmb0.jpg, out/7_thmb1.jpg and so on.
    const QString stem = folder.filePath(number.toString() + QStringLiteral("_thmb"));
    if (!nameTaken(stem + QStringLiteral(".jpg")))
        return stem + QStringLiteral(".jpg");
    // With the plain name this makes 1001 candidates; the caller treats the empty result after the
    // last one as an error for that row.
    for (int n = 0; n <= 999; ++n)
        if (const QString candidate = stem + QString::number(n) + QStringLiteral(".jpg"); !nameTaken(candidate))
            return candidate;
    return {};
}

// Each row's range into the folder, never over a file already there.
void extractRows(const DocumentState &document, SessionState &session, CarveRun &run)
{
    const QDir folder(run.extractTo);
    // Sized for the whole list before the loop, so a row that is skipped, fails or is never
    // reached after an interrupt reads as an empty name. The index is the list position.
    run.written.assign(size_t(document.list.rowCount()), QString());
    for (int i = 0; i < document.list.rowCount() && !interruptRequested(); ++i) {
        const TAList &record = *document.list.row(i).record;
        const QString name = freeOutputName(folder, record.numberText);
        if (name.isEmpty()) {
            // No candidate was free, so the error names the plain form without a counter. The loop
            // goes on, and only this row stays without a file.
            session.errors.logError(code::Create, folder.filePath(record.numberText.toString() + QStringLiteral("_thmb.jpg")),
                                  QStringLiteral("every numbered name is taken"));
            continue;
        }
        // The name is recorded only after the copy reports success; a non-empty entry is what the
        // printers and the count in exitStatus take as a written file.
        if (CopySourceRange(document, session, name, record.startOffset, record.dataSize, ExistingOutput::Keep))
            run.written[size_t(i)] = name;
    }
}

// The bounds test covers runs in which extractRows was never called: written then has size 0 and
// any row gives an empty string.
QString writtenFile(const CarveRun &run, int row)
{
    return size_t(row) < run.written.size() ? run.written[size_t(row)] : QString();
}

void printText(OutputBuffer &out, const DocumentState &document, const CarveRun &run)
{
    // The column depends on the option, not on whether a file was written, so the heading and the
    // rows keep the same number of columns.
    const bool files = !run.extractTo.isEmpty();
    out.line(files ? QStringLiteral("Number\tStart\tEnd\tSize\tFile") : QStringLiteral("Number\tStart\tEnd\tSize"));
    for (int i = 0; i < document.list.rowCount(); ++i) {
        const TAList &r = *document.list.row(i).record;
        QString line = QStringLiteral("%1\t%2\t%3\t%4").arg(r.numberText.toString()).arg(r.startOffset).arg(r.endOffset).arg(r.dataSize);
        if (files)
            line += QLatin1Char('\t') + escapedText(writtenFile(run, i));
        out.line(line);
    }
}

void printCsv(OutputBuffer &out, const DocumentState &document, const CarveRun &run, Documents &documents)
{
    const bool files = !run.extractTo.isEmpty();
    const QString heading = documents.csvHeading(files ? QStringLiteral("number,startOffset,endOffset,dataSize,file")
                                                       : QStringLiteral("number,startOffset,endOffset,dataSize"));
    if (!heading.isEmpty())
        out.line(heading);
    for (int i = 0; i < document.list.rowCount(); ++i) {
        const TAList &r = *document.list.row(i).record;
        // The prefix comes from the same Documents object as the heading, so leading columns are
        // decided there and the four values here follow them.
        QString line = documents.csvPrefix()
            + QStringLiteral("%1,%2,%3,%4").arg(r.numberText.toString()).arg(r.startOffset).arg(r.endOffset).arg(r.dataSize);
        if (files)
            line += QLatin1Char(',') + csvText(writtenFile(run, i));
        out.line(line);
    }
}

// {"complete", "kind", "path", "rows": [{"dataSize", "endOffset", "file", "number",
// "startOffset"}], "scanned", "size"}: keys in their sorted order, as everywhere in the CLI.
void printJson(OutputBuffer &out, const DocumentState &document, const CarveRun &run)
{
    JsonWriter json(out, JsonWriter::LoneHalves::Replace);
    json.beginObject();
    json.key("complete");
    json.boolean(run.outcome.complete);
    json.field("kind", QLatin1StringView("Carved"));
    json.field("path", run.path);
    json.key("rows");
    json.beginArray();
    for (int i = 0; i < document.list.rowCount(); ++i) {
        const TAList &r = *document.list.row(i).record;
        json.beginObject();
        json.field("dataSize", r.dataSize);
        json.field("endOffset", r.endOffset);
        // The key is left out without --extract and null for a row that got no file, so a reader
        // can tell not asked for from not written. Its place between endOffset and number keeps
        // the keys sorted.
        if (!run.extractTo.isEmpty()) {
            json.key("file");
            if (const QString file = writtenFile(run, i); file.isEmpty())
                json.null();
            else
                json.string(file);
        }
        json.field("number", r.numberText);
        json.field("startOffset", r.startOffset);
        json.endObject();
    }
    json.endArray();
    json.field("scanned", run.outcome.scanned);
    json.field("size", run.outcome.size);
    json.endObject();
}

// Fills state.list with the rows and run.outcome with how far the scan came. The stop flag is
// passed by address, so an interrupt that arrives during the scan can be seen by it.
void scan(ViewerState &state, CarveRun &run)
{
    TerminalProgress progress;
    CarveOptions options;
    options.stop = &interruptFlag();
    // The callback holds progress and state by reference. progress is declared before options, so
    // it outlives the callback stored there.
    if (progress.shown())
        options.afterBlock = [&](qint64 scanned, qint64 size) { progress.update(scanned, size, state.list.rowCount()); };
    BruteForceScan(state, run.path, options, &run.outcome);
}

// On false, error holds the status to exit with. On true, only format and extractTo are set in
// run; the files go to paths, and runCarve gives each its own run.
bool parseCarveArgs(const QStringList &argv, CarveRun &run, QStringList &paths, int &error)
{
    Args args;
    QString message;
    if (!parseArgs(argv, kCarveOptionTable, args, message)) {
        error = usageError(message);
        return false;
    }
    if (args.positional.isEmpty()) {
        error = usageError(usageOf("carve"));
        return false;
    }
    // The choice of format below would let JSON win if both were present, so the pair is refused
    // first.
    if (args.has(Csv) && args.has(Json)) {
        error = usageError(optionName(kCarveOptionTable, Csv) + QStringLiteral(" and ") + optionName(kCarveOptionTable, Json)
                           + QStringLiteral(" exclude each other"));
        return false;
    }
    paths = args.positional;
    run.format = args.has(Json) ? Format::Json : args.has(Csv) ? Format::Csv : Format::Text;
    run.extractTo = args.value(Extract);
    // An empty extractTo means that nothing is written, so an option given with an empty value
    // would otherwise pass for no option at all.
    if (args.has(Extract) && run.extractTo.isEmpty()) {
        error = usageError(optionName(kCarveOptionTable, Extract) + QStringLiteral(" needs a folder"));
        return false;
    }
    return true;
}

// The order of the tests matters: a scan that was stopped, then an interrupt after a finished
// scan, then the ordinary result. Both interrupt cases return ExitInterrupted, which runCarve
// looks for to end the loop.
int exitStatus(const DocumentState &document, const SessionState &session, const CarveRun &run)
{
    const QString file = escapedText(run.path);
    if (run.outcome.stopped) {
        printLine(QStringLiteral("glintra3-cli: %1: stopped at offset %2 of %3; the last row ends there")
                      .arg(file)
                      .arg(run.outcome.scanned)
                      .arg(run.outcome.size),
                  stderr);
        return ExitInterrupted;
    }
    // The scan was not stopped here, so the flag was raised later. Rows with a recorded name are
    // counted: 3 names among 10 rows reads as 3 of 10.
    if (interruptRequested()) {
        const auto written = std::count_if(run.written.begin(), run.written.end(), [](const QString &f) { return !f.isEmpty(); });
        printLine(QStringLiteral("glintra3-cli: %1: extraction stopped after %2 of %3 rows").arg(file).arg(written).arg(document.list.rowCount()),
                  stderr);
        return ExitInterrupted;
    }
    // Only a complete scan can say that there is no image. That alone is not a failure: with no
    // logged errors the status is still ExitOk.
    if (run.outcome.complete && document.list.isEmpty())
        printLine(QStringLiteral("glintra3-cli: %1: no JFIF image found").arg(file), stderr);
    return run.outcome.complete && session.errors.isEmpty() ? ExitOk : ExitNotRecognised;
}

} // namespace

namespace {

int carveFile(CarveRun &run, Documents &documents)
{
    CliHost host;
    ViewerState state;
    state.host = &host;
    scan(state, run);
    // Returns before documents.begin, so a file that cannot be opened gets no listing, only this
    // message.
    if (run.outcome.openError != 0) {
        printLine(QStringLiteral("glintra3-cli: ") + escapedText(run.path) + QStringLiteral(": ")
                      + escapedText(openFailureReason(run.outcome.openError)),
                  stderr);
        return ExitNotRecognised;
    }
    // The folder is made only when there are rows to put in it; a file without rows leaves none
    // behind.
    if (!run.extractTo.isEmpty() && !state.list.isEmpty() && !interruptRequested()) {
        if (!makeFolders(run.extractTo)) {
            printLine(QStringLiteral("glintra3-cli: ") + escapedText(run.extractTo) + QStringLiteral(": cannot make the folder"), stderr);
            return ExitNotRecognised;
        }
        // The one ViewerState is passed twice because it serves as both the document and the
        // session.
        extractRows(state, state, run);
    }
    documents.begin(run.path);
    {
        // The inner block destroys the buffer before the failure reports and the status messages
        // are produced.
        OutputBuffer out(stdout);
        switch (run.format) {
        case Format::Text: printText(out, state, run); break;
        case Format::Csv: printCsv(out, state, run, documents); break;
        case Format::Json: printJson(out, state, run); break;
        }
    }
    reportFailuresWithoutOffset(state);
    reportFailureOffsets(state);
    return exitStatus(state, state, run);
}

Documents::Format documentsFormat(Format format)
{
    switch (format) {
    case Format::Csv: return Documents::Format::Csv;
    case Format::Json: return Documents::Format::Json;
    default: return Documents::Format::Text;
    }
}

} // namespace

const OptionSpecs kCarveOptions = kCarveOptionTable;

int runCarve(const QStringList &argv)
{
    CarveRun options;
    QStringList paths;
    int error = ExitUsage;
    if (!parseCarveArgs(argv, options, paths, error))
        return error;
    // Created once before the loop, so one scope covers the files together and an interrupt raised
    // in one of them is still seen after it returns.
    const InterruptScope interruptScope;
    Documents documents(paths.size(), documentsFormat(options.format));
    // Declared outside the loop so that documentSubfolder is handed the same list for each file.
    QStringList subfolders; // with several files, each writes into a folder of its own
    for (const QString &path : paths) {
        // A fresh run per path keeps one file's outcome and written names from showing up in the
        // next file's listing.
        CarveRun run;
        run.path = path;
        run.format = options.format;
        // A single file writes straight into DIR; a subfolder is used only when several files were
        // named.
        run.extractTo = options.extractTo.isEmpty() || !documents.several()
            ? options.extractTo
            : documentSubfolder(options.extractTo, path, subfolders);
        documents.add(carveFile(run, documents));
        // Ctrl+C ends the run, not only the file it stopped.
        if (documents.worst == ExitInterrupted)
            break;
    }
    return documents.worst;
}

} // namespace glintra::cli
