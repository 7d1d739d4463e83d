#include "formats/thumbsdb/catalog.h"

#include "model/viewer_state.h"
#include "formats/ole/compound_file.h"
#include "core/filetime.h"

#include <algorithm>

namespace glintra {

const CatalogRegion &catalogRegion(quint32 key)
{
    for (const CatalogRegion &region : kCatalogRegions)
        if (key <= region.maxKey)
            return region;
    return kCatalogRegions[std::size(kCatalogRegions) - 1];
}

std::optional<CatalogHeader> parseCatalogHeader(Bytes catalog)
{
    const auto word = readLE(catalog, 0, 2), version = readLE(catalog, 2, 2), count = readLE(catalog, 4, 4);
    if (!word || !version || !count)
        return std::nullopt;
    CatalogHeader h;
    h.headerWord = quint16(*word);
    h.version = quint16(*version);
    h.key = (quint32(h.headerWord) << 16) | h.version;
    h.entryCount = qint32(*count);
    const CatalogRegion &region = catalogRegion(h.key);
    h.firstEntry = region.firstEntry;
    if (region.defaultSize != 0) {
        h.width = h.height = region.defaultSize;
        return h;
    }
    const auto width = readLE(catalog, 8, 4), height = readLE(catalog, 12, 4);
    if (!width || !height)
        return std::nullopt;
    h.width = *width;
    h.height = *height;
    return h;
}

std::optional<CatalogEntry> parseCatalogEntry(Bytes catalog, qint64 offset, bool withName)
{
    const auto length = readLE(catalog, offset, 4);
    if (!length || *length < kEntryFixedLength || *length > kEntryMaxLength)
        return std::nullopt;
    if (quint64(offset) + *length > catalog.size())
        return std::nullopt;
    CatalogEntry e;
    e.offset = offset;
    e.length = *length;
    e.index = *readLE(catalog, offset + 4, 4);
    e.filetime = *readLE64(catalog, offset + 8);
    if (!withName)
        return e;
    const qint64 units = (e.length - kEntryFixedLength) / 2;
    const auto *name = reinterpret_cast<const uchar *>(catalog.data() + offset + kEntryFixedLength);
    qint64 n = 0;
    while (n < units && (name[2 * n] | name[2 * n + 1]) != 0)
        ++n;
    QString text(qsizetype(n), Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i)
        text[qsizetype(i)] = QChar(ushort(name[2 * i] | (name[2 * i + 1] << 8)));
    e.name = std::move(text);
    return e;
}

QString MakeStreamName(quint32 index, quint32 catalogKey)
{
    QString digits = QString::number(index);
    std::reverse(digits.begin(), digits.end());
    return QLatin1String(catalogRegion(catalogKey).prefix) + digits;
}

std::optional<quint32> indexOfStreamName(const QString &streamName, quint32 catalogKey)
{
    const QLatin1String prefix(catalogRegion(catalogKey).prefix);
    if (!streamName.startsWith(prefix))
        return std::nullopt;
    QString digits = streamName.mid(prefix.size());
    std::reverse(digits.begin(), digits.end());
    bool ok = false;
    const quint32 index = digits.toUInt(&ok);
    // "01" names index 10, but "10" names no index: reversing must give the name back.
    if (!ok || MakeStreamName(index, catalogKey) != streamName)
        return std::nullopt;
    return index;
}

void CloseCatalogStorage(ViewerState &state)
{
    state.document.catalogStream.reset();
    state.document.catalogBytes.clear();
    state.document.reachableIndexes.reset();
    state.document.storage.reset();
}

static void showStorageFailure(ViewerState &state, const CompoundFile::OpenResult &result)
{
    QString message = stgErrorMessage(result.code);
    // Codes without a fixed message get the reader's own words; the open then fails
    // instead of ending the program.
    if (message.isEmpty())
        message = result.detail.isEmpty() ? state.ui(TxtFatalError) : result.detail;
    state.host->messageBox(message, MessageIcon::Error, MessageButtons::Ok);
}

bool OpenCatalogStorage(ViewerState &state, const QString &path)
{
    TthmbFileInfo &doc = state.document;
    if (doc.storage)
        CloseCatalogStorage(state);
    CompoundFile::OpenResult opened = CompoundFile::open(path);
    if (opened.code != STG_OK) {
        showStorageFailure(state, opened);
        return true;
    }
    doc.storage = std::move(opened.file);
    doc.catalogStream = doc.storage->openStream(QStringLiteral("Catalog"));
    if (!doc.catalogStream)
        return true;
    doc.catalogBytes = doc.catalogStream->readAll();
    const auto header = parseCatalogHeader(asBytes(doc.catalogBytes));
    if (!header) {
        CloseCatalogStorage(state);
        return true;
    }
    doc.catalogVersion = header->version;
    doc.catalogKey = header->key;
    doc.entryCount = header->entryCount;
    doc.thumbWidth = header->width;
    doc.thumbHeight = header->height;
    doc.firstEntryOffset = header->firstEntry;
    state.lastCatalogKey = header->key;
    return false;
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
    TthmbFileInfo &doc = state.document;
    if (doc.entryCount == 0)
        return 0;
    const Bytes catalog = asBytes(doc.catalogBytes);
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

} // namespace glintra
