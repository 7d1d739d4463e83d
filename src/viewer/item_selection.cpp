#include "viewer/item_selection.h"

#include "viewer/search_names.h"

#include "core/byte_source.h"
#include "core/filetime.h"
#include "formats/image/placeholder.h"
#include "core/path_bytes.h"
#include "model/list_sort.h"
#include "model/viewer_state.h"
#include "viewer/entry_details.h"
#include "viewer/preview_loader.h"
#include "viewer/thumbsdb_document.h"

#include <QDir>
#include <QFileInfo>

#include <QTransform>

#include <sys/stat.h>

namespace glintra {

namespace {

// The card an index row shows when its caches keep no image data: the card's size is no size
// of the row's, and it is no picture to view or extract.
bool showsNoImageDataCard(const DocumentState &document)
{
    return !document.preview.isNull() && document.preview.cacheKey() == noImageDataPicture().cacheKey();
}

bool hasPicture(const DocumentState &document)
{
    return document.preview.width() != 0 && document.preview.height() != 0 && !showsNoImageDataCard(document);
}

QString hashText(const TAList &record)
{
    QString text = QStringLiteral("0x");
    for (quint8 b : record.entryHash)
        text += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

// Not in the language files, which hold a fixed number of lines: the words are format terms.

QString decimalAndHex(qint64 value)
{
    return QStringLiteral("%1 (0x%2)").arg(value).arg(QString::number(value, 16).toUpper());
}

// Where a carved row lies in the scanned file: an examiner cuts it out or finds it in a hex
// editor by these. The end is one past the row's last byte; the size may be the capped one.
void addByteRangeLines(const UiTexts &texts, DetailsNode &root, const TAList &record)
{
    const QString sep = QStringLiteral(": ");
    root.addChild(texts.text(TxtStartOffset) + sep + decimalAndHex(record.startOffset));
    root.addChild(texts.text(TxtEndOffset) + sep + decimalAndHex(record.endOffset));
    root.addChild(texts.text(TxtSize) + sep + decimalAndHex(record.dataSize));
}

// The FILETIME a row's date was written from, or 0 when its date is no such text.
quint64 rowFileTime(const TAList &record, const QString &modified)
{
    bool ok = false;
    const qint64 filetime = record.timeKey.toString().toLongLong(&ok);
    return ok && filetime != 0 && fileTimeText(quint64(filetime)) == modified ? quint64(filetime) : 0;
}

void addRecordLines(const DocumentState &document, const WindowPanels &panels, const UiTexts &texts, DetailsNode &root,
                    const ThumbnailRow &row, const QString &extension)
{
    const QString sep = QStringLiteral(": ");
    const TAList &record = *row.record;
    root.addChild(StripSortMark(panels.columnCaptions[0]) + sep + row.caption);
    if (record.damaged)
        root.addChild(texts.text(TxtDamagedEntry));
    if (record.beyondHeaderCount)
        root.addChild(texts.text(TxtSlotPastHeaderCount));
    const QString name = row.subItems.value(0), modified = row.subItems.value(1);
    if (name != QLatin1String("---"))
        root.addChild(StripSortMark(panels.columnCaptions[1]) + sep + name);
    // The mark of an entry without image data stands in the date column of the list; here it
    // is a line of its own, not a date.
    if (record.noImageData)
        root.addChild(texts.text(TxtImageDataAbsent));
    else if (!modified.isEmpty() && modified != QLatin1String("---"))
        root.addChild(StripSortMark(panels.columnCaptions[2]) + sep + modified).withDate(rowFileTime(record, modified), modified);
    if (!extension.isEmpty()) {
        root.addChild(texts.text(TxtFileExtension) + sep + extension);
        return;
    }
    if (document.carvedList) {
        addByteRangeLines(texts, root, record);
        return;
    }
    if (name != texts.text(TxtNoImage) && !record.typeTag.isEmpty())
        root.addChild(texts.text(TxtFileExtension) + sep + record.typeTag);
    const QString reference = texts.text(TxtExternalFileReference) + sep + record.entryName;
    const bool listed = std::any_of(root.children.begin(), root.children.end(),
                                    [&](const DetailsNode &n) { return n.text == reference; });
    if (!listed)
        root.addChild(reference);
    root.addChild(texts.text(TxtInternalFileKey) + sep + hashText(record));
}

// A cache entry without image data: its header as a Vista row shows it, and the card in
// place of a picture. Nothing past the entry is read as its picture (a size of 0 would read
// the default range).
void showWithoutImageData(DocumentState &document, const UiTexts &texts, const TAList &record)
{
    const CacheLayout &vista = cacheLayout(CacheGeneration::Vista);
    if (record.kind == vista.kind) {
        const ByteSource file(document.documentPath, ByteSource::Access::PlainReads);
        const QByteArray header = file.readAt(record.headerOffset, vista.lookupHeaderBytes);
        if (header.size() == vista.lookupHeaderBytes)
            ShowCacheEntryHeader(document, texts, asBytes(header), {}, QString(), vista, record.headerOffset);
    }
    document.preview = noImageDataPicture();
}

void disableViewCommands(CommandFlags &c)
{
    c.rotate = c.bestFit = c.actualSize = false;
}

} // namespace

QString extensionOfName(const QString &name)
{
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString file = name.mid(slash + 1);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : file.mid(dot);
}

void RefreshCommandState(ViewerState &state)
{
    CommandFlags &c = state.commands;
    const bool rows = !state.list.isEmpty();
    // A row without image data shows a card saying so, which is no picture of the row's to view.
    const TAList *selected = rows && state.selectedRow >= 0 && state.selectedRow < state.list.rowCount()
        ? state.list.row(state.selectedRow).record.get()
        : nullptr;
    const bool selectedPicture = rows && state.selectedRow >= 0 && hasPicture(state) && !(selected && selected->noImageData);
    c.view = selectedPicture;
    c.extractSelected = selectedPicture && !state.searchRunning;
    c.extractNew = rows && !state.searchRunning;
    c.selectionCommands = rows;
    c.thumbnailListMenu = rows;
    c.foundPopup = state.found.rowCount() > 0;
    c.foundFileActionsVisible = state.found.rowCount() > 0 && state.foundPanelShown;
    state.host->refreshCommandState();
}

void ShowItemDetails(ViewerState &state, PreviewState previewState, QSize previewArea)
{
    CommandFlags &c = state.commands;
    c.origView = false;
    state.statusPanels[1].clear();
    disableViewCommands(c);
    if (state.list.isEmpty() || state.selectedRow < 0 || state.selectedRow >= state.list.rowCount())
        return;
    ThumbnailRow &row = state.list.row(state.selectedRow);
    QString tabText = QLatin1Char('#') + row.caption;
    const QString extension = state.carvedList ? QString() : extensionOfName(row.subItems.value(0));
    DetailsTree &tree = state.thumbDetails;
    if (state.carvedList)
        tree.clear();
    else
        tree.removeRoots(state.ui(TxtThumbnailInfo));
    DetailsNode &root = tree.addRoot(state.ui(state.carvedList ? TxtImageInfo : TxtThumbnailInfo));
    root.expanded = true;
    addRecordLines(state, state, state.texts, root, row, extension);
    if (row.record)
        AddOriginalFileLines(state, state.texts, root, *row.record);
    state.previewTabCaption = tabText;
    if (state.carvedList)
        root.addChild(state.ui(TxtWhiteImageHint));
    // The card of a row without image data is no picture of the row's: no size, no turning.
    if (!hasPicture(state) || (row.record && row.record->noImageData)) {
        if (showsNoImageDataCard(state) && !(row.record && row.record->noImageData)) {
            root.addChild(state.ui(TxtImageDataAbsent));
            state.statusPanels[1] = state.ui(TxtImageDataAbsent);
        }
        c.bestFitChecked = c.actualSizeChecked = false;
        tree.changed();
        return;
    }
    c.rotate = c.bestFit = c.actualSize = true;
    // The radio buttons show the fit mode again once there is a picture to fit.
    c.bestFitChecked = c.actualSizeChecked = true;
    // Width first, as the file details, the CLI and every user read a size.
    const QString dimension = state.ui(TxtImageDimension) + QStringLiteral(": ") + QString::number(state.preview.width())
        + QStringLiteral(" x ") + QString::number(state.preview.height());
    root.addChild(dimension);
    state.statusPanels[1] = dimension;
    if (state.preview.width() > previewArea.width() || state.preview.height() > previewArea.height()) {
        state.bestFit = true;
        c.actualSize = false;
        c.actualSizeChecked = false;
        c.bestFitChecked = true;
    }
    if (previewState != PreviewState::Refresh) {
        state.currentItem = row.record.get();
        if (row.record->rotation != 0 && previewState == PreviewState::Loaded)
            RotatePicture(state.preview, row.record->rotation);
    }
    tree.changed();
}

void RotatePicture(QImage &picture, int quarterTurns)
{
    if (picture.isNull() || quarterTurns == 0)
        return;
    picture = picture.transformed(QTransform().rotate(-90.0 * quarterTurns));
}

void AddItemRotation(DocumentState &document, int delta)
{
    if (document.list.isEmpty() || document.selectedRow < 0 || document.selectedRow >= document.list.rowCount())
        return;
    document.currentItem = document.list.row(document.selectedRow).record.get();
    if (!document.currentItem)
        return;
    auto &r = document.currentItem->rotation;
    r += delta;
    if (r > 2)
        r = -1;
    else if (r < -2)
        r = 1;
}

void showThumbnailRow(ViewerState &state, int row, QSize previewArea)
{
    if (row < 0 || row >= state.list.rowCount())
        return;
    state.selectedRow = row;
    state.preview = QImage();
    state.thumbDetails.clear();
    state.commands.moreDetails = false;
    const TAList *record = state.list.row(row).record.get();
    if (!record) {
        RefreshCommandState(state);
        return;
    }
    // A Vista cache row can be looked up in the index beside it.
    const CacheLayout &vista = cacheLayout(CacheGeneration::Vista);
    struct stat index {};
    state.commands.moreDetails = record->kind == vista.kind
        && statPath(QDir(QFileInfo(state.documentPath).absolutePath()).filePath(QStringLiteral("thumbcache_idx.db")), &index) == 0;
    bool animated = false;
    if (record->noImageData) {
        showWithoutImageData(state, state.texts, *record);
    } else if (record->inStorage == 1) {
        if (OpenCatalogStorage(state, state, state.documentPath) || thumbsStorageOpen(state))
            ShowThumbnail(state, state, state.preview, record->streamName);
        CloseCatalogStorage(state);
    } else {
        const auto showHeader = [&state, record](QByteArrayView header) {
            ShowCacheEntryHeader(state, state.texts, asBytes(header), {}, QString(), cacheLayout(CacheGeneration::Vista),
                                 record->headerOffset);
        };
        PreviewFromSource(state, state, state.preview, record->startOffset, record->dataSize, record->kind, record->headerOffset, true,
                          animated, showHeader);
    }
    ShowItemDetails(state, animated ? PreviewState::Animated : PreviewState::Loaded, previewArea);
    RefreshCommandState(state);
}

} // namespace glintra
