/*
 * Lists an index file by letting the walk drive: its callbacks show the file header, reserve rows,
 * add one row per listed entry and move the progress. The walk's result then supplies the failures
 * to log, the size counts and the return value. A read failure part way keeps the rows added so
 * far and still counts as success; only a missing header, or a path that does not exist, gives
 * false.
 */
#include "viewer/index_reader.h"

#include "core/byte_source.h"
#include "core/filetime.h"
#include "formats/thumbcache/index_walk.h"
#include "model/viewer_state.h"
#include "viewer/cache_reader.h"

#include <QFileInfo>

namespace glintra {

namespace {

void addRow(DocumentState &document, const IndexEntry &entry, qint64 offset, qint32 kind, const IndexLayout &layout,
            const QString &sizes, bool beyondHeaderCount)
{
    auto record = std::make_unique<TVistaList>();
    TVistaList &r = *record;
    r.kind = kind;
    r.beyondHeaderCount = beyondHeaderCount;
    r.headerOffset = offset;
    r.entryHash = entry.hash;
    r.cacheOffsets = entry.offsets;
    // Taken before the row is appended, so the first row is number 1.
    r.numberText = CompactText::number(document.list.rowCount() + 1);
    if (layout.timeAt >= 0) {
        r.detailText = fileTimeText(entry.filetime);
        r.timeKey = fileTimeKey(entry.filetime);
    }
    // Sizes, then the time where the list shows it, then the two texts kept but not shown.
    ThumbnailRow row;
    row.caption = r.numberText;
    row.subItems = RowTexts(4);
    row.subItems.set(0, CompactText(sizes));
    if (layout.timeInList)
        row.subItems.set(1, r.detailText);
    row.record = std::move(record);
    // Each append moves currentItem on; after the walk it stands for the last row added.
    document.currentItem = document.list.appendRow(std::move(row));
}

// Each count is taken over one field of every entry: the count's place is that field's place
// in the first entry.
void showSizeSummary(DetailsTree &tree, const UiTexts &texts, const IndexLayout &layout,
                     const std::array<int, CacheSlotCount> &counts, qint64 walkedBytes)
{
    DetailsNode &root = tree.addRoot(texts(TxtSizeInfo), fieldAt(QStringLiteral("index entries"), layout.headerLength, walkedBytes));
    // With a header of 24 bytes and a size's offset field at 20 in the entry, say, the place shown
    // is 44.
    for (CacheSlot slot : layout.sizes)
        root.addChild(QLatin1String(sizeCountLine(slot)) + QString::number(counts[slot]),
                      fieldAt(QStringLiteral("%1 cache offset, counted over the entries").arg(QLatin1String(sizeFileTag(slot))),
                              layout.headerLength + layout.offsetAt[slot], 4));
    tree.changed();
}

} // namespace

bool readIndexDatabase(DocumentState &document, SessionState &session, const ByteSource &file, const QString &path,
                       const IndexLayout &layout, int *pastStatedCount)
{
    Progress &progress = *session.progress;
    progress.begin(0, 100);
    IndexWalkCallbacks callbacks;
    callbacks.onHeader = [&](Bytes h) {
        ShowCacheFileHeader(document.fileDetails, session.texts, h.subspan(size_t(layout.signatureAt), 24), layout.signatureAt,
                            layout.fileHeaderFields);
    };
    callbacks.onEstimate = [&](int expected) { document.list.reserve(expected); };
    callbacks.onEntry = [&](const ListedIndexEntry &e) {
        // An entry listed without an image shows that text in the sizes column in place of its
        // sizes.
        addRow(document, e.entry, e.offset, e.kind, layout, e.listing == IndexListing::NoImage ? session.ui(TxtNoImage) : e.sizes,
               e.pastStatedCount);
        progress.pump();
    };
    // Paced by how far the walk is through the slots: the stated count may be anything.
    int percent = 0;
    // 300 of 1200 bytes walked is 25 percent. Without slot bytes it is 100, which also avoids a
    // division by zero. The bar is set only when the whole percent grows and lies above its
    // present position, so it does not run backwards.
    callbacks.onBlock = [&](qint64 walked, qint64 slotBytes) {
        const int now = slotBytes > 0 ? int(walked * 100 / slotBytes) : 100;
        if (now > percent && now > progress.position())
            progress.set(percent = now);
        progress.pump();
    };
    const IndexWalkResult w = walkIndex(file, layout, callbacks);
    // The place is offset 0 when the file is open but its header did not read, and -1 when the
    // file is not open.
    if (w.end == IndexWalkEnd::NoHeader)
        session.errors.logFailure(failureAt(code::IndexOpen, QStringLiteral("index header"), file.isOpen() ? 0 : -1), path);
    if (w.end == IndexWalkEnd::ReadFailed)
        session.errors.logFailure(failureAt(code::IndexEntry, QStringLiteral("index entry"), w.failedAt), path);
    // Reached on each outcome of the walk, so begin has its end; the size summary is added after a
    // failure too, from the counts the walk returned.
    progress.end();
    showSizeSummary(document.fileDetails, session.texts, layout, w.sizeCounts, w.walkedBytes);
    if (pastStatedCount)
        *pastStatedCount = w.pastStatedCount;
    return w.end != IndexWalkEnd::NoHeader;
}

bool readIndexDatabase(DocumentState &document, SessionState &session, const QString &path, const IndexLayout &layout,
                       int *pastStatedCount)
{
    if (!QFileInfo::exists(path))
        return false;
    // Read, not mapped: the walk copies blocks, and a tail of gigabytes maps for nothing.
    ByteSource file;
    // The result of open is not taken here; the call below tells a file that did not open by
    // isOpen() when it logs the failure.
    file.open(path, ByteSource::Access::PlainReads);
    return readIndexDatabase(document, session, file, path, layout, pastStatedCount);
}

} // namespace glintra
