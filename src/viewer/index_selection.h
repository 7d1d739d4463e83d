#pragma once
// What selecting an index row shows: the index entry's details, the image of the largest
// cached size whose database lies beside the index, and the sizes to choose from.

#include "viewer/cache_lookup.h"

#include <QImage>
#include <QSize>

namespace glintra {

struct ViewerState;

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

} // namespace glintra
