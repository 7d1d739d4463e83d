/*
 * Turns the raw bytes of an index entry into an IndexEntry and decides how it is listed, with the
 * layout row supplying the offsets, sizes and rule. parseIndexEntry must come first, since
 * listIndexEntry takes an offset of 0 to mean that the size is not cached.
 */
#include "formats/thumbcache/index_entry.h"

#include <algorithm>

namespace glintra {

IndexEntry parseIndexEntry(Bytes bytes, const IndexLayout &layout)
{
    IndexEntry e;
    for (size_t i = 0; i < 8; ++i)
        e.hash[i] = std::to_integer<quint8>(bytes[i]);
    for (CacheSlot slot : layout.sizes) {
        const quint32 v = decodeLE(bytes.subspan(size_t(layout.offsetAt[slot])), 4);
        // Slots outside layout.sizes keep their initial 0, so they too read as not cached.
        e.offsets[slot] = v == 0xFFFFFFFFu ? 0 : v;
    }
    if (layout.flagsAt >= 0)
        e.flags = decodeLE(bytes.subspan(size_t(layout.flagsAt)), 4);
    if (layout.timeAt >= 0)
        e.filetime = decodeLE64(bytes.subspan(size_t(layout.timeAt)), 8);
    return e;
}

QString indexEntryFieldName(const IndexLayout &layout, qint64 off)
{
    if (off == layout.flagsAt)
        return QStringLiteral("flags");
    for (CacheSlot slot : layout.sizes)
        if (layout.offsetAt[slot] == off)
            return QLatin1String(sizeFileTag(slot)) + QStringLiteral(" cache offset");
    return QStringLiteral("unknown");
}

QString sizesText(const std::array<quint32, CacheSlotCount> &offsets, const IndexLayout &layout)
{
    QString text;
    // Follows the layout's order, smallest size first, which need not be the slot order.
    for (CacheSlot slot : layout.sizes)
        if (offsets[slot] != 0)
            text += QLatin1String(sizeTextPart(slot));
    return text;
}

IndexListing listIndexEntry(const IndexEntry &entry, const IndexLayout &layout, QString &sizes)
{
    // Filled before the rule is applied and cleared only by FlagsGateSizes, so the text may be
    // non-empty even when the result is NoImage or NotListed.
    sizes = sizesText(entry.offsets, layout);
    const int zeroHashBytes = int(std::count(entry.hash.begin(), entry.hash.end(), 0));
    const bool hashSet = zeroHashBytes < 8;
    switch (layout.listRule) {
    case IndexListRule::FlagsMeanNoImage:
        if (entry.flags != 0)
            return IndexListing::NoImage;
        return sizes.isEmpty() && !hashSet && entry.filetime == 0 ? IndexListing::NotListed : IndexListing::Sizes;
    case IndexListRule::FlagsGateSizes:
        if (entry.flags == 0)
            sizes.clear();
        // With flags 0 and a hash set, the entry is still listed, with an empty sizes text.
        return sizes.isEmpty() && !hashSet ? IndexListing::NotListed : IndexListing::Sizes;
    case IndexListRule::HashDecides:
        if (sizes.isEmpty())
            return hashSet ? IndexListing::NoImage : IndexListing::NotListed;
        // A hash of 12 00 34 00 56 78 9A BC has two zero bytes, so the entry is dropped despite
        // its sizes; without sizes it would have given NoImage above.
        return zeroHashBytes >= 2 ? IndexListing::NotListed : IndexListing::Sizes;
    case IndexListRule::HashMarksUse:
        if (!hashSet)
            return IndexListing::NotListed;
        return sizes.isEmpty() ? IndexListing::NoImage : IndexListing::Sizes;
    }
    return IndexListing::NotListed;
}

} // namespace glintra
