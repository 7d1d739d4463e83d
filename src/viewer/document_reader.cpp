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

void addRowCountLine(ViewerState &state)
{
    state.fileDetailsLines << state.ui(TxtThumbnails) + QStringLiteral(": ") + QString::number(state.list.rowCount());
}

// The generations after Windows 8 name themselves in the file details; the earlier ones keep
// the lines they always had. A layout's name is English; the table has each in every language.
void addGenerationLine(ViewerState &state, const QString &generationText)
{
    if (generationText.isEmpty())
        return;
    QString shown = generationText;
    for (int id : {TxtWin8v26Cache, TxtWin8v28Cache, TxtWin81Cache, TxtWin10Cache, TxtWin81Index, TxtWin10Index})
        if (generationText == QLatin1String(UiTexts::englishDefault(id)))
            shown = state.ui(id);
    state.fileDetailsLines << state.ui(TxtGeneration) + QStringLiteral(": ") + shown;
}

// How many entries the listing rules passed over, where there are any: a hash and a name
// without a picture are evidence that a file existed.
void addWithoutImageLine(ViewerState &state)
{
    if (state.entriesWithoutImage > 0)
        state.fileDetailsLines << state.ui(state.listEntriesWithoutImage ? TxtEntriesListedAnyway : TxtEntriesPassedOver)
                + QStringLiteral(": ") + QString::number(state.entriesWithoutImage);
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
    explicit RangeSession(ViewerState &state) : state_(state) {}
    int picture(const TAList &record, QImage &picture) override
    {
        if (record.noImageData) {
            picture = noImageDataPicture();
            return kIndexRowNoImageData;
        }
        bool animated = false;
        PreviewFromSource(state_, picture, record.startOffset, record.dataSize, record.kind, record.headerOffset, false, animated);
        return pictureResult(picture);
    }
    // A row without image data has none: no bytes, rather than a default range of the file.
    std::optional<QByteArray> bytes(const TAList &record) override
    {
        if (record.noImageData)
            return QByteArray();
        QByteArray out;
        if (!LoadSourceRange(state_, out, record.startOffset, record.dataSize, false, record.kind, record.headerOffset))
            return std::nullopt;
        return out;
    }

private:
    ViewerState &state_;
};

// Thumbs.db rows: the compound file is opened once for all of them.
class ThumbsDbSession : public RangeSession {
public:
    explicit ThumbsDbSession(ViewerState &state)
        : RangeSession(state), state_(state), opened_(OpenCatalogStorage(state, state.documentPath) || thumbsStorageOpen(state))
    {
        if (opened_ && state.catalog && state.catalog->storage)
            state.catalog->storage->readSmallStreamTables([&state] { state.progress->pump(); });
    }
    ~ThumbsDbSession() override { CloseCatalogStorage(state_); }
    int picture(const TAList &record, QImage &picture) override
    {
        if (record.inStorage != 1)
            return RangeSession::picture(record, picture);
        return opened_ ? decodeNamedThumbnail(state_, record.streamName, picture) : int(ThumbStreamMissing);
    }
    std::optional<QByteArray> bytes(const TAList &record) override
    {
        if (record.inStorage != 1)
            return RangeSession::bytes(record);
        return opened_ ? thumbnailBytes(state_, record.streamName) : std::nullopt;
    }

private:
    ViewerState &state_;
    bool opened_;
};

// Index rows: a row's picture is its largest cached size that shows. The caches beside the
// index are opened once for all rows.
class IndexSession : public RowSession {
public:
    IndexSession(ViewerState &state, const IndexLayout &layout, ByteSource::Access access)
        : state_(state), layout_(layout), caches_(state.documentPath, access)
    {
    }
    int picture(const TAList &record, QImage &picture) override
    {
        const TVistaList *index = indexRecord(state_, record);
        return index ? indexRowPicture(state_, *index, layout_, picture, &caches_) : int(ThumbStreamMissing);
    }
    std::optional<QByteArray> bytes(const TAList &record) override
    {
        const TVistaList *index = indexRecord(state_, record);
        if (!index)
            return std::nullopt;
        const AvailableSizes sizes = FindCachedSizes(*index, layout_, caches_);
        for (int n = sizes.largest; n >= 0; --n) {
            if (sizes.offsets[size_t(n)] == 0)
                continue;
            const auto entry =
                ReadCacheEntryImage(state_, sizes.offsets[size_t(n)], sizes.paths[size_t(n)], cacheLayoutForIndex(layout_), &caches_);
            if (entry && !entry->image.isEmpty())
                return entry->image;
        }
        return std::nullopt;
    }
    CacheFileSession *cacheFiles() override { return &caches_; }

private:
    ViewerState &state_;
    const IndexLayout &layout_;
    CacheFileSession caches_;
};

