#include "viewer/index_reader.h"

#include "core/byte_source.h"
#include "core/filetime.h"
#include "formats/thumbcache/index_entry.h"
#include "formats/thumbcache/index_slots.h"
#include "model/viewer_state.h"
#include "viewer/cache_reader.h"

#include <QFileInfo>

namespace glintra {

namespace {

void addRow(ViewerState &state, const IndexEntry &entry, qint64 offset, qint32 kind, const IndexLayout &layout,
            const QString &sizes, bool beyondHeaderCount)
{
    auto record = std::make_unique<TVistaList>();
    TVistaList &r = *record;
    r.kind = kind;
    r.beyondHeaderCount = beyondHeaderCount;
    r.headerOffset = offset;
    r.entryHash = entry.hash;
    r.cacheOffsets = entry.offsets;
    r.numberText = CompactText::number(state.list.rowCount() + 1);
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
    state.currentItem = state.list.appendRow(std::move(row));
}

// The slot count follows the count of used slots; the other values are not read.
FileHeaderNames indexFileHeaderNames(const IndexLayout &layout)
{
    FileHeaderNames names{"signature", "version", "unknown", "unknown", "unknown", "unknown"};
    const qint64 slotField = (layout.slotCountAt - layout.signatureAt) / 4;
    if (slotField >= 3 && slotField < 6) {
        names[size_t(slotField)] = "entry slot count";
        names[size_t(slotField - 1)] = "used entry count";
    }
    return names;
}

// Each count is taken over one field of every entry: the count's place is that field's place
// in the first entry.
void showSizeSummary(ViewerState &state, const IndexLayout &layout, const std::array<int, CacheSlotCount> &counts,
                     qint64 walkedBytes)
{
    DetailsNode &root = state.fileDetails.addRoot(state.ui(TxtSizeInfo),
                                                  fieldAt(QStringLiteral("index entries"), layout.headerLength, walkedBytes));
    for (CacheSlot slot : layout.sizes)
        root.addChild(QLatin1String(sizeCountLine(slot)) + QString::number(counts[slot]),
                      fieldAt(QStringLiteral("%1 cache offset, counted over the entries").arg(QLatin1String(sizeFileTag(slot))),
                              layout.headerLength + layout.offsetAt[slot], 4));
    state.fileDetails.changed();
}

} // namespace

bool readIndexDatabase(ViewerState &state, const QString &path, const IndexLayout &layout, int *pastStatedCount)
{
    if (!QFileInfo::exists(path))
        return false;
    Progress &progress = *state.progress;
    progress.begin(0, 100);
    std::array<int, CacheSlotCount> counts{};
    // Read, not mapped: the walk copies blocks, and a tail of gigabytes maps for nothing.
    ByteSource file;
    const QByteArray header = file.open(path, ByteSource::Access::PlainReads) ? file.readAt(0, layout.headerLength) : QByteArray();
    if (header.size() < layout.headerLength) {
        state.errors.logFailure(failureAt(code::IndexOpen, QStringLiteral("index header"), file.isOpen() ? 0 : -1), path);
        progress.end();
        showSizeSummary(state, layout, counts, 0);
        return false;
    }
    const Bytes h = asBytes(header);
    ShowCacheFileHeader(state.fileDetails, state.texts, h.subspan(size_t(layout.signatureAt), 24), layout.signatureAt,
                        indexFileHeaderNames(layout));
    const qint32 kind = layout.kind != 0 ? layout.kind : qint32(decodeLE(h.subspan(8), 4));
    const quint32 slotCount = decodeLE(h.subspan(size_t(layout.slotCountAt)), 4);
    // Every slot the file holds is walked, the stated count or not: a header that states fewer
    // (0 in a half-written file) hides no entry. Rows past the stated count are marked.
    IndexSlotWalk walk(file, layout);
    const qint64 statedEnd = layout.headerLength + qint64(slotCount) * layout.entryLength;
    const qint64 slotBytes = walk.end() - layout.headerLength;
    // Room for the rows the header says are used, as far as the file holds them.
    const qint64 usedAt = layout.slotCountAt - 4;
    if (usedAt >= layout.signatureAt && usedAt + 4 <= layout.headerLength)
        state.list.reserve(int(std::min<qint64>(decodeLE(h.subspan(size_t(usedAt)), 4), slotBytes / layout.entryLength)));
    // Paced by how far the walk is through the slots: the stated count may be anything.
    int percent = 0;
    const auto pace = [&](qint64 at) {
        const int now = slotBytes > 0 ? int((at - layout.headerLength) * 100 / slotBytes) : 100;
        if (now > percent && now > progress.position())
            progress.set(percent = now);
        progress.pump();
    };
    walk.onBlock = pace;
    int beyond = 0;
    qint64 offset = 0;
    Bytes bytes;
    while (walk.next(offset, bytes)) {
        const IndexEntry entry = parseIndexEntry(bytes, layout);
        QString sizes;
        const IndexListing listing = listIndexEntry(entry, layout, sizes);
        if (listing == IndexListing::NotListed)
            continue;
        for (CacheSlot slot : layout.sizes)
            counts[slot] += entry.offsets[slot] != 0 ? 1 : 0;
        const bool past = offset >= statedEnd;
        beyond += past ? 1 : 0;
        addRow(state, entry, offset, kind, layout, listing == IndexListing::NoImage ? state.ui(TxtNoImage) : sizes, past);
        progress.pump();
    }
    if (walk.readError() != 0)
        state.errors.logFailure(failureAt(code::IndexEntry, QStringLiteral("index entry"), walk.failedAt()), path);
    progress.end();
    showSizeSummary(state, layout, counts, walk.position() - layout.headerLength);
    if (pastStatedCount)
        *pastStatedCount = beyond;
    return true;
}

} // namespace glintra
