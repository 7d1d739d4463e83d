#include "viewer/document_reader.h"

#include "core/byte_source.h"
#include "formats/image/placeholder.h"
#include "formats/thumbsdb/thumbnail_stream.h"
#include "model/viewer_state.h"
#include "viewer/cache_reader.h"
#include "viewer/detect_file.h"
#include "viewer/entry_details.h"
#include "viewer/index_reader.h"
#include "viewer/item_selection.h"
#include "viewer/preview_loader.h"
#include "viewer/range_reader.h"
#include "viewer/thumbsdb_document.h"

#include <vector>

namespace glintra {

namespace {

void addRowCountLine(DocumentState &document, const UiTexts &texts)
{
    document.fileDetailsLines << texts(TxtThumbnails) + QStringLiteral(": ") + QString::number(document.list.rowCount());
}

// The generations after Windows 8 name themselves in the file details; the earlier ones keep
// the lines they always had. A layout's name is English; the table has each in every language.
void addGenerationLine(DocumentState &document, const UiTexts &texts, const QString &generationText)
{
    if (generationText.isEmpty())
        return;
    QString shown = generationText;
    for (int id : {TxtWin8v26Cache, TxtWin8v28Cache, TxtWin81Cache, TxtWin10Cache, TxtWin81Index, TxtWin10Index})
        if (generationText == QLatin1String(UiTexts::englishDefault(id)))
            shown = texts(id);
    document.fileDetailsLines << texts(TxtGeneration) + QStringLiteral(": ") + shown;
}

// How many entries the listing rules passed over, where there are any: a hash and a name
// without a picture are evidence that a file existed.
void addWithoutImageLine(DocumentState &document, const UiTexts &texts)
{
    if (document.entriesWithoutImage > 0)
        document.fileDetailsLines << texts(document.listEntriesWithoutImage ? TxtEntriesListedAnyway : TxtEntriesPassedOver)
                + QStringLiteral(": ") + QString::number(document.entriesWithoutImage);
}

int pictureResult(const QImage &picture)
{
    return picture.isNull() ? int(ThumbStreamMissing) : 0;
}

// Why a cache of this layout lists nothing after the walk.
EmptyListReason emptyCacheReason(const UiTexts &t, const ByteSource &file, const CacheLayout &layout, const CacheWalkResult &walk)
{
    const quint32 version = readLE(file.view(0, kCacheVersionAt + 4), kCacheVersionAt, 4).value_or(0);
    if (!layoutNamesVersion(layout.versions, version))
        return {unsupportedVersionReason(t, FileFormat::Cache, version), true};
    if (file.size() < kCacheFileHeaderLength)
        return {t(TxtCacheHeaderCut), true};
    if (walk.walked > 0)
        return {t(TxtNoEntriesWithImage), false};
    if (walk.position > file.size())
        return {t(TxtFirstEntryPastEnd).arg(walk.position), true};
    if (walk.end == CacheWalkEnd::NoEntryAt)
        return {t(TxtNoEntryAtFirst).arg(walk.position), true};
    return {t(TxtCacheNoEntries), false};
}

// Why an index of this layout lists nothing after the walk.
EmptyListReason emptyIndexReason(const UiTexts &t, const ByteSource &file, const IndexLayout &layout, bool headerRead)
{
    if (!headerRead)
        return {t(TxtIndexHeaderUnreadable), true};
    const quint32 version = readLE(file.view(0, layout.signatureAt + 8), layout.signatureAt + 4, 4).value_or(0);
    if (!layoutNamesVersion(layout.versions, version))
        return {unsupportedVersionReason(t, FileFormat::Index, version), true};
    return {t(TxtIndexNoUsedEntries), false};
}

// Rows whose bytes lie in the document itself: cache entries and carved items.
class RangeSession : public RowSession {
public:
    RangeSession(DocumentState &document, SessionState &session) : document_(document), session_(session) {}
    int picture(const TAList &record, QImage &picture) override
    {
        if (record.noImageData) {
            picture = noImageDataPicture();
            return kIndexRowNoImageData;
        }
        bool animated = false;
        PreviewFromSource(document_, session_, picture, record.startOffset, record.dataSize, record.kind, record.headerOffset, false, animated);
        return pictureResult(picture);
    }
    // A row without image data has none: no bytes, rather than a default range of the file.
    std::optional<QByteArray> bytes(const TAList &record) override
    {
        if (record.noImageData)
            return QByteArray();
        QByteArray out;
        if (!LoadSourceRange(document_, session_, out, record.startOffset, record.dataSize, false, record.kind, record.headerOffset))
            return std::nullopt;
        return out;
    }

protected:
    DocumentState &document_;
    SessionState &session_;
};

// Thumbs.db rows: the compound file is opened once for all of them.
class ThumbsDbSession : public RangeSession {
public:
    ThumbsDbSession(DocumentState &document, SessionState &session)
        : RangeSession(document, session),
          opened_(OpenCatalogStorage(document, session, document.documentPath) || thumbsStorageOpen(document))
    {
        if (opened_ && document.catalog && document.catalog->storage)
            document.catalog->storage->readSmallStreamTables([&session] { session.progress->pump(); });
    }
    ~ThumbsDbSession() override { CloseCatalogStorage(document_); }
    int picture(const TAList &record, QImage &picture) override
    {
        if (record.inStorage != 1)
            return RangeSession::picture(record, picture);
        return opened_ ? decodeNamedThumbnail(document_, session_, record.streamName, picture) : int(ThumbStreamMissing);
    }
    std::optional<QByteArray> bytes(const TAList &record) override
    {
        if (record.inStorage != 1)
            return RangeSession::bytes(record);
        return opened_ ? thumbnailBytes(document_, session_, record.streamName) : std::nullopt;
    }

private:
    bool opened_;
};

// Index rows: a row's picture is its largest cached size that shows. The caches beside the
// index are opened once for all rows.
class IndexSession : public RowSession {
public:
    IndexSession(DocumentState &document, SessionState &session, const IndexLayout &layout, ByteSource::Access access)
        : document_(document), session_(session), layout_(layout), caches_(document.documentPath, access)
    {
    }
    int picture(const TAList &record, QImage &picture) override
    {
        const TVistaList *index = indexRecord(document_, record);
        return index ? indexRowPicture(document_, session_, *index, layout_, picture, &caches_) : int(ThumbStreamMissing);
    }
    std::optional<QByteArray> bytes(const TAList &record) override
    {
        const TVistaList *index = indexRecord(document_, record);
        if (!index)
            return std::nullopt;
        const AvailableSizes sizes = FindCachedSizes(*index, layout_, caches_);
        for (int n = sizes.largest; n >= 0; --n) {
            if (sizes.offsets[size_t(n)] == 0)
                continue;
            const auto entry = ReadCacheEntryImage(document_, session_, sizes.offsets[size_t(n)], sizes.paths[size_t(n)],
                                                   cacheLayoutForIndex(layout_), &caches_);
            if (entry && !entry->image.isEmpty())
                return entry->image;
        }
        return std::nullopt;
    }
    CacheFileSession *cacheFiles() override { return &caches_; }

private:
    DocumentState &document_;
    SessionState &session_;
    const IndexLayout &layout_;
    CacheFileSession caches_;
};

// No document, a file that is none, an index we do not read, and carved items.
class PlainReader : public DocumentReader {
public:
    explicit PlainReader(ThumbFileKind kind) : kind_(kind) {}
    ThumbFileKind kind() const override { return kind_; }
    bool readDocument(DocumentState &document, SessionState &session, const OpenedDocument &opened) const override
    {
        if (kind_ == ThumbFileKind::OtherIndex)
            document.emptyList = {otherIndexReason(session.texts, opened.file), true};
        // A file that could not be opened has its reason and its logged failure already.
        if (kind_ != ThumbFileKind::NotRecognised || !document.emptyList.text.isEmpty())
            return true;
        document.emptyList = {session.ui(TxtNotRecognised), true};
        session.errors.logError(code::Document, opened.path, document.emptyList.text);
        return true;
    }
    IndexRowView showRow(ViewerState &state, int row, QSize previewArea) const override
    {
        showThumbnailRow(state, row, previewArea);
        return {};
    }
    std::unique_ptr<RowSession> openSession(DocumentState &document, SessionState &session) const override
    {
        return std::make_unique<RangeSession>(document, session);
    }

private:
    ThumbFileKind kind_;
};

class ThumbsDbReader : public PlainReader {
public:
    ThumbsDbReader() : PlainReader(ThumbFileKind::CompoundDocument) {}
    bool readDocument(DocumentState &document, SessionState &session, const OpenedDocument &opened) const override
    {
        ShowCompoundFileHeader(document.fileDetails, session.texts, opened.file);
        const QString &path = opened.path;
        QString whyNot;
        if (!OpenCatalogStorage(document, session, path, &whyNot)) {
            // A Thumbs.db written on a network share has no Catalog: its thumbnails are its
            // named streams. A compound file with neither is no Thumbs.db.
            if (thumbsStorageOpen(document) && ReadUnnamedStreams(document, session) > 0) {
                addGenerationLine(document, session.texts, session.ui(TxtShareGeneration));
                addRowCountLine(document, session.texts);
                CloseCatalogStorage(document);
                return true;
            }
            document.emptyList = {whyNot, true};
            return true;
        }
        ShowCatalogInfo(document, session.texts);
        const bool firstEntryDamaged = ReadCatalogEntries(document, session) == 0 && document.document.entryCount != 0;
        if (document.list.isEmpty())
            document.emptyList = firstEntryDamaged ? EmptyListReason{session.ui(TxtFirstCatalogEntryDamaged), true}
                                                   : EmptyListReason{session.ui(TxtCatalogNoEntries), false};
        // Thumbnails beside the Catalog that none of its entries names can be recovered too;
        // the damage is still reported when they are.
        if (ReadUnnamedStreams(document, session) > 0 && firstEntryDamaged)
            session.errors.logError(code::Document, path, session.ui(TxtFirstCatalogEntryDamaged));
        CloseCatalogStorage(document);
        return true;
    }
    std::unique_ptr<RowSession> openSession(DocumentState &document, SessionState &session) const override
    {
        return std::make_unique<ThumbsDbSession>(document, session);
    }
};

class CacheReader : public PlainReader {
public:
    explicit CacheReader(const CacheLayout &layout) : PlainReader({FileFormat::Cache, &layout}), layout_(layout) {}
    UiTextId nameColumnCaption() const override { return TxtExternalFileReference; }
    bool readDocument(DocumentState &document, SessionState &session, const OpenedDocument &opened) const override
    {
        CacheWalkResult walk;
        const auto listed = readCacheDatabase(document, session, opened.file, layout_, opened.onListedCacheEntry, &walk);
        // A cache whose header cannot be read is not a cache after all.
        if (!listed)
            return false;
        if (*listed == 0)
            document.emptyList = emptyCacheReason(session.texts, opened.file, layout_, walk);
        addGenerationLine(document, session.texts, QLatin1String(layout_.generationText));
        addRowCountLine(document, session.texts);
        addWithoutImageLine(document, session.texts);
        return true;
    }
    // A cache row shows as it always has, then the checksums its entry stores.
    IndexRowView showRow(ViewerState &state, int row, QSize previewArea) const override
    {
        showThumbnailRow(state, row, previewArea);
        if (row < 0 || row >= state.list.rowCount() || !state.list.row(row).record)
            return {};
        const ByteSource file(state.documentPath);
        ShowEntryChecksums(state, state.texts, file, state.list.row(row).record->headerOffset, layout_, QString());
        return {};
    }

private:
    const CacheLayout &layout_;
};

class IndexReader : public DocumentReader {
public:
    explicit IndexReader(const IndexLayout &layout) : layout_(layout) {}
    ThumbFileKind kind() const override { return {FileFormat::Index, nullptr, &layout_}; }
    UiTextId nameColumnCaption() const override { return TxtAvailableMaxSize; }
    bool readDocument(DocumentState &document, SessionState &session, const OpenedDocument &opened) const override
    {
        addGenerationLine(document, session.texts, QLatin1String(layout_.generationText));
        int past = 0;
        const bool headerRead = readIndexDatabase(document, session, opened.file, opened.path, layout_, &past);
        if (document.list.rowCount() == 0)
            document.emptyList = emptyIndexReason(session.texts, opened.file, layout_, headerRead);
        addRowCountLine(document, session.texts);
        // Only where there are such rows, so the details of every other index read as before.
        if (past > 0)
            document.fileDetailsLines << session.ui(TxtEntriesPastSlotCount) + QStringLiteral(": ") + QString::number(past);
        return true;
    }
    IndexRowView showRow(ViewerState &state, int row, QSize previewArea) const override
    {
        return showIndexRow(state, row, layout_, previewArea);
    }
    std::unique_ptr<RowSession> openSession(DocumentState &document, SessionState &session) const override
    {
        return std::make_unique<IndexSession>(document, session, layout_, ByteSource::Access::Mapped);
    }
    std::unique_ptr<RowSession> openListingSession(DocumentState &document, SessionState &session) const override
    {
        return std::make_unique<IndexSession>(document, session, layout_, ByteSource::Access::PlainReads);
    }
    const IndexLayout *indexLayout() const override { return &layout_; }

private:
    const IndexLayout &layout_;
};

template <typename Reader, typename Layout, size_t N>
std::vector<Reader> readersOf(const Layout (&layouts)[N])
{
    std::vector<Reader> readers;
    readers.reserve(N);
    for (const Layout &layout : layouts)
        readers.emplace_back(layout);
    return readers;
}

} // namespace

const DocumentReader &documentReader(const ThumbFileKind &kind)
{
    static const PlainReader notRecognised(ThumbFileKind::NotRecognised), otherIndex(ThumbFileKind::OtherIndex);
    static const ThumbsDbReader thumbsDb;
    static const std::vector<CacheReader> caches = readersOf<CacheReader>(kCacheLayouts);
    static const std::vector<IndexReader> indexes = readersOf<IndexReader>(kIndexLayouts);
    switch (kind.format) {
    case FileFormat::NotRecognised: return notRecognised;
    case FileFormat::CompoundDocument: return thumbsDb;
    case FileFormat::Cache: return caches[size_t(kind.cache - kCacheLayouts)];
    case FileFormat::Index: return indexes[size_t(kind.index - kIndexLayouts)];
    case FileFormat::OtherIndex: return otherIndex;
    }
    return notRecognised;
}

const DocumentReader &documentReader(const DocumentState &document)
{
    return document.reader ? *document.reader : documentReader(ThumbFileKind::NotRecognised);
}

const TVistaList *indexRecord(const DocumentState &document, const TAList &record)
{
    // Every row of an index document holds an index record; the reader knows the kind.
    return documentReader(document).indexLayout() ? static_cast<const TVistaList *>(&record) : nullptr;
}

TVistaList *indexRecord(DocumentState &document, int row)
{
    if (row < 0 || row >= document.list.rowCount() || !document.list.row(row).record)
        return nullptr;
    TAList &record = *document.list.row(row).record;
    return indexRecord(document, record) ? static_cast<TVistaList *>(&record) : nullptr;
}

IndexRowView showListRow(ViewerState &state, int row, QSize previewArea)
{
    return documentReader(state).showRow(state, row, previewArea);
}

void forEachRowPicture(DocumentState &document, SessionState &session, int first, int last,
                       const std::function<void(int row, int code, const QImage &picture)> &visit)
{
    first = std::max(first, 0);
    last = std::min(last, document.list.rowCount() - 1);
    if (first > last)
        return;
    const auto rows = documentReader(document).openSession(document, session);
    forEachRowPicture(document, *rows, first, last, visit);
}

void forEachRowPicture(const DocumentState &document, RowSession &session, int first, int last,
                       const std::function<void(int row, int code, const QImage &picture)> &visit)
{
    first = std::max(first, 0);
    last = std::min(last, document.list.rowCount() - 1);
    for (int i = first; i <= last; ++i) {
        QImage picture;
        const TAList *record = document.list.row(i).record.get();
        const int code = record ? session.picture(*record, picture) : int(ThumbStreamMissing);
        visit(i, code, picture);
    }
}

} // namespace glintra
