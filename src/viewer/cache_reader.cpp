#include "viewer/cache_reader.h"

#include "core/byte_source.h"
#include "formats/image/sniff.h"
#include "formats/thumbcache/cache_entry.h"
#include "model/viewer_state.h"

namespace glintra {

namespace {

// The bytes the type of an image is told by.
constexpr qint64 kSniffBytes = 12;

// The entry at pos, or nothing where the walk ends: no signature, or an entry that reaches
// past the end of the file. One that ends exactly at the end (a cache copied or cut out
// whole) is read. Header, name and sniff bytes come in one read: where entries are small the
// reader's block holds the next ones as well, where they are large it reads little past the
// header, so a walk never reads the images.
std::optional<CacheEntryHead> entryAt(BlockReader &reader, const CacheLayout &layout, qint64 pos, quint32 previousSize)
{
    constexpr quint32 kSmallEntry = 16 << 10;
    constexpr qint64 kHeadRoom = 4 << 10;
    const qint64 ahead = previousSize <= kSmallEntry ? BlockReader::kBlock : kHeadRoom;
    const auto entry = parseCacheEntryHead(reader.view(pos, layout.headerLength, ahead), layout);
    if (!entry || pos + qint64(entry->size) > reader.file().size() || qint64(entry->size) < layout.headerLength)
        return std::nullopt;
    return entry;
}

void addRow(ViewerState &state, BlockReader &reader, const CacheLayout &layout, qint64 pos, const CacheEntryHead &e)
{
    auto record = std::make_unique<TAList>();
    const qint64 nameAt = pos + layout.headerLength;
    const qint64 nameBytes = std::min<qint64>(e.nameLength, kMaxEntryNameBytes);
    record->entryName = CompactText::fromUtf16Le(reader.view(nameAt, nameBytes, kMaxEntryNameBytes));
    record->startOffset = pos + imageStartInEntry(layout, e);
    record->dataSize = listedImageLength(layout, e);
    record->damaged = dataSizePastEntry(layout, e);
    record->endOffset = record->startOffset + record->dataSize;
    record->headerOffset = pos;
    record->entryHash = e.hash;
    record->typeTag = SniffImageType(reader.view(record->startOffset, kSniffBytes, kSniffBytes));
    record->kind = layout.kind;
    record->numberText = CompactText::number(state.list.rowCount() + 1);
    // Caption, name and start as the list shows them; the name's characters are shared with
    // the record's.
    ThumbnailRow row;
    row.caption = record->numberText;
    row.subItems = RowTexts(3);
    row.subItems.set(0, record->entryName);
    row.subItems.set(2, CompactText::number(record->startOffset));
    row.record = std::move(record);
    state.currentItem = state.list.appendRow(std::move(row));
}

qint64 firstEntry(const CacheLayout &layout, Bytes header, quint32 version16)
{
    switch (layout.firstEntry) {
    case FirstEntryRule::AfterVersionField: return 4 + qint64(version16);
    case FirstEntryRule::AtHeaderOffset12: return decodeLE(header.subspan(12), 4);
    case FirstEntryRule::AtHeaderOffset16: return decodeLE(header.subspan(16), 4);
    }
    return 0;
}

// The generations that find their first entry at 16 moved every field after 8 on by one.
FileHeaderNames cacheFileHeaderNames(const CacheLayout &layout)
{
    if (layout.firstEntry == FirstEntryRule::AtHeaderOffset16)
        return {"signature", "version", "cache type", "unknown", "first entry offset", "first free entry offset"};
    return {"signature", "version", "cache type", "first entry offset", "first free entry offset", "entry count"};
}

} // namespace

void ShowCacheFileHeader(DetailsTree &tree, const UiTexts &texts, Bytes header24, qint64 at, const FileHeaderNames &names)
{
    DetailsNode &root = tree.addRoot(texts.text(TxtFileHeader), fieldAt(QStringLiteral("file header"), at, 24));
    const QByteArray tag(reinterpret_cast<const char *>(header24.data()), 4);
    root.addChild(QString::fromLatin1(tag) + QStringLiteral(" (") + hexBytesText(header24.first(4)) + QLatin1Char(')'),
                  fieldAt(QLatin1String(names[0]), at, 4));
    for (size_t off = 4; off < 24; off += 4)
        root.addChild(valueText32(decodeLE(header24.subspan(off), 4)), fieldAt(QLatin1String(names[off / 4]), at + qint64(off), 4));
    tree.changed();
}

std::optional<int> readCacheDatabase(ViewerState &state, const ByteSource &file, const CacheLayout &layout, CacheWalk *walk)
{
    CacheWalk unused;
    CacheWalk &w = walk ? *walk : unused;
    w = CacheWalk{};
    // The version check comes first: a file too short for the version it states lists nothing.
    const quint32 version16 = decodeLE(file.view(kCacheVersionAt, 2), 2);
    if (layout.requiresVersionFits && 6 + qint64(version16) > file.size())
        return 0;
    const QByteArray headerBytes = file.readAt(0, kCacheFileHeaderLength);
    if (headerBytes.size() < kCacheFileHeaderLength)
        return std::nullopt;
    const Bytes header = asBytes(headerBytes);
    ShowCacheFileHeader(state.fileDetails, state.texts, header, 0, cacheFileHeaderNames(layout));
    const quint32 at20 = decodeLE(header.subspan(20), 4);
    Progress &progress = *state.progress;
    progress.begin(0, 100);
    ProgressStride stride(progress, at20);
    int listedCount = 0;
    qint64 pos = firstEntry(layout, header, version16);
    const qint64 firstAt = pos;
    constexpr qint64 kEntriesForEstimate = 64, kMaxReservedRows = 1 << 24;
    quint32 previousSize = 0;
    // Read through a buffer of its own: a cache of gigabytes is listed in the memory of its rows.
    BlockReader reader(file);
    // Every pass moves forward by an entry of at least a header's length, so the walk ends.
    for (;;) {
        pos += previousSize;
        w.position = pos;
        const bool pastBound = layout.endBoundAt20 && pos >= qint64(at20);
        w.end = CacheWalk::End::EndOfEntries;
        if ((layout.endBoundAt20 && pos > qint64(at20)) || pos > file.size())
            break;
        const auto entry = entryAt(reader, layout, pos, previousSize);
        if (!entry) {
            if (pos < file.size() && !pastBound)
                w.end = CacheWalk::End::NoEntryAt;
            break;
        }
        ++w.walked;
        previousSize = entry->size;
        // After a few entries their mean size tells how many more the file can hold: room for
        // them spares the list its growth by copies (no cap is needed beyond the file's own
        // bound, as every entry takes at least a header).
        if (w.walked == kEntriesForEstimate) {
            const qint64 end = std::min<qint64>(file.size(), layout.endBoundAt20 ? qint64(at20) : file.size());
            const qint64 mean = std::max<qint64>(layout.headerLength, (pos - firstAt) / (kEntriesForEstimate - 1));
            const qint64 more = std::max<qint64>(0, end - pos) / mean;
            state.list.reserve(int(std::min<qint64>(state.list.rowCount() + more + more / 8 + 1, kMaxReservedRows)));
        }
        if (!isListedEntry(layout, *entry))
            continue;
        addRow(state, reader, layout, pos, *entry);
        if (state.onListedCacheEntry) {
            // Bounded, so a hostile size never sets the buffer's size; larger entries are left
            // to a read of their own.
            constexpr quint32 kHeldEntry = 1 << 20;
            const Bytes whole = entry->size <= kHeldEntry ? reader.view(pos, entry->size, BlockReader::kBlock) : Bytes{};
            state.onListedCacheEntry(state.list.rowCount() - 1, whole, layout);
        }
        ++listedCount;
        // Some generations pace by how far the walk is towards its end bound, the others by entries.
        if (layout.endBoundAt20 && at20 > 0) {
            const int percent = int(std::min<qint64>(100, pos * 100 / at20));
            if (percent > progress.position())
                progress.set(percent);
        } else {
            stride.step();
        }
        progress.pump();
    }
    progress.end();
    return listedCount;
}

} // namespace glintra
