#pragma once
// What selecting an index row shows: the index entry's details, the image of the largest
// cached size whose database lies beside the index, and the sizes to choose from.

#include "viewer/cache_lookup.h"

#include <QImage>
#include <QSize>

namespace glintra {

struct ViewerState;
enum class ChangeHandler;

// The index layout behind a document's selection handler; null for other documents.
const IndexLayout *indexLayoutFor(ChangeHandler handler);

// Reads the cache entry and decodes its image into target (with its header in the details
// tree when showHeader). Result: the frame count, 0 when nothing was shown.
int ShowCachedImage(ViewerState &state, QImage &target, qint64 entryOffset, const CacheLayout &layout,
                    const QString &cachePath, bool showHeader, bool *animated = nullptr);

struct IndexRowView {
    AvailableSizes sizes;
    int shownSize = -1; // the size number shown, -1 when none
};
// The selection handler of index documents (without the page strip, which the window turns).
IndexRowView showIndexRow(ViewerState &state, int row, const IndexLayout &layout, QSize previewArea);
// A size chosen in the size selector.
void showIndexRowSize(ViewerState &state, int row, const IndexLayout &layout, int sizeNumber, QSize previewArea);
// The small picture of an index row for the page strip: the largest size that shows.
QImage indexRowThumbnail(ViewerState &state, const TVistaList &record, const IndexLayout &layout);

// The selection handler the open document calls for: index rows, or any other row.
IndexRowView showListRow(ViewerState &state, int row, QSize previewArea);
// A row's picture without its details: a Thumbs.db stream (through the catalog the caller
// holds open), an index row's largest cached size, or the row's byte range. 0 when decoded,
// else the failure code (ThumbStreamMissing when nothing showed).
int rowPicture(ViewerState &state, const TAList &record, bool catalogOpen, QImage &picture);

} // namespace glintra
