// glintra3-cli details FILE [--row N]

#include "cli/cli.h"

#include "model/display_text.h"
#include "viewer/document_reader.h"

namespace glintra::cli {

int runDetails(const QStringList &argv)
{
    Args args;
    QString error;
    if (!parseArgs(argv, {}, {QStringLiteral("--row")}, args, error))
        return usageError(error);
    if (args.positional.size() != 1)
        return usageError(usageOf("details"));
    int row = 0;
    const bool wantRow = args.options.contains(QStringLiteral("--row"));
    if (wantRow) {
        bool ok = false;
        row = args.options.value(QStringLiteral("--row")).toInt(&ok);
        if (!ok || row < 1)
            return usageError(QStringLiteral("--row takes a row number from 1"));
    }

    CliHost host;
    ViewerState state;
    state.host = &host;
    if (!openForCli(state, args.positional[0], nullptr)) {
        if (!wantRow)
            printEscapedLines(state.fileDetails.toLines());
        return ExitNotRecognised;
    }
    if (!wantRow) {
        printEscapedLines(state.fileDetails.toLines());
        reportFailureOffsets(state);
        return ExitOk;
    }
    if (row > state.list.rowCount()) {
        const QString why = state.emptyList.text.isEmpty() ? QString() : QStringLiteral(" (") + escapedText(state.emptyList.text) + QLatin1Char(')');
        return usageError(QStringLiteral("row %1 does not exist; the document has %2 rows%3").arg(row).arg(state.list.rowCount()).arg(why));
    }
    showListRow(state, row - 1, QSize(1 << 20, 1 << 20));
    printEscapedLines(state.thumbDetails.toLines());
    reportFailureOffsets(state);
    return ExitOk;
}

} // namespace glintra::cli
