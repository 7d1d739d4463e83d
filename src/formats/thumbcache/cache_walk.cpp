#include "formats/thumbcache/cache_walk.h"

#include "core/byte_source.h"
#include "core/hand_over_queue.h"

#include <QScopeGuard>

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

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

// The 16-bit value at 4; the bytes a short file lacks read as zeros, as its mapping shows them.
quint32 version16Of(const ByteSource &file)
{
    const Bytes bytes = file.view(kCacheVersionAt, 2);
    return decodeLE(bytes, bytes.size());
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

// What the walk hands on of one listed entry: the caller works on these away from the
// reading, so the two can run side by side.
struct FoundEntry {
    qint64 pos = 0;
    CacheEntryHead head;
    quint32 nameAt = 0; // in the batch's names
    quint32 nameBytes = 0;
    std::array<std::byte, kSniffBytes> sniff{};
    quint8 sniffBytes = 0;
    bool noImage = false;
};

struct FoundBatch {
    std::vector<FoundEntry> entries;
    std::vector<std::byte> names;
    // The entries the walk expects to list in all, when it has estimated it in this batch.
    int expected = -1;
    void clear()
    {
        entries.clear();
        names.clear();
        expected = -1;
    }
};

// The walk itself: reads the entries, decides where it ends, and gives whoever verifies the
// bytes of each listed entry. It touches nothing but what it was given, so it may run on a
// thread of its own.
class EntryWalk {
public:
    EntryWalk(const ByteSource &file, const CacheLayout &layout, Bytes header, quint32 version16, const ListedEntryBytes &onListed,
              bool listAll, CacheWalkResult &w)
        : reader_(file), layout_(layout), at20_(decodeLE(header.subspan(20), 4)), onListed_(onListed), listAll_(listAll), w_(w)
    {
        pos_ = firstEntry(layout, header, version16);
        firstAt_ = pos_;
    }

    // Adds entries to batch until it holds kBatchEntries or the walk ends; false once it has ended.
    bool fill(FoundBatch &batch)
    {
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
            w_.end = CacheWalkEnd::EndOfEntries;
            if ((layout_.endBoundAt20 && pos_ > qint64(at20_)) || pos_ > file.size())
                return false;
            // Read straight into the batch (and taken back when not listed): a header read
            // apart and copied in was read back before it had reached memory.
            FoundEntry &found = batch.entries.emplace_back();
            const CacheEntryHead &entry = found.head;
            if (!entryAt(reader_, layout_, pos_, previousSize_, block_, found.head)) {
                batch.entries.pop_back();
                if (pos_ < file.size() && !pastBound)
                    w_.end = CacheWalkEnd::NoEntryAt;
                return false;
            }
            ++w_.walked;
            previousSize_ = entry.size;
            releaseBehind();
            // The next header is fetched while this entry is worked on.
            reader_.prefetch(pos_ + entry.size);
            if (w_.walked == kEntriesForEstimate)
                batch.expected = estimate();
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
                onListed_(w_.listed, whole, layout_);
            }
            ++w_.listed;
        }
        return true;
    }

    // Large batches: each hand-over costs a wait on one side or the other, and the side that
    // waits slows the other while it waits awake.
    static constexpr size_t kBatchEntries = 8192;

private:
    static constexpr qint64 kEntriesForEstimate = 64;

    // The mapped pages behind the walk are given back as it goes, so that a cache of
    // gigabytes is not held in memory (a page the walk may still view is read again).
    void releaseBehind()
    {
        if (w_.mapped && pos_ - releasedTo_ >= kReleaseEvery + kKeepMapped) {
            reader_.file().release(releasedTo_, pos_ - kKeepMapped - releasedTo_);
            releasedTo_ = pos_ - kKeepMapped;
        }
    }

    // After a few entries their mean size tells how many more the file can hold: room for
    // them spares a list its growth by copies (no cap is needed beyond the file's own bound,
    // as every entry takes at least a header).
    int estimate() const
    {
        constexpr qint64 kMaxExpected = 1 << 24;
        const qint64 size = reader_.file().size();
        const qint64 end = std::min<qint64>(size, layout_.endBoundAt20 ? qint64(at20_) : size);
        const qint64 mean = std::max<qint64>(layout_.headerLength, (pos_ - firstAt_) / (kEntriesForEstimate - 1));
        const qint64 more = std::max<qint64>(0, end - pos_) / mean;
        return int(std::min<qint64>(w_.listed + more + more / 8 + 1, kMaxExpected));
    }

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
    const ListedEntryBytes &onListed_;
    const bool listAll_; // the entries the rules pass over are listed too
    // Where only headers are read, large blocks spare system calls (several microseconds each
    // on a virtual machine); where every entry is verified, its bytes must still be in the
    // processor's cache when their checksums are taken, so the block stays small.
    const qint64 block_ = onListed_ ? BlockReader::kBlock : BlockReader::kLargeBlock;
    CacheWalkResult &w_;
    qint64 pos_ = 0;
    qint64 firstAt_ = 0;
    bool chosen_ = false; // whether the walk reads from the mapping has been settled
    // ByteSource::release gives back whole 2 MiB folios about the range: what it gives back
    // stays this far behind the walk.
    static constexpr qint64 kReleaseEvery = 8 << 20, kKeepMapped = 4 << 20;
    qint64 releasedTo_ = 0;
    quint32 previousSize_ = 0;
};

