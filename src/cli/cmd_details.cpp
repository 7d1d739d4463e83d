// glintra3-cli details FILE [FILE...] [--row N] [--json | --fields] [--all-entries] [--search-db DB] [--utc]

#include "cli/cli.h"
#include "cli/record_fields.h"

#include "model/display_text.h"
#include "viewer/document_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace glintra::cli {

namespace {

// Prints a tree of details for each named file, or for one of its rows with --row, as plain lines,
// field lines or JSON. runDetails checks the arguments once and hands each path to detailsFile,
// which opens it in a ViewerState of its own and passes either the file's tree or the row's tree
// to printTree. For JSON, nodeJson converts a node and its children by recursion. One Documents
// object spans the files and yields the exit status.
enum DetailsOption : int { Row, SearchDb, Json, Fields, AllEntries, Utc };
constexpr OptionSpec kDetailsOptionTable[] = {
    {Row, "--row", "N", "row N's thumbnail-details tree instead (rows count from 1)"},
    {SearchDb, "--search-db", "DB", "the file details count the rows the database names; a row's details add its original file"},
    {Json, "--json", nullptr, "the tree as JSON: each node's value, field name, offset and length, and children"},
    {Fields, "--fields", nullptr, "each raw value as \"name = value  @offset length\" (offset in hex, length in bytes)"},
    {AllEntries, "--all-entries", nullptr, "the rows as list --all-entries lists them (for --row)"},
    {Utc, "--utc", nullptr, "dates in UTC instead of local time"},
};
static_assert(idsArePlaces(kDetailsOptionTable));

// A default QJsonValue is null, so an unknown value keeps its key and the nodes share the same
// basic keys.
QJsonValue orNull(bool known, const QJsonValue &value)
{
    return known ? value : QJsonValue();
}

QJsonObject nodeJson(const DetailsNode &node)
{
    const FieldPlace &f = node.field;
    // The offset has a second condition: a known field with a negative offset keeps its name and
    // length but gets a null offset.
    QJsonObject o{{QLatin1String(kNodeValueKey), withoutLoneSurrogates(node.text)},
                  {QLatin1String(kNodeNameKey), orNull(f.isKnown(), f.name)},
                  {QLatin1String(kNodeOffsetKey), orNull(f.isKnown() && f.offset >= 0, f.offset)},
                  {QLatin1String(kNodeLengthKey), orNull(f.isKnown(), f.length)}};
    if (!f.file.isEmpty())
        o.insert(QLatin1String(kNodeFileKey), withoutLoneSurrogates(f.file));
    // Unlike the keys above, the stream's two keys appear only when there is a stream name, and
    // then together.
    if (!f.stream.isEmpty()) {
        o.insert(QLatin1String(kNodeStreamKey), withoutLoneSurrogates(f.stream));
        o.insert(QLatin1String(kNodeStreamOffsetKey), f.streamOffset);
    }
    QJsonArray children;
    // Depth first, in the tree's order. A leaf still gets an empty array, so a reader can descend
    // without testing for the key.
    for (const DetailsNode &child : node.children)
        children.append(nodeJson(child));
    o.insert(QLatin1String(kNodeChildrenKey), children);
    return o;
}

enum class Output { Text, Fields, Json };

// Row 0 stands for the file's own tree; the row key is written only for a real row, counted from
// 1.
void printTree(Documents &documents, const QString &path, const DocumentState &document, const DetailsTree &tree, const QString &kind,
               int row, Output output)
{
    documents.begin(path);
    if (output != Output::Json) {
        printEscapedLines(output == Output::Fields ? tree.toFieldLines() : tree.toLines());
        return;
    }
    QJsonArray nodes;
    for (const DetailsNode &root : tree.roots())
        nodes.append(nodeJson(root));
    QJsonObject doc{{QLatin1String(kDocumentPathKey), withoutLoneSurrogates(document.documentPath)},
                    {QLatin1String(kDocumentKindKey), kind},
                    {QLatin1String(kDetailsNodesKey), nodes}};
    if (row > 0)
        doc.insert(QLatin1String(kDetailsRowKey), row);
    // toJson escapes control characters, so no zero byte can cut fputs short, and the indented
    // form already ends in a newline. The byte array is a temporary that lives until the call
    // returns.
    std::fputs(QJsonDocument(doc).toJson(QJsonDocument::Indented).constData(), stdout);
}

} // namespace

namespace {

int detailsFile(const Args &args, const QString &path, int row, Documents &documents)
{
    const bool wantRow = row > 0;
    // With both options given, JSON wins over the field lines.
    const Output json = args.has(Json) ? Output::Json : args.has(Fields) ? Output::Fields : Output::Text;
    CliHost host;
    ViewerState state;
    state.host = &host;
    // This switch and the search database are set on the state before openForCli reads the file.
    state.listEntriesWithoutImage = args.has(AllEntries);
    if (!attachSearchDatabase(state, args.value(SearchDb)))
        return ExitNotRecognised;
    QString kind;
    // A failed open without --row still prints whatever fileDetails holds by then, and the status
    // reports the failure. With --row there is no row to show, so nothing is printed.
    if (!openForCli(state, path, &kind)) {
        if (!wantRow)
            printTree(documents, path, state, state.fileDetails, kind, 0, json);
        return ExitNotRecognised;
    }
    if (!wantRow) {
        printTree(documents, path, state, state.fileDetails, kind, 0, json);
        reportFailureOffsets(state);
        return ExitOk;
    }
    // With 12 rows, --row 12 passes and --row 13 ends here. The reason in brackets appears only
    // when the empty list has a text, and the path only when several files were named.
    if (row > state.list.rowCount()) {
        const QString why = state.emptyList.text.isEmpty() ? QString() : QStringLiteral(" (") + escapedText(state.emptyList.text) + QLatin1Char(')');
        const QString of = documents.several() ? escapedText(path) + QStringLiteral(": ") : QString();
        return usageError(of + QStringLiteral("row %1 does not exist; the document has %2 rows%3").arg(row).arg(state.list.rowCount()).arg(why));
    }
    // The list counts from 0, so --row 1 shows position 0. This call must precede the print, which
    // reads thumbDetails.
    showListRow(state, row - 1, QSize(1 << 20, 1 << 20));
    printTree(documents, path, state, state.thumbDetails, kind, row, json);
    reportFailureOffsets(state);
    return ExitOk;
}

} // namespace

const OptionSpecs kDetailsOptions = kDetailsOptionTable;

int runDetails(const QStringList &argv)
{
    Args args;
    QString error;
    if (!parseArgs(argv, kDetailsOptions, args, error))
        return usageError(error);
    // Done before any file is opened, so it holds for the whole run.
    if (args.has(Utc))
        showTimesInUtc();
    if (args.positional.isEmpty())
        return usageError(usageOf("details"));
    int row = 0;
    if (args.has(Row)) {
        bool ok = false;
        // Text that is no number leaves ok false, while 0 and negative numbers convert and fail
        // the second test. 0 has to be refused because detailsFile takes it as no row asked for.
        row = args.value(Row).toInt(&ok);
        if (!ok || row < 1)
            return usageError(optionName(kDetailsOptions, Row) + QStringLiteral(" takes a row number from 1"));
    }
    Documents documents(args.positional.size(), args.has(Json) ? Documents::Format::Json : Documents::Format::Text);
    // A failure in one file does not end the loop; the remaining files are still shown.
    for (const QString &path : args.positional)
        documents.add(detailsFile(args, path, row, documents));
    return documents.worst;
}

} // namespace glintra::cli
