// glintra3-cli list FILE [--csv | --json] [--decode]

#include "cli/cli.h"

#include "cli/record_fields.h"
#include "model/display_text.h"
#include "viewer/cache_lookup.h"
#include "viewer/document_reader.h"

#include <QFileInfo>

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace glintra::cli {

namespace {

QList<QJsonObject> decodeRows(ViewerState &state)
{
    QList<QJsonObject> results;
    forEachRowPicture(state, 0, state.list.rowCount() - 1, [&](int, int code, const QImage &picture) {
        if (code == 0)
            results << QJsonObject{{QLatin1String(kDecodeColumns[0]), picture.width()}, {QLatin1String(kDecodeColumns[1]), picture.height()}};
        else
            results << QJsonObject{{QLatin1String(kDecodeColumns[2]), code}};
    });
    return results;
}

QJsonObject rowObject(ViewerState &state, const ThumbnailRow &row, const QJsonObject *decoded, TextForm text)
{
    const TVistaList *index = indexRecord(state, *row.record);
    QJsonObject o = recordFields(*row.record, index, text);
    if (index)
        o.insert(QLatin1String(kSizesKey),
                 sizesJson(resolveIndexSizes(state, *index, state.documentPath, *documentReader(state).indexLayout()), text));
    o.insert(QLatin1String(kRowColumns[0]), text(row.caption));
    o.insert(QLatin1String(kRowColumns[1]), text(rowName(state, row)));
    o.insert(QLatin1String(kRowColumns[2]), text(row.subItems.value(1)));
    if (decoded)
        for (auto it = decoded->begin(); it != decoded->end(); ++it)
            o.insert(it.key(), it.value());
    return o;
}

// RFC 4180: a field with a comma, quote, CR or LF is quoted, its quotes doubled. Tab, CR and LF
// stay as read; other controls are escaped as in the text output.
QString csvField(const QJsonValue &v)
{
    QString text = v.isDouble() ? QString::number(qint64(v.toDouble())) : escapedText(v.toString(), LineBreaks::Keep);
    const auto special = [](QChar c) { return c == u',' || c == u'"' || c == u'\r' || c == u'\n'; };
    if (std::any_of(text.cbegin(), text.cend(), special)) {
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

// Tab-separated fields, each escaped: one row is one line whatever its name holds.
QString textRow(const QString &number, const QString &name, const QString &modified)
{
    return escapedText(number) + QLatin1Char('\t') + escapedText(name) + QLatin1Char('\t') + escapedText(modified);
}

// The heading of the column --decode adds to the text output.
const QString kDecodedHeading = QStringLiteral("Decoded");

QString decodeText(const QJsonObject &d)
{
    const auto value = [&d](const char *key) { return d.value(QLatin1String(key)).toInt(); };
    if (d.contains(QLatin1String(kDecodeColumns[0])))
        return QStringLiteral("\t%1 x %2").arg(value(kDecodeColumns[0])).arg(value(kDecodeColumns[1]));
    const int code = value(kDecodeColumns[2]);
    const QString text = decodeCodeText(code);
    return text.isEmpty() ? QStringLiteral("\tdecode failed (%1)").arg(code) : QStringLiteral("\t%1 (%2)").arg(text).arg(code);
}

void printText(const ViewerState &state, const QList<QJsonObject> *decoded)
{
    const QString heading = textRow(state.columnCaptions[0], state.columnCaptions[1], state.columnCaptions[2]);
    printLine(decoded ? heading + QLatin1Char('\t') + kDecodedHeading : heading);
    for (int i = 0; i < state.list.rowCount(); ++i) {
        const ThumbnailRow &row = state.list.row(i);
        const QString line = textRow(row.caption, rowName(state, row), row.subItems.value(1));
        printLine(decoded ? line + decodeText((*decoded)[i]) : line);
    }
}

void printCsv(const QList<QJsonObject> &rows, bool decode)
{
    const QStringList columns = csvColumns(decode);
    printLine(columns.join(QLatin1Char(',')));
    for (const QJsonObject &o : rows) {
        QStringList fields;
        for (const QString &c : columns)
            fields << csvField(o.value(c));
        printLine(fields.join(QLatin1Char(',')));
    }
}

} // namespace

int runList(const QStringList &argv)
{
    Args args;
    QString error;
    if (!parseArgs(argv, {QStringLiteral("--csv"), QStringLiteral("--json"), QStringLiteral("--decode")}, {}, args, error))
        return usageError(error);
    if (args.positional.size() != 1)
        return usageError(usageOf("list"));
    if (args.has(QStringLiteral("--csv")) && args.has(QStringLiteral("--json")))
        return usageError(QStringLiteral("--csv and --json exclude each other"));

    CliHost host;
    ViewerState state;
    state.host = &host;
    QString kind;
    if (!openForCli(state, args.positional[0], &kind))
        return ExitNotRecognised;

    const bool decode = args.has(QStringLiteral("--decode"));
    const QList<QJsonObject> decoded = decode ? decodeRows(state) : QList<QJsonObject>();
    const bool json = args.has(QStringLiteral("--json")), csv = args.has(QStringLiteral("--csv"));
    if (!json && !csv) {
        printText(state, decode ? &decoded : nullptr);
        reportFailureOffsets(state);
        return ExitOk;
    }
    QList<QJsonObject> rows;
    const TextForm text = csv ? asRead : withoutLoneSurrogates;
    for (int i = 0; i < state.list.rowCount(); ++i)
        rows << rowObject(state, state.list.row(i), decode ? &decoded[i] : nullptr, text);
    if (csv) {
        printCsv(rows, decode);
        reportFailureOffsets(state);
        return ExitOk;
    }
    QJsonArray array;
    for (const QJsonObject &o : rows)
        array.append(o);
    const QJsonObject doc{{QLatin1String(kDocumentPathKey), withoutLoneSurrogates(state.documentPath)},
                          {QLatin1String(kDocumentKindKey), kind},
                          {QLatin1String(kDocumentRowsKey), array}};
    std::fputs(QJsonDocument(doc).toJson(QJsonDocument::Indented).constData(), stdout);
    reportFailureOffsets(state);
    return ExitOk;
}

} // namespace glintra::cli
