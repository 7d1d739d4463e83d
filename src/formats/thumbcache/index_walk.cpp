/*
 * Reads the header, then takes slots one at a time from an IndexSlotWalk, parses and classifies
 * each, and passes the listed ones to a callback while counting them. The header callback comes
 * first, then the estimate, then blocks and entries as the walk advances. The stated slot count
 * only flags entries that lie past it; it does not stop the loop.
 */
#include "formats/thumbcache/index_walk.h"

#include "core/byte_source.h"
#include "formats/thumbcache/index_slots.h"

#include <optional>

namespace glintra {

namespace {

// The used count stands before the slot count, where the header has room for it.
std::optional<quint32> usedCount(const IndexLayout &layout, Bytes header)
{
    const qint64 usedAt = layout.slotCountAt - 4;
    if (usedAt < layout.signatureAt || usedAt + 4 > layout.headerLength)
        return std::nullopt;
    return decodeLE(header.subspan(size_t(usedAt)), 4);
}

} // namespace

IndexWalkResult walkIndex(const ByteSource &file, const IndexLayout &layout, const IndexWalkCallbacks &callbacks)
{
    IndexWalkResult w;
    const QByteArray headerBytes = file.isOpen() ? file.readAt(0, layout.headerLength) : QByteArray();
    // A file that is not open ends here like a short one: end keeps its default NoHeader and no
    // callback runs.
    if (headerBytes.size() < layout.headerLength)
        return w;
    const Bytes header = asBytes(headerBytes);
    if (callbacks.onHeader)
        callbacks.onHeader(header);
    w.kind = layout.kind != 0 ? layout.kind : qint32(decodeLE(header.subspan(8), 4));
    const quint32 slotCount = decodeLE(header.subspan(size_t(layout.slotCountAt)), 4);
    IndexSlotWalk slotWalk(file, layout);
    const qint64 statedEnd = layout.headerLength + qint64(slotCount) * layout.entryLength;
    const qint64 slotBytes = slotWalk.end() - layout.headerLength;
    // The used count is capped by the whole slots present: 5000 stated with room for 300 gives an
    // estimate of 300.
    if (const auto used = usedCount(layout, header); used && callbacks.onEstimate)
        callbacks.onEstimate(int(std::min<qint64>(*used, slotBytes / layout.entryLength)));
    if (callbacks.onBlock)
        slotWalk.onBlock = [&](qint64 at) { callbacks.onBlock(at - layout.headerLength, slotBytes); };
    // One object is refilled for every slot, so what onEntry's reference shows changes with the
    // next slot.
    ListedIndexEntry listed;
    listed.kind = w.kind;
    Bytes bytes;
    while (slotWalk.next(listed.offset, bytes)) {
        listed.entry = parseIndexEntry(bytes, layout);
        listed.listing = listIndexEntry(listed.entry, layout, listed.sizes);
        if (listed.listing == IndexListing::NotListed)
            continue;
        for (CacheSlot slot : layout.sizes)
            w.sizeCounts[slot] += listed.entry.offsets[slot] != 0 ? 1 : 0;
        listed.pastStatedCount = listed.offset >= statedEnd;
        w.pastStatedCount += listed.pastStatedCount ? 1 : 0;
        ++w.listed;
        if (callbacks.onEntry)
            callbacks.onEntry(listed);
    }
    // next() returns false both at the end and on a failed read; only readError() tells them
    // apart.
    w.end = slotWalk.readError() != 0 ? IndexWalkEnd::ReadFailed : IndexWalkEnd::EndOfSlots;
    w.readError = slotWalk.readError();
    w.failedAt = slotWalk.failedAt();
    w.walkedBytes = slotWalk.position() - layout.headerLength;
    return w;
}

} // namespace glintra
