/*
 * Holds what the subcommands share: reading arguments, opening a document, reporting failures,
 * help texts and the framing of output for several files. Results go to standard output, reasons
 * and logged failures to standard error, where a failure's code is explained from the same table
 * that the help prints. Failures are split by whether they carry an offset: openForCli reports
 * those without one, and reportFailureOffsets is a separate call for the rest. Documents keeps the
 * state between files, so begin comes before a file's output and the destructor after the last.
 */
#include "cli/cli.h"

#include "formats/image/jpeg_decoder.h"
#include "formats/thumbsdb/thumbnail_stream.h"
#include "core/path_bytes.h"
#include "extract/output_names.h"
#include "model/display_text.h"
#include "viewer/document_reader.h"
#include "viewer/open_document.h"
#include "viewer/search_names.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <sys/stat.h>
#include <ctime>

namespace glintra::cli {

// The base class gets the message first, then the answer is picked without waiting for anyone: a
// yes-or-no question is declined, anything else acknowledged.
MessageAnswer CliHost::messageBox(const QString &text, MessageIcon icon, MessageButtons buttons)
{
    ViewHost::messageBox(text, icon, buttons);
    return asksYesOrNo(buttons) ? MessageAnswer::No : MessageAnswer::Ok;
}

// Writes by length, so a null character inside the text does not cut the line. Nothing is escaped
// here: text that comes from a file has to go through escapedText first.
void printLine(const QString &text, FILE *to)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fputc('\n', to);
}

void printEscapedLines(const QStringList &lines)
{
    for (const QString &line : lines)
        printLine(escapedText(line));
}

// Changes the environment of the whole process and does not put it back, so it belongs before the
// first date is turned into text.
void showTimesInUtc()
{
    // Every local-time conversion follows TZ (the list's dates, the details' and the search's
    // alike), so the one setting turns them all to UTC.
    qputenv("TZ", "UTC");
    ::tzset();
}

// Returns the exit status, so a subcommand can print the message and leave in one return
// statement.
int usageError(const QString &message)
{
    printLine(QStringLiteral("glintra3-cli: ") + message, stderr);
    return ExitUsage;
}

namespace {

// Compares the whole word: "--csv=x" does not match "--csv", and parseArgs then rejects it as
// unknown.
const OptionSpec *findOption(OptionSpecs options, const QString &name)
{
    for (const OptionSpec &o : options)
        if (name == QLatin1String(o.name))
            return &o;
    return nullptr;
}

} // namespace