// No document, a file that is none, an index we do not read, and carved items.
class PlainReader : public DocumentReader {
public:
    explicit PlainReader(ThumbFileKind kind) : kind_(kind) {}
    ThumbFileKind kind() const override { return kind_; }
    bool readDocument(ViewerState &state, const OpenedDocument &document) const override
    {
        if (kind_ == ThumbFileKind::OtherIndex)
            state.emptyList = {otherIndexReason(state.texts, document.file), true};
        // A file that could not be opened has its reason and its logged failure already.
        if (kind_ != ThumbFileKind::NotRecognised || !state.emptyList.text.isEmpty())
            return true;
        state.emptyList = {state.ui(TxtNotRecognised), true};
        state.errors.logError(code::Document, document.path, state.emptyList.text);
        return true;
    }
    IndexRowView showRow(ViewerState &state, int row, QSize previewArea) const override
    {
        showThumbnailRow(state, row, previewArea);
        return {};
    }
    std::unique_ptr<RowSession> openSession(ViewerState &state) const override { return std::make_unique<RangeSession>(state); }

private:
    ThumbFileKind kind_;
};

class ThumbsDbReader : public PlainReader {
public:
    ThumbsDbReader() : PlainReader(ThumbFileKind::CompoundDocument) {}
    bool readDocument(ViewerState &state, const OpenedDocument &document) const override
    {
        ShowCompoundFileHeader(state, document.file);
        const QString &path = document.path;
        QString whyNot;
        if (!OpenCatalogStorage(state, path, &whyNot)) {
            // A Thumbs.db written on a network share has no Catalog: its thumbnails are its
            // named streams. A compound file with neither is no Thumbs.db.
            if (thumbsStorageOpen(state) && ReadUnnamedStreams(state) > 0) {
                addGenerationLine(state, state.ui(TxtShareGeneration));
                addRowCountLine(state);
                CloseCatalogStorage(state);
                return true;
            }
            state.emptyList = {whyNot, true};
            return true;
        }
        ShowCatalogInfo(state);
        const bool firstEntryDamaged = ReadCatalogEntries(state) == 0 && state.document.entryCount != 0;
        if (state.list.isEmpty())
            state.emptyList = firstEntryDamaged ? EmptyListReason{state.ui(TxtFirstCatalogEntryDamaged), true}
                                                : EmptyListReason{state.ui(TxtCatalogNoEntries), false};
        // Thumbnails beside the Catalog that none of its entries names can be recovered too;
        // the damage is still reported when they are.
        if (ReadUnnamedStreams(state) > 0 && firstEntryDamaged)
            state.errors.logError(code::Document, path, state.ui(TxtFirstCatalogEntryDamaged));
        CloseCatalogStorage(state);
        return true;
    }
    std::unique_ptr<RowSession> openSession(ViewerState &state) const override { return std::make_unique<ThumbsDbSession>(state); }
};

