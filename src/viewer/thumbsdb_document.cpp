#include "viewer/thumbsdb_document.h"

#include "core/filetime.h"
#include "formats/image/jpeg_writer.h"
#include "formats/thumbsdb/catalog.h"
#include "formats/thumbsdb/thumbnail_stream.h"
#include "model/viewer_state.h"

namespace glintra {

namespace {

QString showStorageFailure(ViewerState &state, const CompoundFile::OpenResult &result)
{
    QString message = stgErrorMessage(result.code);
    // Codes without a fixed message get the reader's own words; the open then fails
    // instead of ending the program.
    if (message.isEmpty())
        message = result.detail.isEmpty() ? state.ui(TxtFatalError) : result.detail;
    state.host->messageBox(message, MessageIcon::Error, MessageButtons::Ok);
    return message;
}

bool failWith(QString *whyNot, const QString &reason)
{
    if (whyNot)
        *whyNot = reason;
    return false;
}

// The indexes of the entries met by a walk from the first entry, which stops at a damaged
// record; gathered once per open, so finding each of n thumbnails costs no n-step walk.
const QSet<quint32> &reachableIndexes(const TthmbFileInfo &doc, CatalogStorage &catalog)
{
    if (catalog.reachableIndexes)
        return *catalog.reachableIndexes;
    QSet<quint32> indexes;
    const Bytes bytes = asBytes(catalog.catalogBytes);
    qint64 pos = doc.firstEntryOffset;
    for (qint32 k = 0; k < doc.entryCount; ++k) {
        const auto entry = parseCatalogEntry(bytes, pos, false);
        if (!entry)
            break;
        indexes.insert(entry->index);
        pos += entry->length;
    }
    return *(catalog.reachableIndexes = std::move(indexes));
}

// True when the open catalog has an entry that names the stream.
bool catalogNames(ViewerState &state, const QString &streamName)
{
    CatalogStorage *catalog = state.catalog.get();
    if (!catalog || !catalog->storage)
        return false;
    const auto wanted = indexOfStreamName(streamName, state.document.catalogKey);
    return wanted && reachableIndexes(state.document, *catalog).contains(*wanted);
}

// The stream a catalog entry names; null when no entry names it or it cannot be opened.
std::unique_ptr<CompoundStream> openNamedStream(ViewerState &state, const QString &streamName)
{
    return catalogNames(state, streamName) ? state.catalog->storage->openStream(streamName) : nullptr;
}

// The whole stream, or nothing when it could not be read to its end.
std::optional<QByteArray> readWhole(const CompoundStream &stream)
{
    QByteArray bytes = stream.readAll();
    if (bytes.size() != stream.size())
        return std::nullopt;
    return bytes;
}

} // namespace

void CloseCatalogStorage(ViewerState &state)
{
    state.catalog.reset();
}

bool OpenCatalogStorage(ViewerState &state, const QString &path, QString *whyNot)
{
    CloseCatalogStorage(state);
    CompoundFile::OpenResult opened = CompoundFile::open(path);
    if (opened.code != STG_OK)
        return failWith(whyNot, showStorageFailure(state, opened));
    auto catalog = std::make_shared<CatalogStorage>();
    catalog->storage = std::move(opened.file);
    catalog->catalogStream = catalog->storage->openStream(QStringLiteral("Catalog"));
    // A file without a Catalog stays open until the next open or close, as it always has.
    state.catalog = catalog;
    if (!catalog->catalogStream)
        return failWith(whyNot, QStringLiteral("no Catalog stream"));
    catalog->catalogBytes = catalog->catalogStream->readAll();
    const auto header = parseCatalogHeader(asBytes(catalog->catalogBytes));
    if (!header) {
        CloseCatalogStorage(state);
        return failWith(whyNot, QStringLiteral("Catalog header cannot be read"));
    }
    TthmbFileInfo &doc = state.document;
    doc.catalogVersion = header->version;
    doc.catalogKey = header->key;
    doc.entryCount = header->entryCount;
    doc.thumbWidth = header->width;
    doc.thumbHeight = header->height;
    doc.firstEntryOffset = header->firstEntry;
    state.lastCatalogKey = header->key;
    return true;
}

void ShowCatalogInfo(ViewerState &state)
{
    const TthmbFileInfo &doc = state.document;
    state.fileDetailsLines << state.ui(TxtVersion) + QStringLiteral(": ") + QString::number(doc.catalogVersion)
                           << state.ui(TxtThumbnails) + QStringLiteral(": ") + QString::number(doc.entryCount)
                           << state.ui(TxtImageDimension) + QStringLiteral(": ") + QString::number(doc.thumbWidth)
                                  + QStringLiteral(" x ") + QString::number(doc.thumbHeight);
}

int ReadCatalogEntries(ViewerState &state)
{
    const TthmbFileInfo &doc = state.document;
    if (doc.entryCount == 0 || !state.catalog)
        return 0;
    const Bytes catalog = asBytes(state.catalog->catalogBytes);
    Progress &progress = *state.progress;
    progress.begin(0, 100);
    ProgressStride stride(progress, doc.entryCount);
    int added = 0;
    qint64 pos = doc.firstEntryOffset;
    for (qint32 k = 0; k < doc.entryCount; ++k) {
        // A damaged record ends the walk; the rows read before it stay.
        const auto entry = parseCatalogEntry(catalog, pos);
        if (!entry)
            break;
        auto record = std::make_unique<TAList>();
        record->streamName = MakeStreamName(entry->index, doc.catalogKey);
        record->timeKey = fileTimeKey(entry->filetime);
        record->numberText = QString::number(state.list.rowCount() + 1);
        record->inStorage = 1;
        const QString caption = record->numberText;
        state.currentItem = state.list.addRow(caption, {entry->name, fileTimeText(entry->filetime), QString(), QString()},
                                              std::move(record));
        ++added;
        const qint64 next = pos + entry->length;
        if (qint64(catalog.size()) <= next)
            break;
        pos = next;
        stride.step();
        progress.pump();
    }
    progress.end();
    return added;
}

void showThumbnailHeader(DetailsTree &tree, const UiTexts &texts, Bytes header, const QString &streamName,
                         const CompoundStream *stream)
{
    // A raw bitmap's 24-byte header; the 12 bytes before a JPEG otherwise.
    static const char *const kRawFields[] = {"header length", "unused", "unused", "width", "height", "pixel data size"};
    static const char *const kJpegFields[] = {"header length", "unknown", "data size"};
    const bool raw = qint64(header.size()) >= kRawHeaderLength;
    if (tree.keepContents)
        tree.keepContents = false;
    else
        tree.clear();
    const QString title = texts.text(TxtThumbnailHeader);
    tree.removeRoots(title);
    const auto place = [&](const QString &name, qint64 offset, qint64 length) {
        FieldPlace p;
        p.name = name;
        p.length = length;
        p.stream = streamName;
        p.streamOffset = offset;
        p.offset = stream ? stream->fileOffset(offset, length) : -1;
        return p;
    };
    DetailsNode &root = tree.addRoot(title, place(QStringLiteral("thumbnail stream header"), 0, qint64(header.size())));
    for (size_t off = 0; off + 4 <= header.size(); off += 4) {
        const size_t field = off / 4;
        const char *name = raw ? kRawFields[std::min<size_t>(field, 5)] : kJpegFields[std::min<size_t>(field, 2)];
        root.addChild(valueText32(decodeLE(header.subspan(off), 4)), place(QLatin1String(name), qint64(off), 4));
    }
    tree.changed();
}

std::optional<QByteArray> findThumbStream(ViewerState &state, const QString &streamName)
{
    const auto stream = openNamedStream(state, streamName);
    return stream ? readWhole(*stream) : std::nullopt;
}

void ShowThumbnail(ViewerState &state, QImage &image, const QString &streamName)
{
    // A name no entry produces leaves the tree as it is; a stream that cannot be opened clears it.
    if (!catalogNames(state, streamName))
        return;
    const auto stream = state.catalog->storage->openStream(streamName);
    if (!stream) {
        state.thumbDetails.clear();
        state.thumbDetails.changed();
        return;
    }
    const auto bytes = readWhole(*stream);
    if (!bytes)
        return;
    const Bytes header = thumbStreamHeader(asBytes(*bytes), state.lastCatalogKey);
    if (!header.empty())
        showThumbnailHeader(state.thumbDetails, state.texts, header, streamName, stream.get());
    decodeThumbStream(asBytes(*bytes), state.lastCatalogKey, image);
}

int decodeNamedThumbnail(ViewerState &state, const QString &streamName, QImage &image)
{
    const auto bytes = findThumbStream(state, streamName);
    return bytes ? decodeThumbStream(asBytes(*bytes), state.lastCatalogKey, image) : int(ThumbStreamMissing);
}

bool ExtractThumbStream(ViewerState &state, const QString &outputPath, const QString &streamName)
{
    state.extrImage = QImage();
    if (decodeNamedThumbnail(state, streamName, state.extrImage) != 0)
        return false;
    // A failed save does not change the result: the thumbnail was decoded.
    saveJpeg(state.extrImage, outputPath, 90);
    return true;
}

} // namespace glintra
