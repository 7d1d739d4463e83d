#include "cli/cli.h"

#include "formats/image/jpeg_decoder.h"
#include "formats/thumbsdb/thumbnail_stream.h"
#include "model/display_text.h"
#include "viewer/document_reader.h"
#include "viewer/open_document.h"
#include "viewer/search_names.h"

#include <algorithm>

namespace glintra::cli {

MessageAnswer CliHost::messageBox(const QString &text, MessageIcon icon, MessageButtons buttons)
{
    ViewHost::messageBox(text, icon, buttons);
    return asksYesOrNo(buttons) ? MessageAnswer::No : MessageAnswer::Ok;
}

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

int usageError(const QString &message)
{
    printLine(QStringLiteral("glintra3-cli: ") + message, stderr);
    return ExitUsage;
}

bool parseArgs(const QStringList &argv, const QStringList &knownFlags, const QStringList &valueOptions, Args &out,
               QString &error)
{
    for (int i = 0; i < argv.size(); ++i) {
        const QString &a = argv[i];
        if (knownFlags.contains(a)) {
            out.flags << a;
        } else if (valueOptions.contains(a)) {
            if (i + 1 >= argv.size()) {
                error = a + QStringLiteral(" needs a value");
                return false;
            }
            out.options.insert(a, argv[++i]);
        } else if (a.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unknown option ") + a;
            return false;
        } else {
            out.positional << a;
        }
    }
    return true;
}

bool openForCli(ViewerState &state, const QString &path, QString *kindName)
{
    const ThumbFileKind kind = OpenDocument(state, path);
    if (kindName)
        *kindName = kind.name();
    // One line with the reason; the failures logged on the way say the same in more words.
    // Paths may hold line breaks too: the line stays one line.
    if (!state.emptyList.text.isEmpty())
        printLine(QStringLiteral("glintra3-cli: ") + escapedText(path) + QStringLiteral(": ") + escapedText(state.emptyList.text), stderr);
    if (state.emptyList.unreadable)
        return false;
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

void reportFailuresWithoutOffset(const ViewerState &state)
{
    for (const ErrorLog::Entry &e : state.errors.entries())
        if (e.failure.offset < 0)
            printLine(QStringLiteral("glintra3-cli: error %1: %2%3")
                          .arg(e.failure.code)
                          .arg(escapedText(e.subject),
                               e.failure.detail.isEmpty() ? QString() : QStringLiteral(" (") + escapedText(e.failure.detail) + QLatin1Char(')')),
                      stderr);
}

QString csvText(const QString &text)
{
    QString field = escapedText(text, LineBreaks::Keep);
    const auto needsQuotes = [](QChar c) { return c == u',' || c == u'"' || c == u'\r' || c == u'\n'; };
    if (std::any_of(field.cbegin(), field.cend(), needsQuotes)) {
        field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        field = QLatin1Char('"') + field + QLatin1Char('"');
    }
    return field;
}

void reportFailureOffsets(const ViewerState &state)
{
    for (const ErrorLog::Entry &e : state.errors.entries()) {
        const Failure &f = e.failure;
        if (f.offset < 0)
            continue;
        QString where = f.structure.isEmpty() ? QString() : QStringLiteral(", ") + f.structure;
        if (!f.file.isEmpty())
            where += QStringLiteral(" in ") + f.file;
        // Paths may hold line breaks too: each failure stays one line.
        printLine(QStringLiteral("glintra3-cli: error %1 at offset %2 (0x%3)%4: %5")
                      .arg(f.code)
                      .arg(f.offset)
                      .arg(QString::number(f.offset, 16).toUpper(), escapedText(where), escapedText(e.subject)),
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

QString decodeCodeText(int code)
{
    return code == kIndexRowNoImageData ? QStringLiteral("no image data") : QString();
}

QString rowName(const ViewerState &state, const ThumbnailRow &row)
{
    QString name = row.subItems.value(0);
    if (documentReader(state).indexLayout()) {
        qsizetype blanks = 0;
        while (blanks < name.size() && name[blanks] == QLatin1Char(' '))
            ++blanks;
        name.remove(0, blanks);
    }
    return name;
}

namespace {

// The options of a command, their texts in a column past the longest option.
QStringList optionLines(const Subcommand &c)
{
    qsizetype width = 0;
    for (const OptionHelp &o : kOptionHelp)
        width = std::max(width, qsizetype(qstrlen(o.option)));
    QStringList lines;
    for (const OptionHelp &o : kOptionHelp)
        if (qstrcmp(o.command, c.name) == 0)
            lines << QStringLiteral("      %1  %2").arg(QLatin1String(o.option), -int(width)).arg(QLatin1String(o.help));
    return lines;
}

} // namespace

QString commandHelpText(const Subcommand &c)
{
    QStringList lines{QStringLiteral("usage: ") + QLatin1String(c.usage), QString(), QLatin1String(c.summary)};
    const QStringList options = optionLines(c);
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
    for (const Subcommand &c : kSubcommands) {
        lines << QStringLiteral("  ") + QLatin1String(c.usage) << QStringLiteral("      ") + QLatin1String(c.summary)
              << optionLines(c);
    }
    lines << QStringLiteral("  glintra3-cli help | --help | -h")
          << QStringLiteral("      Prints this text; glintra3-cli COMMAND --help prints the command's own.")
          << QStringLiteral("  glintra3-cli --version")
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
    return lines.join(QLatin1Char('\n'));
}

QString usageOf(const char *name)
{
    for (const Subcommand &c : kSubcommands)
        if (qstrcmp(c.name, name) == 0)
            return QStringLiteral("usage: ") + QLatin1String(c.usage);
    return {};
}

bool attachSearchDatabase(ViewerState &state, const QString &database)
{
    if (database.isEmpty())
        return true;
    const QString failure = AttachSearchIndex(state, database);
    if (failure.isEmpty())
        return true;
    printLine(QStringLiteral("glintra3-cli: ") + escapedText(database) + QStringLiteral(": ") + failure, stderr);
    return false;
}

} // namespace glintra::cli
