#pragma once
// glintra3-cli: the viewer's commands without a window.

#include "formats/thumbcache/cache_walk.h"
#include "model/viewer_state.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace glintra::cli {

// 1: the file cannot be read as a thumbnail file (missing, a folder, unreadable, not a
// thumbnail file, damaged, or of a format version not read yet); for carve, a file that cannot
// be read to its end; for extract, a row left without a file, or the report or the manifest
// that cannot be written;
// for search, a root that is no folder it can list. 130 (128 + SIGINT): carve or search stopped
// by Ctrl+C, what it found printed.
enum ExitCode : int { ExitOk = 0, ExitNotRecognised = 1, ExitUsage = 2, ExitInterrupted = 130 };

// Message boxes are answered and not printed: what they announce ("see File Details", a
// damaged compound file) reaches standard error as the reason or the logged failures.
class CliHost : public ViewHost {
public:
    MessageAnswer messageBox(const QString &text, MessageIcon icon, MessageButtons buttons) override;
};

struct Args {
    QStringList positional;
    QStringList flags;                // "--csv", "--json", "--decode"
    QHash<QString, QString> options;  // "--row" -> "3"
    bool has(const QString &flag) const { return flags.contains(flag); }
};

// Splits argv into positional arguments, flags and options that take a value.
bool parseArgs(const QStringList &argv, const QStringList &knownFlags, const QStringList &valueOptions, Args &out,
               QString &error);

void printLine(const QString &text, FILE *to = stdout);
// Each line with its control characters escaped (escapedText), so that a name read from a
// file never breaks or forges a line of output.
void printEscapedLines(const QStringList &lines);
int usageError(const QString &message);
// --utc: the dates of the text output (and every other date written) in UTC instead of local time.
void showTimesInUtc();

// One line on standard error for every logged failure whose file offset is known.
void reportFailureOffsets(const ViewerState &state);
// One line on standard error for each of the others: what the window's error summary lists.
void reportFailuresWithoutOffset(const ViewerState &state);
// A CSV field (RFC 4180): quoted when it holds a comma, a quote, CR or LF, its quotes doubled;
// tab, CR and LF kept as they are, the other controls escaped as in the text output.
QString csvText(const QString &text);

// Opens path into state; false (after one line on standard error with the reason) when the
// file cannot be read as a thumbnail file. A file that is read but lists nothing gets the
// reason on standard error too, and true; so do the failures logged by the open that carry no
// offset, one line each (the window lists them in its error summary). onListedCacheEntry is
// OpenDocument's.
bool openForCli(ViewerState &state, const QString &path, QString *kindName, const ListedEntryBytes &onListedCacheEntry = {});
// --search-db: attaches the database to state before the document opens; false (after one
// line on standard error with the reason) when it cannot be read. Nothing to do for an empty path.
bool attachSearchDatabase(ViewerState &state, const QString &database);

// The output of a command given several files: one document after another. Text: a heading
// line "==> FILE <==" before each; CSV: a leading path column, the heading line again only
// where the columns change; JSON: an array of the documents. One file: the output as it always
// was (an object for JSON), nothing added. JSON Lines names the path in every row already. A file that fails prints nothing here, only its error.
class Documents {
public:
    enum class Format { Text, Csv, Json, JsonLines };
    Documents(qsizetype fileCount, Format format) : several_(fileCount > 1), format_(format) {}
    ~Documents();
    Documents(const Documents &) = delete;
    Documents &operator=(const Documents &) = delete;
    bool several() const { return several_; }
    // Before a file's document: its heading, or the separator of the JSON array.
    void begin(const QString &path);
    // A CSV heading line with the path column, or empty when the last one printed was the same.
    QString csvHeading(const QString &heading);
    // The path column of a CSV row: empty for one file.
    QString csvPrefix() const { return csvPrefix_; }
    // The exit status of the run: the worst of the files' (130 stops the run).
    int worst = 0;
    void add(int status) { worst = std::max(worst, status); }

private:
    bool several_;
    Format format_;
    int begun_ = 0;
    QString lastCsvHeading_;
    QString csvPrefix_;
};

// For extract and carve --extract with several files: a folder of its own inside destination
// for each file, named from the file's name (made safe, never "." or ".."), and never one taken
// in this run or by anything there that is no folder (a link included): "_2", "_3", ... then.
QString documentSubfolder(const QString &destination, const QString &path, QStringList &taken);

int runList(const QStringList &args);
int runDetails(const QStringList &args);
int runCarve(const QStringList &args);
int runExtract(const QStringList &args);
int runSearch(const QStringList &args);

