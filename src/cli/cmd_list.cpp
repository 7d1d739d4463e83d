// glintra3-cli list FILE [--csv | --json] [--decode]

#include "cli/cli.h"

#include "viewer/index_reader.h"
#include "viewer/index_selection.h"
#include "formats/thumbsdb/catalog.h"
#include "formats/thumbsdb/thumbnail_stream.h"

#include <QFileInfo>

#include <QJsonArray>
#include <QJsonDocument>

namespace glintra::cli {

namespace {

const QStringList kBaseColumns = {QStringLiteral("number"), QStringLiteral("name"), QStringLiteral("modified")};
const QStringList kRecordColumns = {
    QStringLiteral("streamName"), QStringLiteral("entryName"), QStringLiteral("detailText"), QStringLiteral("timeKey"),
    QStringLiteral("entryHash"),  QStringLiteral("startOffset"), QStringLiteral("endOffset"), QStringLiteral("dataSize"),
    QStringLiteral("headerOffset"), QStringLiteral("typeTag"), QStringLiteral("kind"), QStringLiteral("rotation"),
    QStringLiteral("inStorage"),
};
const QStringList kDecodeColumns = {QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("decodeResult")};

QList<QJsonObject> decodeRows(ViewerState &state)
{
    QList<QJsonObject> results;
    const bool thumbsDb = !state.list.isEmpty() && state.list.row(0).record->inStorage == 1;
    const bool opened = thumbsDb && !OpenCatalogStorage(state, state.documentPath);
    for (const ThumbnailRow &row : state.list.rows()) {
        QImage picture;
        const int code = rowPicture(state, *row.record, opened, picture);
        if (code == 0)
            results << QJsonObject{{QStringLiteral("width"), picture.width()}, {QStringLiteral("height"), picture.height()}};
        else
            results << QJsonObject{{QStringLiteral("decodeResult"), code}};
    }
    CloseCatalogStorage(state);
    return results;
}

// Per cached size of an index row: its database and the entry found there.
QJsonArray indexSizesJson(ViewerState &state, const TVistaList &record, const IndexLayout &layout)
{
    QJsonArray sizes;
    for (const IndexSizeResolution &r : resolveIndexSizes(state, record, state.documentPath, layout)) {
        QJsonObject o{{QStringLiteral("size"), QLatin1String(sizeFileTag(r.slot))},
                      {QStringLiteral("offset"), qint64(r.offset)},
                      {QStringLiteral("cacheFile"), QFileInfo(r.cachePath).fileName()},
                      {QStringLiteral("available"), r.available}};
        if (r.entry)
            o.insert(QStringLiteral("entry"), QJsonObject{{QStringLiteral("entryName"), r.entry->entryName},
                                                          {QStringLiteral("dataOffset"), r.entry->dataAt},
                                                          {QStringLiteral("dataSize"), qint64(r.entry->dataSize)}});
        sizes.append(o);
    }
    return sizes;
}

QJsonObject rowObject(ViewerState &state, const ThumbnailRow &row, const QJsonObject *decoded)
{
    QJsonObject o = recordFields(*row.record);
    const IndexLayout *layout = indexLayoutFor(state.changeHandler);
    if (const auto *index = dynamic_cast<const TVistaList *>(row.record.get()); index && layout)
        o.insert(QStringLiteral("sizes"), indexSizesJson(state, *index, *layout));
    o.insert(QStringLiteral("number"), row.caption);
    o.insert(QStringLiteral("name"), row.subItems.value(0));
    o.insert(QStringLiteral("modified"), row.subItems.value(1));
    if (decoded)
        for (auto it = decoded->begin(); it != decoded->end(); ++it)
            o.insert(it.key(), it.value());
    return o;
}

QString csvField(const QJsonValue &v)
{
    QString text = v.isDouble() ? QString::number(qint64(v.toDouble())) : v.toString();
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))) {
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

void printCsv(const QList<QJsonObject> &rows, bool decode)
{
    QStringList columns = kBaseColumns + kRecordColumns;
    if (decode)
        columns += kDecodeColumns;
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
        return usageError(QStringLiteral("usage: glintra3-cli list FILE [--csv | --json] [--decode]"));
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
        printLine(state.columnCaptions[0] + QLatin1Char('\t') + state.columnCaptions[1] + QLatin1Char('\t') + state.columnCaptions[2]);
        for (int i = 0; i < state.list.rowCount(); ++i) {
            const ThumbnailRow &row = state.list.row(i);
            QString line = row.caption + QLatin1Char('\t') + row.subItems.value(0) + QLatin1Char('\t') + row.subItems.value(1);
            if (decode) {
                const QJsonObject &d = decoded[i];
                line += d.contains(QStringLiteral("width"))
                    ? QStringLiteral("\t%1 x %2").arg(d.value(QStringLiteral("width")).toInt()).arg(d.value(QStringLiteral("height")).toInt())
                    : QStringLiteral("\tdecode failed (%1)").arg(d.value(QStringLiteral("decodeResult")).toInt());
            }
            printLine(line);
        }
        return ExitOk;
    }
    QList<QJsonObject> rows;
    for (int i = 0; i < state.list.rowCount(); ++i)
        rows << rowObject(state, state.list.row(i), decode ? &decoded[i] : nullptr);
    if (csv) {
        printCsv(rows, decode);
        return ExitOk;
    }
    QJsonArray array;
    for (const QJsonObject &o : rows)
        array.append(o);
    const QJsonObject doc{{QStringLiteral("path"), state.documentPath}, {QStringLiteral("kind"), kind}, {QStringLiteral("rows"), array}};
    std::fputs(QJsonDocument(doc).toJson(QJsonDocument::Indented).constData(), stdout);
    return ExitOk;
}

} // namespace glintra::cli
