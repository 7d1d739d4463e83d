#include "viewer/cache_reader.h"

#include "core/byte_source.h"
#include "core/hand_over_queue.h"
#include "formats/image/sniff.h"
#include "formats/thumbcache/cache_entry.h"
#include "model/viewer_state.h"

#include <QScopeGuard>

#include <exception>
#include <functional>
#include <limits>
#include <thread>

namespace glintra {

namespace {

qint64 firstEntry(const CacheLayout &layout, Bytes header, quint32 version16)
{
    switch (layout.firstEntry) {
    case FirstEntryRule::AfterVersionField: return 4 + qint64(version16);
    case FirstEntryRule::AtHeaderOffset12: return decodeLE(header.subspan(12), 4);
    case FirstEntryRule::AtHeaderOffset16: return decodeLE(header.subspan(16), 4);
    }
    return 0;
}

// The entry at pos, read into entry, or false where the walk ends: no signature, or an entry
// that reaches past the end of the file. One that ends exactly at the end (a cache copied or
// cut out whole) is read. Header, name and sniff bytes come in one read: where entries are
// small the reader's block (block bytes) holds the next ones as well, where they are large it
// reads little past the header, so a walk never reads the images.
bool entryAt(BlockReader &reader, const CacheLayout &layout, qint64 pos, quint32 previousSize, qint64 block, CacheEntryHead &entry)
{
    constexpr quint32 kSmallEntry = 16 << 10;
    constexpr qint64 kHeadRoom = 4 << 10;
    const qint64 ahead = previousSize <= kSmallEntry ? block : kHeadRoom;
    return readCacheEntryHead(reader.view(pos, layout.headerLength, ahead), layout, entry)
        && pos + qint64(entry.size) <= reader.file().size() && qint64(entry.size) >= layout.headerLength;
}

// The bytes the type of an image is told by.
constexpr qint64 kSniffBytes = 12;

// What the walk hands the list of one listed entry: the rows are made from these, away from
// the reading, so the two can run side by side.
struct FoundEntry {
    qint64 pos = 0;
    CacheEntryHead head;
    quint32 nameAt = 0; // in the batch's names
    quint32 nameBytes = 0;
    std::array<std::byte, kSniffBytes> sniff{};
    quint8 sniffBytes = 0;
    bool noImage = false; // passed over by the listing rules for want of an image, listed only on request
};

struct FoundBatch {
    std::vector<FoundEntry> entries;
    std::vector<std::byte> names;
    // Room the list should make, when the walk has estimated it in this batch.
    int reserveRows = -1;
    void clear()
    {
        entries.clear();
        names.clear();
        reserveRows = -1;
    }
};

// The walk itself: reads the entries, decides where it ends, and gives whoever verifies the
// bytes of each listed entry. It touches nothing of the state but what it was given, so it may
// run on a thread of its own.
class EntryWalk {
public:
    EntryWalk(const ByteSource &file, const CacheLayout &layout, Bytes header, quint32 version16, int rowsBefore,
              const std::function<void(int, Bytes, const CacheLayout &)> &onListed, bool listAll, CacheWalk &w)
        : reader_(file), layout_(layout), at20_(decodeLE(header.subspan(20), 4)), rowsBefore_(rowsBefore), onListed_(onListed),
          listAll_(listAll), w_(w)
    {
        pos_ = firstEntry(layout, header, version16);
        firstAt_ = pos_;
    }