// The subcommands, each with its usage line and what it does.
struct Subcommand {
    const char *name;
    const char *usage;
    int (*run)(const QStringList &args);
    const char *summary;
    const char *example;
};
inline constexpr Subcommand kSubcommands[] = {
    {"list", "glintra3-cli list FILE [FILE...] [--csv | --json | --jsonl] [--decode] [--verify] [--all-entries] [--search-db DB] [--utc]", runList,
     "Lists the thumbnails: number, original name (an index: the cached sizes), modified.", "glintra3-cli list thumbcache_256.db --csv > rows.csv"},
    {"details", "glintra3-cli details FILE [FILE...] [--row N] [--json | --fields] [--all-entries] [--search-db DB] [--utc]", runDetails,
     "Prints the file-details tree, each raw value with its field, offset and length under --fields or --json.", "glintra3-cli details thumbcache_idx.db --row 3 --fields"},
    {"carve", "glintra3-cli carve FILE [FILE...] [--csv | --json] [--extract DIR]", runCarve,
     "Finds the JFIF images in any file or disk: number, start and end offset, size of each range.", "glintra3-cli carve pagefile.sys --extract carved"},
    {"extract", "glintra3-cli extract FILE [FILE...] -o DIR [--rows LIST] [--json] [--hashes] [--search-db DB]", runExtract,
     "Writes every row's image (or those of LIST) into DIR with the HTML report index.html and manifest.csv.", "glintra3-cli extract Thumbs.db -o out --rows 1-20"},
    {"search", "glintra3-cli search ROOT [--csv | --json] [--utc]", runSearch,
     "Lists the thumbnail caches under ROOT and the deleted ones its Recycle Bin indexes name, as the window's search does.", "glintra3-cli search /media/evidence --csv"},
};
// The options of each subcommand, for the help.
struct OptionHelp {
    const char *command;
    const char *option;
    const char *help;
};
inline constexpr OptionHelp kOptionHelp[] = {
    {"list", "--csv", "every field of the item record, comma-separated, after a header line; several files: a leading path column"},
    {"list", "--json", "a JSON document {\"path\", \"kind\", \"rows\": [...]}; several files: an array of them"},
    {"list", "--jsonl", "JSON Lines: each row an object on a line of its own, with the document's \"path\""},
    {"list", "--decode", "decodes each thumbnail: its width and height, or its decode code and what it means (decodeText)"},
    {"list", "--verify", "only the rows whose cache entries fail their stored checksums, and which fail"},
    {"list", "--all-entries", "lists the cache entries passed over too: without a picture, they read \"Image Data is absent\" "
                              "(noImageData); CSV adds noImageData,beyondHeaderCount (so does a marked row)"},
    {"list", "--search-db DB", "names each row's file from a Windows Search database (Windows.db), never changing it"},
    {"list", "--utc", "dates in UTC instead of local time; CSV and JSON always add modifiedUtc (ISO 8601, Z)"},
    {"details", "--row N", "row N's thumbnail-details tree instead (rows count from 1)"},
    {"details", "--search-db DB", "the file details count the rows the database names; a row's details add its original file"},
    {"details", "--json", "the tree as JSON: each node's value, field name, offset and length, and children"},
    {"details", "--fields", "each raw value as \"name = value  @offset length\" (offset in hex, length in bytes)"},
    {"details", "--all-entries", "the rows as list --all-entries lists them (for --row)"},
    {"details", "--utc", "dates in UTC instead of local time"},
    {"carve", "--csv", "number,startOffset,endOffset,dataSize after a header line"},
    {"carve", "--json", "a JSON document {\"complete\", \"kind\", \"path\", \"rows\": [...], \"scanned\", \"size\"}"},
    {"search", "--csv", "name,size,modified,location,path after a header line"},
    {"search", "--utc", "dates in UTC instead of local time"},
    {"search", "--json", "a JSON document {\"complete\", \"errors\": [...], \"files\", \"folders\", \"root\", \"rows\": [...]}"},
    {"carve", "--extract DIR", "writes each range to DIR as N_thmb.jpg, never over a file already there"},
    {"extract", "-o DIR", "the folder (made when missing); pictures already there are never replaced, manifest.csv"
                          " gains this run's lines, the report (index.html, index1.html, ...) is written anew;"
                          " several files: a folder for each inside DIR, named after the file"},
    {"extract", "--rows LIST", "only these rows, counted from 1: 1,3,5-9; a row past the last is an error"},
    {"extract", "--json", "a JSON document {\"destination\", \"dropped\", \"kind\", \"leftOut\", \"manifest\", \"path\", \"report\", \"rows\", \"selected\"}"},
    {"extract", "--hashes", "adds each written file's SHA-256 to the summary"},
    {"extract", "--search-db DB", "the report names each row's original file from a Windows Search database"},
};
// "usage: " and the subcommand's usage line.
QString usageOf(const char *name);
// The --help text: commands, options, exit status and decode codes.
QString helpText();
// `glintra3-cli COMMAND --help`: the command's usage, what it does, its options and an example.
QString commandHelpText(const Subcommand &command);

// The text of a decode code (list --decode): "no image data" for an index row without image
// data, the help's text for the others; empty for a code the help does not list.
QString decodeCodeText(int code);
// What an error code means for the structure the failure names (the numbers repeat from one
// reader to the next); empty for a code without a meaning of its own.
QString failureMeaning(const Failure &failure);
// The help's list of error codes and their meanings.
QStringList failureMeaningLines();
// An index row's name is its sizes text, which the library keeps with a leading blank.
QString rowName(const ViewerState &state, const ThumbnailRow &row);

} // namespace glintra::cli