// Walks the words once, options and positional arguments in any order. On false, error holds the
// reason and out is filled only up to the offending word.
bool parseArgs(const QStringList &argv, OptionSpecs options, Args &out, QString &error)
{
    // One empty slot for each declared option, so an id can index the list directly; values from
    // an earlier parse are dropped. The positional list is not cleared but added to.
    out.given.assign(options.size(), std::nullopt);
    for (int i = 0; i < argv.size(); ++i) {
        const QString &a = argv[i];
        if (const OptionSpec *o = findOption(options, a)) {
            if (!o->value) {
                // An empty string, not nullopt: has() tells a flag that was given from one that
                // was not by the slot being filled.
                out.given[size_t(o->id)] = QString();
                continue;
            }
            if (i + 1 >= argv.size()) {
                error = a + QStringLiteral(" needs a value");
                return false;
            }
            // The next word is taken as it stands, even one that looks like an option: "-o --csv"
            // names a folder "--csv". The increment keeps the loop from reading it again.
            out.given[size_t(o->id)] = argv[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unknown option ") + a;
            return false;
        } else {
            // Words with a single dash that match no option land here too, so a file named "-x"
            // can be given.
            out.positional << a;
        }
    }
    return true;
}

// Relies on each id being its place in the declaration, the rule idsArePlaces checks; id must lie
// inside options.
QString optionName(OptionSpecs options, int id)
{
    return QLatin1String(options[size_t(id)].name);
}

bool openForCli(ViewerState &state, const QString &path, QString *kindName, const ListedEntryBytes &onListedCacheEntry)
{
    const ThumbFileKind kind = OpenDocument(state, path, onListedCacheEntry);
    if (kindName)
        *kindName = kind.name();
    // One line with the reason; the failures logged on the way say the same in more words.
    // Paths may hold line breaks too: the line stays one line.
    if (!state.emptyList.text.isEmpty())
        printLine(QStringLiteral("glintra3-cli: ") + escapedText(path) + QStringLiteral(": ") + escapedText(state.emptyList.text), stderr);
    // A file that was read but lists nothing goes on from here: its reason is already printed and
    // the result is true. An unreadable one ends here, without the lines for its logged failures.
    if (state.emptyList.unreadable)
        return false;
    // Said only when the list leaves these entries out; with listEntriesWithoutImage set they are
    // rows already.
    if (state.entriesWithoutImage > 0 && !state.listEntriesWithoutImage)
        printLine(QStringLiteral("glintra3-cli: ") + escapedText(path)
                      + QStringLiteral(": %1 cache %2 passed over, without image data or without a name (list --all-entries lists them)")
                            .arg(state.entriesWithoutImage)
                            .arg(state.entriesWithoutImage == 1 ? QStringLiteral("entry") : QStringLiteral("entries")),
                  stderr);
    // What the window's error summary lists; failures with an offset follow at the end.
    reportFailuresWithoutOffset(state);
    return true;
}

namespace {

// A subject of several lines (the window's "File:" and a path below it) on one line.
QString oneLine(const QString &text)
{
    // Joined before escaping, since escapedText would otherwise meet the line break itself:
    // "File:" with "/a/b" below it becomes "File: /a/b".
    QString line = text;
    line.replace(QStringLiteral(":\n"), QStringLiteral(": "));
    return escapedText(line);
}

// " (meaning)" after an error's code, when the code has one.
QString meaningPart(const Failure &f)
{
    const QString meaning = failureMeaning(f);
    return meaning.isEmpty() ? QString() : QStringLiteral(" (") + meaning + QLatin1Char(')');
}

} // namespace

void reportFailuresWithoutOffset(const SessionState &session)
{
    // The same failure for many items (every picture of a folder that cannot be written) is one
    // line with its count and the first subject, not a line for each.
    struct Group {
        // Points into the session's log instead of copying, so the log must stay unchanged while
        // the groups are in use.
        const ErrorLog::Entry *first;
        int count;
    };
    std::vector<Group> groups;
    for (const ErrorLog::Entry &e : session.errors.entries()) {
        // A negative offset means none is known. reportFailureOffsets skips on the opposite test,
        // so between them the two functions cover each failure once.
        if (e.failure.offset >= 0)
            continue;
        const auto same = std::find_if(groups.begin(), groups.end(), [&](const Group &g) {
            return g.first->failure.code == e.failure.code && g.first->failure.detail == e.failure.detail;
        });
        if (same != groups.end())
            ++same->count;
        else
            groups.push_back({&e, 1});
    }
    for (const Group &g : groups) {
        const ErrorLog::Entry &e = *g.first;
        const QString times = g.count > 1 ? QStringLiteral(" %1 times, the first").arg(g.count) : QString();
        // The strings go in through one arg call, which fills their places in a single pass: a
        // "%1" inside a path stays text and is not replaced by a later argument. Three equal
        // failures read "error 100 (meaning) 3 times, the first: subject (detail)".
        printLine(QStringLiteral("glintra3-cli: error %1%2%3: %4%5")
                      .arg(e.failure.code)
                      .arg(meaningPart(e.failure), times, oneLine(e.subject),
                           e.failure.detail.isEmpty() ? QString() : QStringLiteral(" (") + oneLine(e.failure.detail) + QLatin1Char(')')),
                  stderr);
    }
}

// Escapes first and quotes second, so the test for quoting sees the text as it will be written.
QString csvText(const QString &text)
{
    QString field = escapedText(text, LineBreaks::Keep);
    const auto needsQuotes = [](QChar c) { return c == u',' || c == u'"' || c == u'\r' || c == u'\n'; };
    if (std::any_of(field.cbegin(), field.cend(), needsQuotes)) {
        // Inner quotes are doubled before the outer pair goes on, or the outer pair would be
        // doubled as well: a,"b" becomes "a,""b""".
        field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        field = QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

void reportFailureOffsets(const SessionState &session)
{
    // One line per failure, structure, file and subject: a stale index whose every entry points
    // past its caches gives one line with the count and the range of offsets, not thousands.
    struct Group {
        const ErrorLog::Entry *first;
        int count;
        // The range of offsets in the group, both ends included; a group of one has the same value
        // in both.
        qint64 lowest, highest;
    };
    std::vector<Group> groups;
    for (const ErrorLog::Entry &e : session.errors.entries()) {
        const Failure &f = e.failure;
        if (f.offset < 0)
            continue;
        const auto same = std::find_if(groups.begin(), groups.end(), [&](const Group &g) {
            const Failure &o = g.first->failure;
            // The subject belongs to the key here, unlike in the grouping without offsets, and the
            // detail does not: equal failures on two subjects give two lines.
            return o.code == f.code && o.structure == f.structure && o.file == f.file && g.first->subject == e.subject;
        });
        if (same == groups.end()) {
            groups.push_back({&e, 1, f.offset, f.offset});
            continue;
        }
        ++same->count;
        // Offsets may be logged in any order, so both ends are checked for each failure.
        same->lowest = std::min(same->lowest, f.offset);
        same->highest = std::max(same->highest, f.offset);
    }
    // Decimal and hexadecimal side by side: 255 gives "255 (0xFF)". Upper case is applied to the
    // digits alone, which keeps the x small.
    const auto at = [](qint64 offset) { return QStringLiteral("%1 (0x%2)").arg(offset).arg(QString::number(offset, 16).toUpper()); };
    for (const Group &g : groups) {
        const Failure &f = g.first->failure;
        QString where = f.structure.isEmpty() ? QString() : QStringLiteral(", ") + f.structure;
        if (!f.file.isEmpty())
            where += QStringLiteral(" in ") + f.file;
        // Offsets 16 and 4096 in one group give " 2 times, at offsets 16 (0x10) to 4096 (0x1000)".
        const QString offsets = g.count == 1 ? QStringLiteral(" at offset ") + at(f.offset)
                                             : QStringLiteral(" %1 times, at offsets %2 to %3").arg(g.count).arg(at(g.lowest), at(g.highest));
        // Paths may hold line breaks too: each failure stays one line.
        printLine(QStringLiteral("glintra3-cli: error %1%2%3%4: %5")
                      .arg(f.code)
                      .arg(meaningPart(f), offsets, escapedText(where), oneLine(g.first->subject)),
                  stderr);
    }
}

namespace {

struct DecodeCode {
    int code;
    const char *text;
};
// What list --decode reports, from the decoders and the row readers.
constexpr DecodeCode kDecodeCodes[] = {
    {JpegParamsFailed, "not a JPEG: its header cannot be read"},
    {ThumbStreamMissing, "no such stream, or the row's picture cannot be read or shown"},
    {ThumbStreamTooShort, "stream of 12 bytes or fewer"},
    {kIndexRowNoImageData, "no image data: the index row's cache entries keep none, or no cache holds it; or a cache entry "
                           "listed by --all-entries that keeps none"},
    {ShareStreamNoPicture, "network-share stream: its header or picture cannot be read"},
    {RawShortHeader, "raw bitmap: header shorter than 24 bytes"},
    {RawBadPixelSize, "raw bitmap: no width or height, or not 3 or 4 bytes a pixel"},
    {JpegNoBitmap, "picture larger than its bytes can hold, refused"},
    {RawReadFailed, "raw bitmap: header fields or pixels reach past the stream"},
    {JpegDecodeFailed, "JPEG data broken"},
};

} // namespace

// The short text comes before the table look-up, so the table's longer wording for this code shows
// up in the help alone.
QString decodeCodeText(int code)
{
    // An index row without image data is common: its short text keeps the column narrow.
    if (code == kIndexRowNoImageData)
        return QStringLiteral("no image data");
    for (const DecodeCode &d : kDecodeCodes)
        if (d.code == code)
            return QLatin1String(d.text);
    return {};
}

namespace {

// One row of a table searched from the top, where the first match counts. A row without a
// structure matches whatever was being read, so placed above a specific row with the same code it
// would hide that row.
struct FailureMeaning {
    int code;
    const char *structure; // nullptr: whatever was being read
    const char *text;
};
// Each routine numbers its steps from 601, so a number's meaning depends on what was being
// read: the entries naming a structure come first.
constexpr FailureMeaning kFailureMeanings[] = {
    {603, "cache entry header", "the cache entry's offset lies outside its cache file"},
    {605, "cache entry header", "the cache entry's offset lies outside its cache file"},
    {604, "cache entry header", "the cache entry's header cannot be read"},
    {606, "cache entry header", "the cache entry's header cannot be read"},
    {605, "cache entry image", "the image's position lies outside its cache file"},
    {609, "cache entry image", "the image's position lies outside its cache file"},
    {606, "cache entry image", "the image cannot be read"},
    {607, "cache entry image", "the image is shorter than its stated data size"},
    {603, "index header", "the index cannot be opened or its header read"},
    {603, "index entry", "the index entry lies outside the file"},
    {604, "index entry", "the index entry cannot be read"},
    {604, "item data", "the item's bytes cannot be read"},
    {604, "file data", "the file cannot be read to its end"},
    {100, nullptr, "the command failed on this item: its picture cannot be made, written or drawn"},
    {500, nullptr, "carving stopped on an unexpected failure"},
    {601, nullptr, "a file cannot be created"},
    {602, nullptr, "a file cannot be opened"},
    {603, nullptr, "a file cannot be opened, or a position lies outside it"},
    {604, nullptr, "a file cannot be read"},
    {605, nullptr, "a file cannot be closed, or a position lies outside it"},
    {606, nullptr, "a file cannot be read, or its last block written"},
    {607, nullptr, "a block cannot be written, or an image is shorter than stated"},
    {608, nullptr, "a file cannot be created or closed"},
    {609, nullptr, "a file cannot be closed, or a position lies outside it"},
    {610, nullptr, "a file cannot be written"},
    {613, nullptr, "a file cannot be closed"},
    {660, nullptr, "the document is damaged or holds data that cannot be read"},
};

} // namespace

// Code 605 with structure "cache entry image" passes over the "cache entry header" row and gets
// the text about the image's position; with a structure that no 605 row names, it falls through to
// the general 605 row.
QString failureMeaning(const Failure &failure)
{
    for (const FailureMeaning &m : kFailureMeanings)
        if (m.code == failure.code && (!m.structure || failure.structure == QLatin1String(m.structure)))
            return QLatin1String(m.text);
    return {};
}

QStringList failureMeaningLines()
{
    QStringList lines;
    // Codes are right-aligned to four places. A row bound to a structure shows it before the text,
    // which tells apart the rows that share a number.
    for (const FailureMeaning &m : kFailureMeanings)
        lines << QStringLiteral("  %1  %2%3").arg(m.code, 4).arg(m.structure ? QLatin1String(m.structure) + QStringLiteral(": ") : QString(),
                                                             QLatin1String(m.text));
    return lines;
}

// Removes every leading blank, not just one, and leaves other white space alone. A row without
// sub-items, or a name of blanks only, gives an empty string.
QString indexRowName(const ThumbnailRow &row)
{
    QString name = row.subItems.value(0);
    qsizetype blanks = 0;
    while (blanks < name.size() && name[blanks] == QLatin1Char(' '))
        ++blanks;
    name.remove(0, blanks);
    return name;
}

namespace {

// An option as the help shows it: its name and what its value stands for.
QString optionLabel(const OptionSpec &o)
{
    return o.value ? QLatin1String(o.name) + QLatin1Char(' ') + QLatin1String(o.value) : QLatin1String(o.name);
}

// The options of a command, their texts in a column past the longest option of any command.
QStringList optionLines(const Subcommand &c)
{
    // Measured over all subcommands, not just this one, because helpText prints their option lists
    // below each other and the columns have to line up.
    qsizetype width = 0;
    for (const Subcommand &any : kSubcommands)
        for (const OptionSpec &o : *any.options)
            width = std::max(width, optionLabel(o).size());
    QStringList lines;
    // A negative width pads on the right, so labels start at the left edge and the help texts
    // share one column.
    for (const OptionSpec &o : *c.options)
        lines << QStringLiteral("      %1  %2").arg(optionLabel(o), -int(width)).arg(QLatin1String(o.help));
    return lines;
}

} // namespace

QString commandHelpText(const Subcommand &c)
{
    QStringList lines{QStringLiteral("usage: ") + QLatin1String(c.usage), QString(), QLatin1String(c.summary)};
    const QStringList options = optionLines(c);
    // A command without options gets no empty "Options:" heading.
    if (!options.isEmpty())
        lines << QString() << QStringLiteral("Options:") << options;
    lines << QString() << QStringLiteral("Example:") << QStringLiteral("  ") + QLatin1String(c.example) << QString()
          << QStringLiteral("glintra3-cli --help lists every command, the exit status and the decode codes.");
    return lines.join(QLatin1Char('\n'));
}

QString helpText()
{
    QStringList lines{QStringLiteral("glintra3-cli: lists Thumbs.db, thumbcache_*.db and *_idx.db files and prints their details; "
                                     "carves JPEG images out of any file."),
                      QString(), QStringLiteral("Commands:")};
    // Commands, options, help words and both code lists come from the tables that the program
    // itself looks things up in, so a new entry there appears here too. The exit status text below
    // is written out by hand and has to be kept in step with ExitCode.
    for (const Subcommand &c : kSubcommands) {
        lines << QStringLiteral("  ") + QLatin1String(c.usage) << QStringLiteral("      ") + QLatin1String(c.summary)
              << optionLines(c);
    }
    QStringList helpWords;
    for (const char *word : kHelpWords)
        helpWords << QLatin1String(word);
    lines << QStringLiteral("  glintra3-cli ") + helpWords.join(QStringLiteral(" | "))
          << QStringLiteral("      Prints this text; glintra3-cli COMMAND --help prints the command's own.")
          << QStringLiteral("  glintra3-cli ") + QLatin1String(kVersionWord)
          << QStringLiteral("      Prints the version.")
          << QString() << QStringLiteral("Exit status:")
          << QStringLiteral("  0  success; a file that holds no thumbnails too (standard error says why)")
          << QStringLiteral("  1  the file cannot be read as a thumbnail file: no such file, a folder, permission denied,")
          << QStringLiteral("     not a thumbnail file (a compound file without a Catalog stream among them), damaged,")
          << QStringLiteral("     or a cache or index format version not supported yet; standard error says which")
          << QStringLiteral("     (carve: a file that cannot be read to its end; the rows found so far are printed)")
          << QStringLiteral("     (extract: a row left without a file, or the report or the manifest cannot be written;")
          << QStringLiteral("     standard error says which and why)")
          << QStringLiteral("     (search: a root that is no folder or cannot be listed; folders below it that cannot")
          << QStringLiteral("     be listed are named on standard error and leave the status 0)")
          << QStringLiteral("  2  bad usage")
          << QStringLiteral("  130  carve stopped by Ctrl+C; the rows found so far are printed (search likewise)")
          << QString() << QStringLiteral("Decode codes (list --decode: decodeResult, or the text column):");
    for (const DecodeCode &d : kDecodeCodes)
        lines << QStringLiteral("  %1  %2").arg(d.code, 4).arg(QLatin1String(d.text));
    lines << QString() << QStringLiteral("Error codes (standard error, \"error CODE (meaning)\"; a code means what its structure says):")
          << failureMeaningLines()
          << QStringLiteral("  extract: 601-610 of the report or manifest, named in words where they end the run");
    return lines.join(QLatin1Char('\n'));
}

// With dashedOnly a bare "help" does not count, so after a subcommand it can still be the name of
// a file.
bool isHelpWord(const QString &word, bool dashedOnly)
{
    return std::any_of(std::begin(kHelpWords), std::end(kHelpWords), [&](const char *help) {
        return (!dashedOnly || help[0] == '-') && word == QLatin1String(help);
    });
}

// Compares the characters, not the pointers, so name may be any string; an unknown one gives an
// empty text.
QString usageOf(const char *name)
{
    for (const Subcommand &c : kSubcommands)
        if (qstrcmp(c.name, name) == 0)
            return QStringLiteral("usage: ") + QLatin1String(c.usage);
    return {};
}

// Closes the JSON array. When no file got as far as begin, the opening bracket was never printed,
// so both come out here and the output is still valid JSON. Two files give "[", document, ",",
// document, "]".
Documents::~Documents()
{
    if (several_ && format_ == Format::Json)
        printLine(begun_ == 0 ? QStringLiteral("[]") : QStringLiteral("]"));
}

void Documents::begin(const QString &path)
{
    if (!several_)
        return;
    // Standard output may be buffered while standard error is not; flushing puts the earlier
    // documents out before anything this one goes on to report there.
    std::fflush(stdout);
    switch (format_) {
    case Format::Text:
        if (begun_ > 0)
            printLine(QString());
        printLine(QStringLiteral("==> ") + escapedText(path) + QStringLiteral(" <=="));
        break;
    // Prints nothing yet: the path is kept, already quoted and with its comma, for csvPrefix to
    // put before each row.
    case Format::Csv: csvPrefix_ = csvText(path) + QLatin1Char(','); break;
    case Format::Json: printLine(begun_ == 0 ? QStringLiteral("[") : QStringLiteral(",")); break;
    case Format::JsonLines: break;
    }
    // Counted after the switch, because the cases above ask whether a document came before this
    // one; the destructor asks the same.
    ++begun_;
}

// Adds the path column when there are several files, to match the prefix that begin sets for the
// rows.
QString Documents::csvHeading(const QString &heading)
{
    return csvHeadingLine(several_ ? QStringLiteral("path,") + heading : heading);
}

QString Documents::csvHeadingLine(const QString &line)
{
    if (!several_)
        return line;
    // Compared with the last heading alone: columns that go from A to B and back to A print three
    // headings.
    if (line == lastCsvHeading_)
        return {};
    lastCsvHeading_ = line;
    return line;
}

// Tries names until one is usable and returns its full path without creating the folder. With a
// base name of "Thumbs.db", a second file of that name in the run gets "Thumbs.db_2". A folder
// already there from before the run is used again.
QString documentSubfolder(const QString &destination, const QString &path, QStringList &taken)
{
    const QString base = safeFileName(QFileInfo(path).fileName());
    const QDir folder(destination);
    QString name = base;
    for (int n = 2;; ++n) {
        // Filled anew for each candidate. A nonzero result from statPath counts as a free name,
        // and the mode is looked at only after a result of zero.
        struct stat st {};
        const QString candidate = folder.filePath(name);
        // lstat: a link planted under the name is never followed, a file there never replaced.
        const bool usable = !taken.contains(name) && (statPath(candidate, &st, false) != 0 || S_ISDIR(st.st_mode));
        if (usable) {
            // Recorded at once, since the folder may not exist on disk yet when the next file asks
            // for a name.
            taken << name;
            return candidate;
        }
        // Built from base, not from the last try, so the third name ends in "_3" and not in
        // "_2_3".
        name = base + QStringLiteral("_%1").arg(n);
    }
}

bool attachSearchDatabase(DocumentState &document, const QString &database)
{
    if (database.isEmpty())
        return true;
    // The result is the reason for a failure; an empty one means the database was attached.
    const QString failure = AttachSearchIndex(document, database);
    if (failure.isEmpty())
        return true;
    printLine(QStringLiteral("glintra3-cli: ") + escapedText(database) + QStringLiteral(": ") + failure, stderr);
    return false;
}

} // namespace glintra::cli