    // Adds entries to batch until it holds kBatchEntries or the walk ends; false once it has ended.
    bool fill(FoundBatch &batch)
    {
        constexpr qint64 kEntriesForEstimate = 64, kMaxReservedRows = 1 << 24;
        const ByteSource &file = reader_.file();
        // A walk that reads only headers, names and a few image bytes touches a line or two of
        // each entry: where mapped pages are cheap to touch, that costs far less than copying
        // every byte of the file through the buffer. Entries that are verified are read whole,
        // and their checksums want them in the processor's cache, as a copy leaves them.
        if (!chosen_) {
            chosen_ = true;
            if (!onListed_ && reader_.mappingIsCheaper(pos_))
                w_.mapped = reader_.useMapping();
        }
        // Every pass moves forward by an entry of at least a header's length, so the walk ends.
        while (batch.entries.size() < kBatchEntries) {
            pos_ += previousSize_;
            w_.position = pos_;
            const bool pastBound = layout_.endBoundAt20 && pos_ >= qint64(at20_);
            w_.end = CacheWalk::End::EndOfEntries;
            if ((layout_.endBoundAt20 && pos_ > qint64(at20_)) || pos_ > file.size())
                return false;
            // Read straight into the batch (and taken back when not listed): a header read
            // apart and copied in was read back before it had reached memory.
            FoundEntry &found = batch.entries.emplace_back();
            const CacheEntryHead &entry = found.head;
            if (!entryAt(reader_, layout_, pos_, previousSize_, block_, found.head)) {
                batch.entries.pop_back();
                if (pos_ < file.size() && !pastBound)
                    w_.end = CacheWalk::End::NoEntryAt;
                return false;
            }
            ++w_.walked;
            previousSize_ = entry.size;
            // The mapped pages behind the walk are given back as it goes, so that a cache of
            // gigabytes is not held in memory (a page the walk may still view is read again).
            if (w_.mapped && pos_ - releasedTo_ >= kReleaseEvery + kKeepMapped) {
                file.release(releasedTo_, pos_ - kKeepMapped - releasedTo_);
                releasedTo_ = pos_ - kKeepMapped;
            }
            // The next header is fetched while this entry is worked on.
            reader_.prefetch(pos_ + entry.size);
            // After a few entries their mean size tells how many more the file can hold: room
            // for them spares the list its growth by copies (no cap is needed beyond the file's
            // own bound, as every entry takes at least a header).
            if (w_.walked == kEntriesForEstimate) {
                const qint64 end = std::min<qint64>(file.size(), layout_.endBoundAt20 ? qint64(at20_) : file.size());
                const qint64 mean = std::max<qint64>(layout_.headerLength, (pos_ - firstAt_) / (kEntriesForEstimate - 1));
                const qint64 more = std::max<qint64>(0, end - pos_) / mean;
                batch.reserveRows = int(std::min<qint64>(rowsBefore_ + listed_ + more + more / 8 + 1, kMaxReservedRows));
            }
            if (!isListedEntry(layout_, entry)) {
                ++w_.withoutImage;
                if (!listAll_) {
                    batch.entries.pop_back();
                    continue;
                }
                found.noImage = !passedOverWithImage(layout_, entry);
            }
            add(batch, found);
            if (onListed_) {
                // Bounded, so a hostile size never sets the buffer's size; larger entries are
                // left to a read of their own.
                constexpr quint32 kHeldEntry = 1 << 20;
                const Bytes whole = entry.size <= kHeldEntry ? reader_.view(pos_, entry.size, BlockReader::kBlock) : Bytes{};
                onListed_(rowsBefore_ + listed_, whole, layout_);
            }
            ++listed_;
        }
        return true;
    }

    // Large batches: each hand-over costs a wait on one side or the other, and the side that
    // waits slows the other while it waits awake. The window's events are let through while
    // the list waits for one (see HandOverQueue::takeFull).
    static constexpr size_t kBatchEntries = 8192;

private:
    void add(FoundBatch &batch, FoundEntry &found)
    {
        const CacheEntryHead &e = found.head;
        found.pos = pos_;
        const qint64 nameBytes = std::min<qint64>(e.nameLength, kMaxEntryNameBytes);
        const Bytes name = reader_.view(pos_ + layout_.headerLength, nameBytes, kMaxEntryNameBytes);
        found.nameAt = quint32(batch.names.size());
        found.nameBytes = quint32(name.size());
        batch.names.insert(batch.names.end(), name.begin(), name.end());
        if (found.noImage)
            return;
        const Bytes sniff = reader_.view(pos_ + imageStartInEntry(layout_, e), kSniffBytes, kSniffBytes);
        std::copy(sniff.begin(), sniff.end(), found.sniff.begin());
        found.sniffBytes = quint8(sniff.size());
    }