// A batch's entries to the caller, in order.
void deliver(const FoundBatch &batch, const CacheWalkCallbacks &callbacks)
{
    if (batch.expected >= 0 && callbacks.onEstimate)
        callbacks.onEstimate(batch.expected);
    if (!callbacks.onEntry)
        return;
    const Bytes names(batch.names);
    const size_t count = batch.entries.size();
    for (size_t i = 0; i < count; ++i) {
        const FoundEntry &found = batch.entries[i];
        // The walk wrote the batch on the other processor: what the entries a few on need is
        // asked for now, so it is here by then.
        constexpr size_t kAhead = 8;
        if (i + kAhead < count) {
            const FoundEntry &later = batch.entries[i + kAhead];
            __builtin_prefetch(&later);
            __builtin_prefetch(batch.names.data() + later.nameAt);
        }
        const ListedCacheEntry entry{found.pos, found.head, names.subspan(found.nameAt, found.nameBytes),
                                     Bytes(found.sniff).first(found.sniffBytes), found.noImage};
        callbacks.onEntry(entry);
    }
}

// A large cache is read and walked on a thread of its own (with whatever checksums the
// caller takes) while the caller's thread takes the entries. False when no thread was to be
// had: the walk then runs on the caller's.
bool walkOnItsOwnThread(EntryWalk &walker, const CacheWalkCallbacks &callbacks)
{
    HandOverQueue<FoundBatch> queue(4);
    std::exception_ptr failure;
    std::thread walking;
    try {
        walking = std::thread([&] {
            try {
                for (bool more = true; more;) {
                    auto batch = queue.takeFree();
                    if (!batch)
                        break;
                    batch->clear();
                    more = walker.fill(*batch);
                    queue.giveFull(std::move(batch));
                }
            } catch (...) {
                failure = std::current_exception();
            }
            queue.close();
        });
    } catch (const std::system_error &) {
        return false;
    }
    {
        // Whatever leaves this scope (an exception from a callback among them) stops the walk
        // and waits for it: it reads the file and calls back into the caller's data.
        const auto stopWalk = qScopeGuard([&] {
            queue.close();
            walking.join();
        });
        const auto idle = [&callbacks] {
            if (callbacks.whileWaiting)
                callbacks.whileWaiting();
        };
        while (auto batch = queue.takeFull(idle)) {
            deliver(*batch, callbacks);
            queue.giveFree(std::move(batch));
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

} // namespace

CacheWalkResult walkCache(const ByteSource &file, const CacheLayout &layout, bool listAll, const CacheWalkCallbacks &callbacks)
{
    CacheWalkResult w;
    // The version check comes first: a file too short for the version it states lists nothing.
    const quint32 version16 = version16Of(file);
    if (layout.requiresVersionFits && 6 + qint64(version16) > file.size())
        return w;
    const QByteArray headerBytes = file.readAt(0, kCacheFileHeaderLength);
    if (headerBytes.size() < kCacheFileHeaderLength) {
        w.end = CacheWalkEnd::NoHeader;
        return w;
    }
    const Bytes header = asBytes(headerBytes);
    if (callbacks.onHeader)
        callbacks.onHeader(header);
    EntryWalk walker(file, layout, header, version16, callbacks.onListedBytes, listAll, w);
    // A small cache is not worth a thread.
    constexpr qint64 kWalkOnItsOwnThread = 4 << 20;
    if (file.size() >= kWalkOnItsOwnThread && walkOnItsOwnThread(walker, callbacks))
        return w;
    FoundBatch batch;
    for (bool more = true; more;) {
        batch.clear();
        more = walker.fill(batch);
        deliver(batch, callbacks);
    }
    return w;
}

} // namespace glintra
