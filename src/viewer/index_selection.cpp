/*
 * Leads from an index row to its picture: the record gives an offset and a cache path per size,
 * the entry there is read, and its image is decoded into the target. The window's handlers show
 * the index entry first and the cache headers below it, while the picture routine for many rows
 * shows no headers and can share one set of open caches. Two pieces of document state link the
 * steps: the details tree's keepContents, which the index entry sets for the header after it, and
 * lastEntryName, which carries the name of the entry read last.
 */
#include "viewer/index_selection.h"

#include "formats/image/placeholder.h"
#include "formats/thumbsdb/thumbnail_stream.h"
#include "viewer/document_reader.h"
#include "viewer/entry_details.h"

#include "viewer/item_selection.h"
#include "viewer/preview_loader.h"
#include "model/viewer_state.h"

namespace glintra {

namespace {

// NotFound means no entry was read, NoImageData an entry marked as having none, NotShown an entry
// whose image bytes are empty or decode to no frame.
enum class SizeOutcome { Shown, NoImageData, NotFound, NotShown };

// Reads one size's entry and shows its image into target. Its header shows in every case,
// before the image is looked at, so an entry without a picture keeps its name and fields.
SizeOutcome showSize(DocumentState &document, SessionState &session, QImage &target, qint64 entryOffset, const CacheLayout &layout,
                     const QString &cachePath, bool showHeader, bool *animated, int *frames = nullptr,
                     CacheFileSession *caches = nullptr)
{
    // Cleared first, so an outcome other than Shown does not leave the previous picture in target
    // by an early return.
    target = QImage();
    auto entry = ReadCacheEntryImage(document, session, entryOffset, cachePath, layout, caches);
    if (!entry)
        return SizeOutcome::NotFound;
    document.lastEntryName = entry->entryName;
    if (showHeader) {
        ShowCacheEntryHeader(document, session.texts, asBytes(entry->header), asBytes(entry->nameBytes), cachePath, layout,
                             entryOffset);
        ByteSource own;
        // With a session its file is used, otherwise the cache is opened here; if neither gives a
        // file, the header stays without checksums.
        if (const ByteSource *file = caches ? caches->file(cachePath) : (own.open(cachePath) ? &own : nullptr))
            ShowEntryChecksums(document, session.texts, *file, entryOffset, layout, cachePath);
    }
    if (entry->noData)
        return SizeOutcome::NoImageData;
    if (entry->image.isEmpty())
        return SizeOutcome::NotShown;
    bool localAnimated = false;
    const int shown = LoadPictureFromBytes(document, session, target, entry->image, animated ? *animated : localAnimated);
    if (frames)
        *frames = shown;
    return shown != 0 ? SizeOutcome::Shown : SizeOutcome::NotShown;
}

struct LargestSize {
    int shown = -1;        // the size number shown, -1 when none
    bool noImageData = true; // nothing shown, and no size had image data to show
};

// From the largest size down, the first whose image shows; every entry tried shows its header
// below the index entry. When none shows and no size had image data, target gets the "no
// image data" picture. The name is the shown entry's, else the first entry read.
LargestSize showLargestSize(DocumentState &document, SessionState &session, QImage &target, const AvailableSizes &sizes,
                            const CacheLayout &layout,
                            bool showHeader, QString *entryName, bool *animated, CacheFileSession *caches = nullptr)
{
    LargestSize result;
    const bool keep = document.thumbDetails.keepContents;
    QString firstName;
    // Offset 0 marks a size that is not there and is passed over; a largest of -1 skips the loop.
    for (int n = sizes.largest; n >= 0; --n) {
        if (sizes.offsets[size_t(n)] == 0)
            continue;
        // Showing a header resets this flag. With sizes 3 and 1 tried in turn, the header of 1
        // would otherwise wipe the index entry and the header of 3.
        document.thumbDetails.keepContents = keep;
        // Without this, a size that is not found would leave the name of the entry tried before
        // it.
        document.lastEntryName.clear();
        const SizeOutcome outcome =
            showSize(document, session, target, sizes.offsets[size_t(n)], layout, sizes.paths[size_t(n)], showHeader,
                     animated, nullptr, caches);
        if (outcome == SizeOutcome::Shown) {
            if (entryName)
                *entryName = document.lastEntryName;
            return {n, false};
        }
        if (firstName.isEmpty())
            firstName = document.lastEntryName;
        // Only NotShown is a sign of image data. Sizes not found or marked empty leave the flag
        // true, so a row without a single size also ends with the "no image data" picture.
        if (outcome == SizeOutcome::NotShown)
            result.noImageData = false;
    }
    document.lastEntryName = firstName;
    if (entryName)
        *entryName = firstName;
    if (result.noImageData)
        target = noImageDataPicture();
    return result;
}

} // namespace

int ShowCachedImage(DocumentState &document, SessionState &session, QImage &target, qint64 entryOffset, const CacheLayout &layout,
                    const QString &cachePath, bool showHeader, bool *animated)
{
    // Stays 0 when the entry is not found or has no image bytes, since decoding is then not
    // reached.
    int frames = 0;
    showSize(document, session, target, entryOffset, layout, cachePath, showHeader, animated, &frames);
    return frames;
}

IndexRowView showIndexRow(ViewerState &state, int row, const IndexLayout &layout, QSize previewArea)
{
    IndexRowView view;
    state.selectedRow = row;
    state.preview = QImage();
    TVistaList *record = indexRecord(state, row);
    if (!record)
        return view;
    // Has to come before the cache headers: it clears the tree and sets the flag that lets them
    // follow.
    ShowIndexEntryDetails(state, state, *record, state.documentPath, layout);
    view.sizes = FindCachedSizes(*record, state.documentPath, layout);
    bool animated = false;
    QString name;
    view.shownSize = showLargestSize(state, state, state.preview, view.sizes, cacheLayoutForIndex(layout), true, &name,
                                     &animated).shown;
    // The name of the entry found, shown or empty, is the row's external file reference.
    if (!name.isEmpty())
        record->entryName = name;
    ShowItemDetails(state, animated ? PreviewState::Animated : PreviewState::Loaded, previewArea);
    RefreshCommandState(state);
    return view;
}

// Tries the chosen size alone, with no fallback to a smaller one. A number out of range or a size
// without an offset leaves the preview empty, with the index entry still shown.
void showIndexRowSize(ViewerState &state, int row, const IndexLayout &layout, int sizeNumber, QSize previewArea)
{
    TVistaList *record = indexRecord(state, row);
    state.preview = QImage();
    if (!record)
        return;
    ShowIndexEntryDetails(state, state, *record, state.documentPath, layout);
    const AvailableSizes sizes = FindCachedSizes(*record, state.documentPath, layout);
    bool animated = false;
    if (sizeNumber >= 0 && sizeNumber < sizes.count && sizes.offsets[size_t(sizeNumber)] != 0) {
        const SizeOutcome outcome = showSize(state, state, state.preview, sizes.offsets[size_t(sizeNumber)],
                                             cacheLayoutForIndex(layout),
                                             sizes.paths[size_t(sizeNumber)], true, &animated);
        if (outcome == SizeOutcome::NoImageData)
            state.preview = noImageDataPicture();
    }
    ShowItemDetails(state, animated ? PreviewState::Animated : PreviewState::Loaded, previewArea);
}

int indexRowPicture(DocumentState &document, SessionState &session, const TVistaList &record, const IndexLayout &layout,
                    QImage &picture,
                    CacheFileSession *caches)
{
    // When the caller brings a session, this one gets an empty path and is not used for the
    // lookups.
    CacheFileSession own(caches ? QString() : document.documentPath);
    CacheFileSession &files = caches ? *caches : own;
    const AvailableSizes sizes = FindCachedSizes(record, layout, files);
    const LargestSize largest = showLargestSize(document, session, picture, sizes, cacheLayoutForIndex(layout), false,
                                                nullptr, nullptr, &files);
    // Size number 0 is a valid result, so only a negative number means that nothing was shown.
    if (largest.shown >= 0)
        return 0;
    return largest.noImageData ? kIndexRowNoImageData : int(ThumbStreamMissing);
}

} // namespace glintra
