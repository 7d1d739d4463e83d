// glintra3-cli list FILE [--csv | --json] [--decode]

#include "cli/cli.h"

#include "cli/json_writer.h"
#include "cli/record_fields.h"
#include "model/display_text.h"
#include "viewer/cache_lookup.h"
#include "viewer/document_reader.h"

#include <algorithm>

namespace glintra::cli {

namespace {

// What --decode found for a row: its picture's size, or the code of why none shows.
struct Decoded {
    int code = 0;
    int width = 0;
    int height = 0;
};

// All rows are decoded before any is printed, so that the failures the decoding logs come
// before those of the lookups the printing makes.
std::vector<Decoded> decodeRows(ViewerState &state, RowSession &session)
{
    std::vector<Decoded> results;
    results.reserve(size_t(state.list.rowCount()));
    forEachRowPicture(state, session, 0, state.list.rowCount() - 1, [&](int, int code, const QImage &picture) {
        results.push_back(code == 0 ? Decoded{0, picture.width(), picture.height()} : Decoded{code, 0, 0});
    });
    return results;
}

// The CSV and JSON values of one row, filled for each row in turn.
struct RowOutput {
    RowValues values;
    const TVistaList *index = nullptr;
    std::vector<IndexSizeResolution> sizes;
};

void fillRow(RowOutput &out, ViewerState &state, RowSession *session, const ThumbnailRow &row, const Decoded *decoded)
{
    fillRecordFields(out.values, *row.record);
    out.index = indexRecord(state, *row.record);
    out.sizes.clear();
    if (out.index)
        out.sizes = resolveIndexSizes(state, *out.index, *documentReader(state).indexLayout(), *session->cacheFiles());
    out.values[0] = FieldValue::ofText(row.caption);
    // Only an index's names are trimmed (rowName); the others go out as the row keeps them.
    out.values[1] = documentReader(state).indexLayout() ? FieldValue::ofText(rowName(state, row)) : FieldValue::ofText(row.subItems.text(0));
    out.values[2] = FieldValue::ofText(row.subItems.text(1));
    for (int i = kFirstDecodePlace; i < kDamagedPlace; ++i)
        out.values[size_t(i)] = FieldValue();
    if (decoded) {
        if (decoded->code == 0) {
            out.values[kFirstDecodePlace] = FieldValue::ofNumber(decoded->width);
            out.values[kFirstDecodePlace + 1] = FieldValue::ofNumber(decoded->height);
        } else {
            out.values[kFirstDecodePlace + 2] = FieldValue::ofNumber(decoded->code);
        }
    }
}

void writeJsonRow(JsonWriter &json, const RowOutput &row)
{
    json.beginObject();
    for (int place : jsonKeyOrder()) {
        if (place == kCacheOffsetsPlace) {
            if (row.index)
                writeCacheOffsets(json, *row.index);
            continue;
        }
        if (place == kSizesPlace) {
            if (row.index)
                writeSizes(json, row.sizes);
            continue;
        }
        const FieldValue &v = row.values[size_t(place)];
        switch (v.type) {
        case FieldValue::Type::None: continue;
        case FieldValue::Type::Number: json.field(rowKey(place), v.number); break;
        case FieldValue::Type::Text: json.field(rowKey(place), v.text); break;
        case FieldValue::Type::Boolean:
            json.key(rowKey(place));
            json.boolean(v.number != 0);
            break;
        }
    }
    json.endObject();
}

// RFC 4180: a field with a comma, quote, CR or LF is quoted, its quotes doubled. Tab, CR and LF
// stay as read; other controls are escaped as in the text output. A value the row does not
// have, or true and false, is an empty field.
QString csvField(const FieldValue &v)
{
    if (v.type == FieldValue::Type::Number)
        return QString::number(v.number);
    if (v.type != FieldValue::Type::Text)
        return QString();
    QString text = escapedText(v.text.toString(), LineBreaks::Keep);
    const auto needsQuotes = [](QChar c) { return c == u',' || c == u'"' || c == u'\r' || c == u'\n'; };
    if (std::any_of(text.cbegin(), text.cend(), needsQuotes)) {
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

QString decodeText(const Decoded &d)
{
    if (d.code == 0)
        return QStringLiteral("\t%1 x %2").arg(d.width).arg(d.height);
    const QString text = decodeCodeText(d.code);
    return text.isEmpty() ? QStringLiteral("\tdecode failed (%1)").arg(d.code) : QStringLiteral("\t%1 (%2)").arg(text).arg(d.code);
}

void printText(OutputBuffer &out, const ViewerState &state, const std::vector<Decoded> *decoded)
{
    const QString heading = textRow(state.columnCaptions[0], state.columnCaptions[1], state.columnCaptions[2]);
    out.line(decoded ? heading + QLatin1Char('\t') + kDecodedHeading : heading);
    for (int i = 0; i < state.list.rowCount(); ++i) {
        const ThumbnailRow &row = state.list.row(i);
        const QString line = textRow(row.caption, rowName(state, row), row.subItems.value(1));
        out.line(decoded ? line + decodeText((*decoded)[size_t(i)]) : line);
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
    const bool json = args.has(QStringLiteral("--json")), csv = args.has(QStringLiteral("--csv"));
    const bool index = documentReader(state).indexLayout() != nullptr;
    // One session for the listing: an index's caches are opened once for the pictures and the
    // sizes alike. A session opens what its kind needs, so only a listing that uses it opens one.
    std::unique_ptr<RowSession> session;
    if (state.list.rowCount() > 0 && (decode || (index && (json || csv))))
        session = documentReader(state).openListingSession(state);
    const std::vector<Decoded> decoded = decode && session ? decodeRows(state, *session) : std::vector<Decoded>();
    const auto decodedRow = [&](int i) { return decode ? &decoded[size_t(i)] : nullptr; };

    {
        OutputBuffer out(stdout);
        if (!json && !csv) {
            printText(out, state, decode ? &decoded : nullptr);
        } else if (csv) {
            out.line(csvColumns(decode).join(QLatin1Char(',')));
            RowOutput row;
            const int columns = csvColumnCount(decode);
            for (int i = 0; i < state.list.rowCount(); ++i) {
                fillRow(row, state, session.get(), state.list.row(i), decodedRow(i));
                QString line;
                for (int c = 0; c < columns; ++c) {
                    if (c > 0)
                        line += QLatin1Char(',');
                    line += csvField(row.values[size_t(c)]);
                }
                out.line(line);
            }
        } else {
            // {"kind", "path", "rows"}: the document's keys in their sorted order.
            // Names come from the files: a lone surrogate half becomes U+FFFD, so that strict
            // JSON readers take the output.
            JsonWriter writer(out, JsonWriter::LoneHalves::Replace);
            writer.beginObject();
            writer.field(kDocumentKindKey, kind);
            writer.field(kDocumentPathKey, state.documentPath);
            writer.key(kDocumentRowsKey);
            writer.beginArray();
            RowOutput row;
            for (int i = 0; i < state.list.rowCount(); ++i) {
                fillRow(row, state, session.get(), state.list.row(i), decodedRow(i));
                writeJsonRow(writer, row);
            }
            writer.endArray();
            writer.endObject();
        }
    }
    reportFailureOffsets(state);
    return ExitOk;
}

} // namespace glintra::cli