    BlockReader reader_;
    const CacheLayout &layout_;
    const quint32 at20_;
    const int rowsBefore_;
    const std::function<void(int, Bytes, const CacheLayout &)> &onListed_;
    const bool listAll_; // the entries the rules pass over are listed too
    // Where only headers are read, large blocks spare system calls (several microseconds each
    // on a virtual machine); where every entry is verified, its bytes must still be in the
    // processor's cache when their checksums are taken, so the block stays small.
    const qint64 block_ = onListed_ ? BlockReader::kBlock : BlockReader::kLargeBlock;
    CacheWalk &w_;
    qint64 pos_ = 0;
    qint64 firstAt_ = 0;
    bool chosen_ = false; // whether the walk reads from the mapping has been settled
    // ByteSource::release gives back whole 2 MiB folios about the range: what it gives back
    // stays this far behind the walk.
    static constexpr qint64 kReleaseEvery = 8 << 20, kKeepMapped = 4 << 20;
    qint64 releasedTo_ = 0;
    quint32 previousSize_ = 0;
    int listed_ = 0;
};

// The few type texts a listing meets, each made once: most rows repeat the one before.
class TypeTags {
public:
    const CompactText &of(const QString &type)
    {
        if (type != last_) {
            last_ = type;
            tag_ = CompactText(type);
        }
        return tag_;
    }

private:
    QString last_;
    CompactText tag_;
};

// A row the listing rules pass over has no bytes: it starts where its image would (within its
// entry) and is 0 bytes long, with no type.
void markWithoutImage(TAList &record, const CacheEntryHead &e)
{
    record.startOffset = std::min(record.startOffset, record.headerOffset + qint64(e.size));
    record.dataSize = 0;
    record.endOffset = record.startOffset;
    record.typeTag = CompactText();
    record.noImageData = true;
}

void addRow(ViewerState &state, const CacheLayout &layout, const FoundEntry &found, const FoundBatch &batch, TypeTags &types)
{
    const CacheEntryHead &e = found.head;
    // Every field has its initial value: the record need not be zeroed first as make_unique
    // would.
    std::unique_ptr<TAList> record(new TAList);
    record->entryName = CompactText::fromUtf16Le(Bytes(batch.names).subspan(found.nameAt, found.nameBytes));
    record->startOffset = found.pos + imageStartInEntry(layout, e);
    record->dataSize = listedImageLength(layout, e);
    record->damaged = dataSizePastEntry(layout, e);
    record->endOffset = record->startOffset + record->dataSize;
    record->headerOffset = found.pos;
    record->entryHash = e.hash;
    record->typeTag = types.of(SniffImageType(Bytes(found.sniff).first(found.sniffBytes)));
    record->kind = layout.kind;
    record->numberText = CompactText::number(state.list.rowCount() + 1);
    if (found.noImage)
        markWithoutImage(*record, e);
    // Caption, name and start as the list shows them; the name's characters are shared with
    // the record's.
    ThumbnailRow row;
    row.caption = record->numberText;
    row.subItems = RowTexts(3);
    row.subItems.set(0, record->entryName);
    if (found.noImage)
        row.subItems.set(1, CompactText(state.ui(TxtImageDataAbsent)));
    row.subItems.set(2, CompactText::number(record->startOffset));
    row.record = std::move(record);
    state.currentItem = state.list.appendRow(std::move(row));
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
    // A large cache is read and walked on a thread of its own (with whatever checksums the
    // caller takes) while this one makes the rows and lets the window's events through. A
    // small one is not worth a thread.
    constexpr qint64 kWalkOnItsOwnThread = 4 << 20;
    const bool large = file.size() >= kWalkOnItsOwnThread;
    EntryWalk walker(file, layout, header, version16, state.list.rowCount(), state.onListedCacheEntry,
                     state.listEntriesWithoutImage, w);
    TypeTags types;
    qint64 nextPercentAt = 0;
    const auto list = [&](const FoundBatch &batch) {
        if (batch.reserveRows >= 0)
            state.list.reserve(batch.reserveRows);
        const size_t count = batch.entries.size();
        for (size_t i = 0; i < count; ++i) {
            const FoundEntry &found = batch.entries[i];
            // The walk wrote the batch on the other processor: what rows a few on need is
            // asked for now, so it is here by then.
            constexpr size_t kAhead = 8;
            if (i + kAhead < count) {
                const FoundEntry &later = batch.entries[i + kAhead];
                __builtin_prefetch(&later);
                __builtin_prefetch(batch.names.data() + later.nameAt);
            }
            addRow(state, layout, found, batch, types);
            ++listedCount;
            // Some generations pace by how far the walk is towards its end bound, the others by
            // entries.
            if (layout.endBoundAt20 && at20 > 0) {
                // Worked out only where the next percent starts: positions only grow.
                if (found.pos >= nextPercentAt) {
                    const int percent = int(std::min<qint64>(100, found.pos * 100 / at20));
                    if (percent > progress.position())
                        progress.set(percent);
                    nextPercentAt = percent >= 100 ? std::numeric_limits<qint64>::max() : ((percent + 1) * qint64(at20) + 99) / 100;
                }
            } else {
                stride.step();
            }
            progress.pump();
        }
    };
    // Batches handed from the walk's thread to the list's.
    std::optional<HandOverQueue<FoundBatch>> queue;
    std::thread walking;
    std::exception_ptr failure;
    if (large) {
        queue.emplace(4);
        try {
            walking = std::thread([&] {
                try {
                    for (bool more = true; more;) {
                        auto batch = queue->takeFree();
                        if (!batch)
                            break;
                        batch->clear();
                        more = walker.fill(*batch);
                        queue->giveFull(std::move(batch));
                    }
                } catch (...) {
                    failure = std::current_exception();
                }
                queue->close();
            });
        } catch (const std::system_error &) {
            queue.reset(); // no thread to be had: the walk runs here
        }
    }
    if (walking.joinable()) {
        // Whatever leaves this scope (an exception from a row or a pump among them) stops the
        // walk and waits for it: it reads the file and calls back into the caller's state.
        const auto stopWalk = qScopeGuard([&] {
            queue->close();
            walking.join();
        });
        while (auto batch = queue->takeFull([&progress] { progress.pump(); })) {
            list(*batch);
            queue->giveFree(std::move(batch));
        }
    } else {
        FoundBatch batch;
        for (bool more = true; more;) {
            batch.clear();
            more = walker.fill(batch);
            list(batch);
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    state.entriesWithoutImage = w.withoutImage;
    progress.end();
    return listedCount;
}

} // namespace glintra
