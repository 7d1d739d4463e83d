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

QJsonValue orNull(bool known, const QJsonValue &value)
{
    return known ? value : QJsonValue();
}

QJsonObject nodeJson(const DetailsNode &node)
{
    const FieldPlace &f = node.field;
    QJsonObject o{{QLatin1String(kNodeValueKey), withoutLoneSurrogates(node.text)},
                  {QLatin1String(kNodeNameKey), orNull(f.isKnown(), f.name)},
                  {QLatin1String(kNodeOffsetKey), orNull(f.isKnown() && f.offset >= 0, f.offset)},
                  {QLatin1String(kNodeLengthKey), orNull(f.isKnown(), f.length)}};
    if (!f.file.isEmpty())
        o.insert(QLatin1String(kNodeFileKey), withoutLoneSurrogates(f.file));
    if (!f.stream.isEmpty()) {
        o.insert(QLatin1String(kNodeStreamKey), withoutLoneSurrogates(f.stream));
        o.insert(QLatin1String(kNodeStreamOffsetKey), f.streamOffset);
    }
    QJsonArray children;
    for (const DetailsNode &child : node.children)
        children.append(nodeJson(child));
    o.insert(QLatin1String(kNodeChildrenKey), children);
    return o;
}

enum class Output { Text, Fields, Json };

void printTree(Documents &documents, const QString &path, const ViewerState &state, const DetailsTree &tree, const QString &kind,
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
    QJsonObject doc{{QLatin1String(kDocumentPathKey), withoutLoneSurrogates(state.documentPath)},
                    {QLatin1String(kDocumentKindKey), kind},
                    {QLatin1String(kDetailsNodesKey), nodes}};
    if (row > 0)
        doc.insert(QLatin1String(kDetailsRowKey), row);
    std::fputs(QJsonDocument(doc).toJson(QJsonDocument::Indented).constData(), stdout);
}

} // namespace

namespace {

int detailsFile(const Args &args, const QString &path, int row, Documents &documents)
{
    const bool wantRow = row > 0;
    const Output json = args.has(QStringLiteral("--json"))     ? Output::Json
                        : args.has(QStringLiteral("--fields")) ? Output::Fields
                                                               : Output::Text;
    CliHost host;
    ViewerState state;
    state.host = &host;
    state.listEntriesWithoutImage = args.has(QStringLiteral("--all-entries"));
    if (!attachSearchDatabase(state, args.options.value(QStringLiteral("--search-db"))))
        return ExitNotRecognised;
    QString kind;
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
    if (row > state.list.rowCount()) {
        const QString why = state.emptyList.text.isEmpty() ? QString() : QStringLiteral(" (") + escapedText(state.emptyList.text) + QLatin1Char(')');
        const QString of = documents.several() ? escapedText(path) + QStringLiteral(": ") : QString();
        return usageError(of + QStringLiteral("row %1 does not exist; the document has %2 rows%3").arg(row).arg(state.list.rowCount()).arg(why));
    }
    showListRow(state, row - 1, QSize(1 << 20, 1 << 20));
    printTree(documents, path, state, state.thumbDetails, kind, row, json);
    reportFailureOffsets(state);
    return ExitOk;
}

} // namespace

int runDetails(const QStringList &argv)
{
    Args args;
    QString error;
    if (!parseArgs(argv, {QStringLiteral("--json"), QStringLiteral("--fields"), QStringLiteral("--all-entries"), QStringLiteral("--utc")},
                   {QStringLiteral("--row"), QStringLiteral("--search-db")}, args, error))
        return usageError(error);
    if (args.has(QStringLiteral("--utc")))
        showTimesInUtc();
    if (args.positional.isEmpty())
        return usageError(usageOf("details"));
    int row = 0;
    if (args.options.contains(QStringLiteral("--row"))) {
        bool ok = false;
        row = args.options.value(QStringLiteral("--row")).toInt(&ok);
        if (!ok || row < 1)
            return usageError(QStringLiteral("--row takes a row number from 1"));
    }
    Documents documents(args.positional.size(), args.has(QStringLiteral("--json")) ? Documents::Format::Json : Documents::Format::Text);
    for (const QString &path : args.positional)
        documents.add(detailsFile(args, path, row, documents));
    return documents.worst;
}

} // namespace glintra::cli
