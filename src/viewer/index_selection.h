#pragma once
// What selecting an index row shows: the index entry's details, the image of the largest
// cached size whose database lies beside the index, and the sizes to choose from.

#include "viewer/cache_lookup.h"

#include <QImage>
#include <QSize>

namespace glintra {

struct DocumentState;
struct SessionState;
struct ViewerState;

// Reads the cache entry and decodes its image into target (with its header in the details
// tree when showHeader). Result: the frame count, 0 when nothing was shown.
int ShowCachedImage(DocumentState &document, SessionState &session, QImage &target, qint64 entryOffset, const CacheLayout &layout,
                    const QString &cachePath, bool showHeader, bool *animated = nullptr);

// The picture code of an index row that has no image data: every cache entry found for it
// keeps none, or no cache beside the index holds it. Its picture is noImageDataPicture(). The
// number follows the decoders' own failure codes (ThumbStreamMissing -2, ThumbStreamTooShort -3).
inline constexpr int kIndexRowNoImageData = -4;

struct IndexRowView {
    AvailableSizes sizes;
    int shownSize = -1; // the size number shown, -1 when none
};
// The selection handler of index documents (without the page strip, which the window turns).
IndexRowView showIndexRow(ViewerState &state, int row, const IndexLayout &layout, QSize previewArea);
// A size chosen in the size selector.
void showIndexRowSize(ViewerState &state, int row, const IndexLayout &layout, int sizeNumber, QSize previewArea);
// The small picture of an index row for the page strip and the CLI: the largest size that
// shows. Result: 0, kIndexRowNoImageData, or ThumbStreamMissing when image data were found
// but none shows. caches: the session of a listing or page of rows; the row's own otherwise.
int indexRowPicture(DocumentState &document, SessionState &session, const TVistaList &record, const IndexLayout &layout,
                    QImage &picture, CacheFileSession *caches = nullptr);

} // namespace glintra
