#pragma once
// glintra3-cli: the viewer's commands without a window.

#include "formats/thumbcache/cache_walk.h"
#include "model/viewer_state.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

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

// An option as its subcommand declares it, once: parsing, the help and every look-up read it.
struct OptionSpec {
    int id;            // the subcommand's own enum value, which is its place in the declaration
    const char *name;  // as typed: "--csv", "-o"
    const char *value; // what the value stands for in the help ("DB"); nullptr for a flag
    const char *help;
};
using OptionSpecs = std::span<const OptionSpec>;
// Each id at its own place, so that an id indexes the parsed values.
constexpr bool idsArePlaces(OptionSpecs specs)
{
    for (size_t i = 0; i < specs.size(); ++i)
        if (specs[i].id != int(i))
            return false;
    return true;
}

// The arguments as parsed against a subcommand's declaration: the positional ones, and each
// option given, by its id (a flag's value is empty; of an option given twice, the last counts).
struct Args {
    QStringList positional;
    std::vector<std::optional<QString>> given;
    bool has(int id) const { return size_t(id) < given.size() && given[size_t(id)].has_value(); }
    QString value(int id) const { return has(id) ? *given[size_t(id)] : QString(); }
};

bool parseArgs(const QStringList &argv, OptionSpecs options, Args &out, QString &error);
// The option's name as the user types it, for the messages that name it.
QString optionName(OptionSpecs options, int id);

void printLine(const QString &text, FILE *to = stdout);
// Each line with its control characters escaped (escapedText), so that a name read from a
// file never breaks or forges a line of output.
void printEscapedLines(const QStringList &lines);
int usageError(const QString &message);
// --utc: the dates of the text output (and every other date written) in UTC instead of local time.
void showTimesInUtc();

// One line on standard error for every logged failure whose file offset is known.
void reportFailureOffsets(const SessionState &session);
// One line on standard error for each of the others: what the window's error summary lists.
void reportFailuresWithoutOffset(const SessionState &session);
// A CSV field (RFC 4180): quoted when it holds a comma, a quote, CR or LF, its quotes doubled;
// tab, CR and LF kept as they are, the other controls escaped as in the text output.
QString csvText(const QString &text);

// Opens path into state; false (after one line on standard error with the reason) when the
// file cannot be read as a thumbnail file. A file that is read but lists nothing gets the
// reason on standard error too, and true; so do the failures logged by the open that carry no
// offset, one line each (the window lists them in its error summary). onListedCacheEntry is
// OpenDocument's.
bool openForCli(ViewerState &state, const QString &path, QString *kindName, const ListedEntryBytes &onListedCacheEntry = {});
// --search-db: attaches the database to the document before it opens; false (after one line
// on standard error with the reason) when it cannot be read. Nothing to do for an empty path.
bool attachSearchDatabase(DocumentState &document, const QString &database);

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
    // A CSV heading line that holds the path column already where it has one, or empty when
    // the last one printed was the same.
    QString csvHeadingLine(const QString &line);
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
// Each subcommand's options, declared in its own file.
extern const OptionSpecs kListOptions;
extern const OptionSpecs kDetailsOptions;
extern const OptionSpecs kCarveOptions;
extern const OptionSpecs kExtractOptions;
extern const OptionSpecs kSearchOptions;

struct Subcommand {
    const char *name;
    const char *usage;
    int (*run)(const QStringList &args);
    const OptionSpecs *options;
    const char *summary;
    const char *example;
};
inline constexpr Subcommand kSubcommands[] = {
    {"list", "glintra3-cli list FILE [FILE...] [--csv | --json | --jsonl] [--decode] [--verify] [--all-entries] [--search-db DB] [--utc]", runList, &kListOptions,
     "Lists the thumbnails: number, original name (an index: the cached sizes), modified.", "glintra3-cli list thumbcache_256.db --csv > rows.csv"},
    {"details", "glintra3-cli details FILE [FILE...] [--row N] [--json | --fields] [--all-entries] [--search-db DB] [--utc]", runDetails, &kDetailsOptions,
     "Prints the file-details tree, each raw value with its field, offset and length under --fields or --json.", "glintra3-cli details thumbcache_idx.db --row 3 --fields"},
    {"carve", "glintra3-cli carve FILE [FILE...] [--csv | --json] [--extract DIR]", runCarve, &kCarveOptions,
     "Finds the JFIF images in any file or disk: number, start and end offset, size of each range.", "glintra3-cli carve pagefile.sys --extract carved"},
    {"extract", "glintra3-cli extract FILE [FILE...] -o DIR [--rows LIST] [--json] [--hashes] [--search-db DB]", runExtract, &kExtractOptions,
     "Writes every row's image (or those of LIST) into DIR with the HTML report index.html and manifest.csv.", "glintra3-cli extract Thumbs.db -o out --rows 1-20"},
    {"search", "glintra3-cli search ROOT [--csv | --json] [--utc]", runSearch, &kSearchOptions,
     "Lists the thumbnail caches under ROOT and the deleted ones its Recycle Bin indexes name, as the window's search does.", "glintra3-cli search /media/evidence --csv"},
};

// The words that ask for the help: first on the line, or (those with a dash) anywhere among a
// subcommand's arguments for its own; and the one that asks for the version.
inline constexpr const char *kHelpWords[] = {"help", "--help", "-h"};
inline constexpr const char *kVersionWord = "--version";
bool isHelpWord(const QString &word, bool dashedOnly = false);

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
QString indexRowName(const ThumbnailRow &row);

} // namespace glintra::cli