class CacheReader : public PlainReader {
public:
    explicit CacheReader(const CacheLayout &layout) : PlainReader({FileFormat::Cache, &layout}), layout_(layout) {}
    bool readDocument(ViewerState &state, const OpenedDocument &document) const override
    {
        CacheWalkResult walk;
        const auto listed = readCacheDatabase(state, document.file, layout_, document.onListedCacheEntry, &walk);
        // A cache whose header cannot be read is not a cache after all.
        if (!listed)
            return false;
        if (*listed == 0)
            state.emptyList = emptyCacheReason(state.texts, document.file, layout_, walk);
        state.columnCaptions[1] = state.ui(TxtExternalFileReference);
        addGenerationLine(state, QLatin1String(layout_.generationText));
        addRowCountLine(state);
        addWithoutImageLine(state);
        return true;
    }
    // A cache row shows as it always has, then the checksums its entry stores.
    IndexRowView showRow(ViewerState &state, int row, QSize previewArea) const override
    {
        showThumbnailRow(state, row, previewArea);
        if (row < 0 || row >= state.list.rowCount() || !state.list.row(row).record)
            return {};
        const ByteSource file(state.documentPath);
        ShowEntryChecksums(state, file, state.list.row(row).record->headerOffset, layout_, QString());
        return {};
    }

private:
    const CacheLayout &layout_;
};

class IndexReader : public DocumentReader {
public:
    explicit IndexReader(const IndexLayout &layout) : layout_(layout) {}
    ThumbFileKind kind() const override { return {FileFormat::Index, nullptr, &layout_}; }
    bool readDocument(ViewerState &state, const OpenedDocument &document) const override
    {
        state.columnCaptions[1] = state.ui(TxtAvailableMaxSize);
        addGenerationLine(state, QLatin1String(layout_.generationText));
        int past = 0;
        const bool headerRead = readIndexDatabase(state, document.file, document.path, layout_, &past);
        if (state.list.rowCount() == 0)
            state.emptyList = emptyIndexReason(state.texts, document.file, layout_, headerRead);
        addRowCountLine(state);
        // Only where there are such rows, so the details of every other index read as before.
        if (past > 0)
            state.fileDetailsLines << state.ui(TxtEntriesPastSlotCount) + QStringLiteral(": ") + QString::number(past);
        return true;
    }
    IndexRowView showRow(ViewerState &state, int row, QSize previewArea) const override
    {
        return showIndexRow(state, row, layout_, previewArea);
    }
    std::unique_ptr<RowSession> openSession(ViewerState &state) const override
    {
        return std::make_unique<IndexSession>(state, layout_, ByteSource::Access::Mapped);
    }
    std::unique_ptr<RowSession> openListingSession(ViewerState &state) const override
    {
        return std::make_unique<IndexSession>(state, layout_, ByteSource::Access::PlainReads);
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

const DocumentReader &documentReader(const ViewerState &state)
{
    return state.reader ? *state.reader : documentReader(ThumbFileKind::NotRecognised);
}

const TVistaList *indexRecord(const ViewerState &state, const TAList &record)
{
    // Every row of an index document holds an index record; the reader knows the kind.
    return documentReader(state).indexLayout() ? static_cast<const TVistaList *>(&record) : nullptr;
}

TVistaList *indexRecord(ViewerState &state, int row)
{
    if (row < 0 || row >= state.list.rowCount() || !state.list.row(row).record)
        return nullptr;
    TAList &record = *state.list.row(row).record;
    return indexRecord(state, record) ? static_cast<TVistaList *>(&record) : nullptr;
}

IndexRowView showListRow(ViewerState &state, int row, QSize previewArea)
{
    return documentReader(state).showRow(state, row, previewArea);
}

void forEachRowPicture(ViewerState &state, int first, int last,
                       const std::function<void(int row, int code, const QImage &picture)> &visit)
{
    first = std::max(first, 0);
    last = std::min(last, state.list.rowCount() - 1);
    if (first > last)
        return;
    const auto session = documentReader(state).openSession(state);
    forEachRowPicture(state, *session, first, last, visit);
}

void forEachRowPicture(ViewerState &state, RowSession &session, int first, int last,
                       const std::function<void(int row, int code, const QImage &picture)> &visit)
{
    first = std::max(first, 0);
    last = std::min(last, state.list.rowCount() - 1);
    for (int i = first; i <= last; ++i) {
        QImage picture;
        const TAList *record = state.list.row(i).record.get();
        const int code = record ? session.picture(*record, picture) : int(ThumbStreamMissing);
        visit(i, code, picture);
    }
}

} // namespace glintra
