#include "viewer/thumbsdb_document.h"

#include "core/filetime.h"
#include "formats/image/jpeg_writer.h"
#include "formats/image/sniff.h"
#include "formats/thumbsdb/catalog.h"
#include "formats/thumbsdb/share_stream.h"
#include "formats/thumbsdb/thumbnail_stream.h"
#include "model/viewer_state.h"

#include <algorithm>

namespace glintra {

namespace {

QString showStorageFailure(SessionState &session, const CompoundFile::OpenResult &result)
{
    QString message = stgErrorMessage(result.code);
    // Codes without a fixed message get the reader's own words; the open then fails
    // instead of ending the program.
    if (message.isEmpty())
        message = result.detail.isEmpty() ? session.ui(TxtFatalError) : result.detail;
    session.host->messageBox(message, MessageIcon::Error, MessageButtons::Ok);
    return message;
}

// The entry's name, as parseCatalogEntry reads it, without a QString between.
CompactText catalogEntryName(Bytes catalog, const CatalogEntry &entry)
{
    const qint64 units = (entry.length - kEntryFixedLength) / 2;
    const auto *name = reinterpret_cast<const uchar *>(catalog.data() + entry.offset + kEntryFixedLength);
    char16_t text[kEntryNameUnits];
    qint64 n = 0;
    while (n < units && (name[2 * n] | name[2 * n + 1]) != 0) {
        text[n] = char16_t(name[2 * n] | (name[2 * n + 1] << 8));
        ++n;
    }
    return CompactText(QStringView(text, qsizetype(n)));
}

bool failWith(QString *whyNot, const QString &reason)
{
    if (whyNot)
        *whyNot = reason;
    return false;
}

// Gives back the pages of the mapped Catalog behind a walk, a few MiB at a time, so that a
// walk of a million entries does not keep them all resident.
class PagesBehind {
public:
    explicit PagesBehind(const CompoundStream &stream) : stream_(stream) {}
    ~PagesBehind() { stream_.release(released_, passed_ - released_); }
    void passed(qint64 pos)
    {
        passed_ = pos;
        if (pos - released_ >= kStep) {
            stream_.release(released_, pos - released_);
            released_ = pos;
        }
    }

private:
    static constexpr qint64 kStep = 4 << 20;
    const CompoundStream &stream_;
    qint64 released_ = 0;
    qint64 passed_ = 0;
};

// The indexes of the entries met by a walk from the first entry, which stops at a damaged
// record; gathered once per open and sorted, so finding each of n thumbnails costs no n-step
// walk.
const std::vector<quint32> &reachableIndexes(const DocumentState &document, SessionState &session, CatalogStorage &catalog)
{
    if (catalog.reachableIndexes)
        return *catalog.reachableIndexes;
    const TthmbFileInfo &doc = document.document;
    std::vector<quint32> indexes;
    const Bytes bytes = catalog.catalogBytes;
    PagesBehind behind(*catalog.catalogStream);
    qint64 pos = doc.firstEntryOffset;
    for (qint32 k = 0; k < doc.entryCount; ++k) {
        if (k % 16384 == 0)
            session.progress->pump();
        const auto entry = parseCatalogEntry(bytes, pos, false);
        if (!entry)
            break;
        indexes.push_back(entry->index);
        pos += entry->length;
        behind.passed(pos);
    }
    // Catalogs are written in index order: most need no sort at all.
    if (!std::is_sorted(indexes.begin(), indexes.end()))
        std::sort(indexes.begin(), indexes.end());
    return *(catalog.reachableIndexes = std::move(indexes));
}

// True when the open catalog has an entry that names the stream.
bool catalogNames(const DocumentState &document, SessionState &session, const QString &streamName)
{
    CatalogStorage *catalog = document.catalog.get();
    if (!catalog || !catalog->storage || !catalog->catalogStream)
        return false;
    const auto wanted = indexOfStreamName(streamName, document.document.catalogKey);
    if (!wanted)
        return false;
    const std::vector<quint32> &indexes = reachableIndexes(document, session, *catalog);
    return std::binary_search(indexes.begin(), indexes.end(), *wanted);
}

// Whether ReadUnnamedStreams lists a stream of this name: a network-share stream, or beside a
// Catalog a numbered stream no entry names.
bool unnamedThumbStream(const DocumentState &document, SessionState &session, const QString &streamName)
{
    if (!thumbsStorageOpen(document))
        return false;
    if (parseShareStreamName(streamName))
        return true;
    return document.catalog->catalogStream && isNumberedStreamName(streamName) && !catalogNames(document, session, streamName);
}

// Such a stream, when the storage holds it.
std::unique_ptr<CompoundStream> openUnnamedStream(const DocumentState &document, SessionState &session, const QString &streamName)
{
    return unnamedThumbStream(document, session, streamName) ? document.catalog->storage->openStream(streamName) : nullptr;
}

// The stream a catalog entry names, or one of the streams listed after the catalog's rows;
// null for any other name or when it cannot be opened.
std::unique_ptr<CompoundStream> openNamedStream(const DocumentState &document, SessionState &session, const QString &streamName)
{
    if (catalogNames(document, session, streamName))
        return document.catalog->storage->openStream(streamName);
    return openUnnamedStream(document, session, streamName);
}

// A field of a thumbnail stream: where it lies in the stream, and in the file when the stream is open.
FieldPlace streamFieldPlace(const QString &streamName, const CompoundStream *stream, const QString &name, qint64 offset,
                            qint64 length)
{
    FieldPlace p;
    p.name = name;
    p.length = length;
    p.stream = streamName;
    p.streamOffset = offset;
    p.offset = stream ? stream->fileOffset(offset, length) : -1;
    return p;
}

// The tree made ready for a stream's header (kept when the caller asked to keep its contents);
// the header root's title.
QString startHeaderTree(DetailsTree &tree, const UiTexts &texts)
{
    if (tree.keepContents)
        tree.keepContents = false;
    else
        tree.clear();
    const QString title = texts.text(TxtThumbnailHeader);
    tree.removeRoots(title);
    return title;
}

// A network-share stream's header, the fields in the tree as in the stream.
void showShareStreamHeader(DetailsTree &tree, const UiTexts &texts, Bytes header, const QString &streamName,
                           const CompoundStream *stream)
{
    static const char *const kFields[] = {"header length", "type", "data length", "unknown"};
    const auto place = [&](const QString &name, qint64 offset, qint64 length) {
        return streamFieldPlace(streamName, stream, name, offset, length);
    };
    const QString title = startHeaderTree(tree, texts);
    DetailsNode &root = tree.addRoot(title, place(QStringLiteral("thumbnail stream header"), 0, kShareHeaderLength));
    for (size_t field = 0; field < std::size(kFields); ++field)
        root.addChild(valueText32(decodeLE(header.subspan(4 * field), 4)), place(QLatin1String(kFields[field]), qint64(4 * field), 4));
    root.addChild(hexBytesText(header.subspan(size_t(kShareIdAt), 8)), place(QStringLiteral("id"), kShareIdAt, 8));
    tree.changed();
}

// The type of a network-share stream's picture, from the first bytes of the stream.
QString shareStreamType(const CompoundStream &stream)
{
    constexpr qint64 kSniffBytes = 12;
    const QByteArray head = stream.read(0, kShareHeaderLength + 4096);
    const Bytes picture = shareStreamPicture(asBytes(head));
    return SniffImageType(picture.first(std::min<size_t>(picture.size(), kSniffBytes)));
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

void CloseCatalogStorage(DocumentState &document)
{
    document.catalog.reset();
}

bool thumbsStorageOpen(const DocumentState &document)
{
    return document.catalog && document.catalog->storage;
}

bool OpenCatalogStorage(DocumentState &document, SessionState &session, const QString &path, QString *whyNot)
{
    CloseCatalogStorage(document);
    CompoundFile::OpenResult opened = CompoundFile::open(path, [&session] { session.progress->pump(); });
    if (opened.code != STG_OK)
        return failWith(whyNot, showStorageFailure(session, opened));
    auto catalog = std::make_shared<CatalogStorage>();
    catalog->storage = std::move(opened.file);
    catalog->catalogStream = catalog->storage->openStream(QStringLiteral("Catalog"));
    // A file without a Catalog stays open until the next open or close, as it always has.
    document.catalog = catalog;
    if (!catalog->catalogStream)
        return failWith(whyNot, session.texts(TxtNoCatalogStream));
    catalog->catalogBytes = catalog->catalogStream->mappedBytes();
    if (catalog->catalogBytes.empty()) {
        catalog->catalogCopy = catalog->catalogStream->readAll();
        catalog->catalogBytes = asBytes(catalog->catalogCopy);
    }
    const auto header = parseCatalogHeader(catalog->catalogBytes);
    if (!header) {
        CloseCatalogStorage(document);
        return failWith(whyNot, session.texts(TxtCatalogHeaderUnreadable));
    }
    TthmbFileInfo &doc = document.document;
    doc.catalogVersion = header->version;
    doc.catalogKey = header->key;
    doc.entryCount = header->entryCount;
    doc.thumbWidth = header->width;
    doc.thumbHeight = header->height;
    doc.firstEntryOffset = header->firstEntry;
    document.lastCatalogKey = header->key;
    return true;
}

void ShowCatalogInfo(DocumentState &document, const UiTexts &texts)
{
    const TthmbFileInfo &doc = document.document;
    document.fileDetailsLines << texts.text(TxtVersion) + QStringLiteral(": ") + QString::number(doc.catalogVersion)
                           << texts.text(TxtThumbnails) + QStringLiteral(": ") + QString::number(doc.entryCount)
                           << texts.text(TxtImageDimension) + QStringLiteral(": ") + QString::number(doc.thumbWidth)
                                  + QStringLiteral(" x ") + QString::number(doc.thumbHeight);
}

int ReadCatalogEntries(DocumentState &document, SessionState &session)
{
    const TthmbFileInfo &doc = document.document;
    if (doc.entryCount == 0 || !document.catalog)
        return 0;
    const Bytes catalog = document.catalog->catalogBytes;
    Progress &progress = *session.progress;
    progress.begin(0, 100);
    ProgressStride stride(progress, doc.entryCount);
    // No more rows than the stated count, nor than entries of the least length fit the Catalog.
    // Room is made once, so the list does not hold two copies of itself while it grows; when a
    // hostile count asks for more than can be had, the list grows as it goes instead.
    try {
        document.list.reserve(document.list.rowCount()
                           + int(std::min<qint64>(doc.entryCount, qint64(catalog.size()) / kEntryFixedLength)));
    } catch (const std::bad_alloc &) {
    }
    int added = 0;
    qint64 pos = doc.firstEntryOffset;
    PagesBehind behind(*document.catalog->catalogStream);
    for (qint32 k = 0; k < doc.entryCount; ++k) {
        // A damaged record ends the walk; the rows read before it stay. Each entry is read once,
        // its name straight into the row.
        const auto entry = parseCatalogEntry(catalog, pos, false);
        if (!entry)
            break;
        auto record = std::make_unique<TAList>();
        char16_t streamName[kStreamNameMaxUnits];
        record->streamName = CompactText(QStringView(streamName, streamNameUnits(entry->index, doc.catalogKey, streamName)));
        record->timeKey = CompactText::number(qint64(entry->filetime));
        record->numberText = CompactText::number(document.list.rowCount() + 1);
        record->inStorage = 1;
        ThumbnailRow row;
        row.caption = record->numberText;
        row.subItems = RowTexts(4);
        row.subItems.set(0, catalogEntryName(catalog, *entry));
        // The date is written when it is read, in the language then chosen.
        row.subItems.set(1, CompactText::localTime(entry->filetime));
        row.record = std::move(record);
        document.currentItem = document.list.appendRow(std::move(row));
        ++added;
        const qint64 next = pos + entry->length;
        behind.passed(next);
        if (qint64(catalog.size()) <= next)
            break;
        pos = next;
        stride.step();
        progress.pump();
    }
    progress.end();
    return added;
}

int ReadUnnamedStreams(DocumentState &document, SessionState &session)
{
    if (!thumbsStorageOpen(document))
        return 0;
    const CompoundFile &storage = *document.catalog->storage;
    const bool besideCatalog = document.catalog->catalogStream != nullptr;
    // The few streams to list are picked out first, letting the window's events through, and
    // listed in name order: a Thumbs.db of a million thumbnails usually has none of them.
    QStringList picked;
    size_t walked = 0;
    storage.forEachStreamName([&](const QString &name) {
        if (++walked % 4096 == 0)
            session.progress->pump();
        if (parseShareStreamName(name) || unnamedThumbStream(document, session, name))
            picked << name;
    });
    picked.sort();
    int added = 0;
    for (const QString &name : std::as_const(picked)) {
        const auto share = parseShareStreamName(name);
        auto record = std::make_unique<TAList>();
        record->streamName = name;
        record->numberText = CompactText::number(document.list.rowCount() + 1);
        record->inStorage = 1;
        if (share) {
            for (size_t i = 0; i < record->entryHash.size(); ++i)
                record->entryHash[i] = quint8(share->id >> (8 * i));
            record->entryName = shareIdName(share->id);
            if (const auto stream = storage.openStream(name))
                record->typeTag = shareStreamType(*stream);
        }
        ThumbnailRow row;
        row.caption = record->numberText;
        row.subItems = RowTexts(4);
        row.subItems.set(0, CompactText(besideCatalog ? QStringLiteral("<stream ") + name + QLatin1Char('>') : name));
        row.record = std::move(record);
        document.currentItem = document.list.appendRow(std::move(row));
        ++added;
        session.progress->pump();
    }
    return added;
}

void showThumbnailHeader(DetailsTree &tree, const UiTexts &texts, Bytes header, const QString &streamName,
                         const CompoundStream *stream)
{
    // A raw bitmap's 24-byte header; the 12 bytes before a JPEG otherwise.
    static const char *const kRawFields[] = {"header length", "unused", "unused", "width", "height", "pixel data size"};
    static const char *const kJpegFields[] = {"header length", "unknown", "data size"};
    const bool raw = qint64(header.size()) >= kRawHeaderLength;
    const auto place = [&](const QString &name, qint64 offset, qint64 length) {
        return streamFieldPlace(streamName, stream, name, offset, length);
    };
    const QString title = startHeaderTree(tree, texts);
    DetailsNode &root = tree.addRoot(title, place(QStringLiteral("thumbnail stream header"), 0, qint64(header.size())));
    for (size_t off = 0; off + 4 <= header.size(); off += 4) {
        const size_t field = off / 4;
        const char *name = raw ? kRawFields[std::min<size_t>(field, 5)] : kJpegFields[std::min<size_t>(field, 2)];
        root.addChild(valueText32(decodeLE(header.subspan(off), 4)), place(QLatin1String(name), qint64(off), 4));
    }
    tree.changed();
}

std::optional<QByteArray> findThumbStream(const DocumentState &document, SessionState &session, const QString &streamName)
{
    const auto stream = openNamedStream(document, session, streamName);
    return stream ? readWhole(*stream) : std::nullopt;
}

std::optional<QByteArray> thumbnailBytes(const DocumentState &document, SessionState &session, const QString &streamName)
{
    auto bytes = findThumbStream(document, session, streamName);
    if (bytes && parseShareStreamName(streamName)) {
        const Bytes picture = shareStreamPicture(asBytes(*bytes));
        return QByteArray(reinterpret_cast<const char *>(picture.data()), qsizetype(picture.size()));
    }
    return bytes;
}

void ShowThumbnail(DocumentState &document, SessionState &session, QImage &image, const QString &streamName)
{
    // A name no entry produces (and no stream listed after them has) leaves the tree as it is;
    // a named stream that cannot be opened clears it.
    const bool named = catalogNames(document, session, streamName);
    const auto stream = named ? document.catalog->storage->openStream(streamName) : openUnnamedStream(document, session, streamName);
    if (!named && !stream)
        return;
    if (!stream) {
        document.thumbDetails.clear();
        document.thumbDetails.changed();
        return;
    }
    const auto bytes = readWhole(*stream);
    if (!bytes)
        return;
    if (parseShareStreamName(streamName)) {
        if (qint64(bytes->size()) >= kShareHeaderLength)
            showShareStreamHeader(document.thumbDetails, session.texts, asBytes(*bytes).first(size_t(kShareHeaderLength)), streamName,
                                  stream.get());
        decodeShareStream(asBytes(*bytes), image);
        return;
    }
    const Bytes header = thumbStreamHeader(asBytes(*bytes), document.lastCatalogKey);
    if (!header.empty())
        showThumbnailHeader(document.thumbDetails, session.texts, header, streamName, stream.get());
    decodeThumbStream(asBytes(*bytes), document.lastCatalogKey, image);
}

int decodeNamedThumbnail(const DocumentState &document, SessionState &session, const QString &streamName, QImage &image)
{
    const auto bytes = findThumbStream(document, session, streamName);
    if (!bytes)
        return ThumbStreamMissing;
    if (parseShareStreamName(streamName))
        return decodeShareStream(asBytes(*bytes), image);
    return decodeThumbStream(asBytes(*bytes), document.lastCatalogKey, image);
}

bool ExtractThumbStream(DocumentState &document, SessionState &session, const QString &outputPath, const QString &streamName)
{
    document.extrImage = QImage();
    if (decodeNamedThumbnail(document, session, streamName, document.extrImage) != 0)
        return false;
    // A failed save does not change the result: the thumbnail was decoded.
    saveJpeg(document.extrImage, outputPath, 90);
    return true;
}

} // namespace glintra
