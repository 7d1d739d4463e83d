#include "viewer/index_selection.h"

#include "viewer/document_reader.h"
#include "viewer/entry_details.h"

#include "viewer/item_selection.h"
#include "viewer/preview_loader.h"
#include "model/viewer_state.h"

namespace glintra {

namespace {

// From the largest size down, the first whose image shows; -1 when none does. Every entry
// tried shows its header below the index entry, one without a picture too; the name is the
// shown entry's, else the first entry read.
int showLargestSize(ViewerState &state, QImage &target, const AvailableSizes &sizes, const CacheLayout &layout,
                    bool showHeader, QString *entryName, bool *animated)
{
    const bool keep = state.thumbDetails.keepContents;
    QString firstName;
    for (int n = sizes.largest; n >= 0; --n) {
        if (sizes.offsets[size_t(n)] == 0)
            continue;
        state.thumbDetails.keepContents = keep;
        state.lastEntryName.clear();
        if (ShowCachedImage(state, target, sizes.offsets[size_t(n)], layout, sizes.paths[size_t(n)], showHeader, animated) != 0) {
            if (entryName)
                *entryName = state.lastEntryName;
            return n;
        }
        if (firstName.isEmpty())
            firstName = state.lastEntryName;
    }
    if (entryName)
        *entryName = firstName;
    return -1;
}

} // namespace

int ShowCachedImage(ViewerState &state, QImage &target, qint64 entryOffset, const CacheLayout &layout,
                    const QString &cachePath, bool showHeader, bool *animated)
{
    target = QImage();
    const auto entry = ReadCacheEntryImage(state, entryOffset, cachePath, layout);
    if (!entry)
        return 0;
    state.lastEntryName = entry->entryName;
    if (showHeader)
        ShowCacheEntryHeader(state, asBytes(entry->header), asBytes(entry->nameBytes), cachePath, layout, entryOffset);
    if (entry->image.isEmpty())
        return 0;
    bool localAnimated = false;
    return LoadPictureFromBytes(state, target, entry->image, animated ? *animated : localAnimated);
}

IndexRowView showIndexRow(ViewerState &state, int row, const IndexLayout &layout, QSize previewArea)
{
    IndexRowView view;
    state.selectedRow = row;
    state.preview = QImage();
    TVistaList *record = indexRecord(state, row);
    if (!record)
        return view;
    ShowIndexEntryDetails(state, *record, state.documentPath, layout);
    view.sizes = FindCachedSizes(*record, state.documentPath, layout);
    bool animated = false;
    QString name;
    view.shownSize = showLargestSize(state, state.preview, view.sizes, cacheLayoutForIndex(layout), true, &name, &animated);
    if (!name.isEmpty())
        record->entryName = name;
    ShowItemDetails(state, animated ? PreviewState::Animated : PreviewState::Loaded, previewArea);
    RefreshCommandState(state);
    return view;
}

void showIndexRowSize(ViewerState &state, int row, const IndexLayout &layout, int sizeNumber, QSize previewArea)
{
    TVistaList *record = indexRecord(state, row);
    state.preview = QImage();
    if (!record)
        return;
    ShowIndexEntryDetails(state, *record, state.documentPath, layout);
    const AvailableSizes sizes = FindCachedSizes(*record, state.documentPath, layout);
    bool animated = false;
    if (sizeNumber >= 0 && sizeNumber < sizes.count && sizes.offsets[size_t(sizeNumber)] != 0)
        ShowCachedImage(state, state.preview, sizes.offsets[size_t(sizeNumber)], cacheLayoutForIndex(layout),
                        sizes.paths[size_t(sizeNumber)], true, &animated);
    ShowItemDetails(state, animated ? PreviewState::Animated : PreviewState::Loaded, previewArea);
}

QImage indexRowThumbnail(ViewerState &state, const TVistaList &record, const IndexLayout &layout)
{
    QImage picture;
    const AvailableSizes sizes = FindCachedSizes(record, state.documentPath, layout);
    showLargestSize(state, picture, sizes, cacheLayoutForIndex(layout), false, nullptr, nullptr);
    return picture;
}

} // namespace glintra
