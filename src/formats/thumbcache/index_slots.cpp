#include "formats/thumbcache/index_slots.h"

#include <algorithm>
#include <cstring>

namespace glintra {

namespace {

// Slots per block: whole slots only, about 1 MiB.
constexpr qint64 kBlockBytes = 1 << 20;

bool allZero(const char *bytes, qint64 n)
{
    // Words first: a zero run of gigabytes is scanned at the speed of memory.
    qint64 i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        if (word != 0)
            return false;
    }
    for (; i < n; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

} // namespace

IndexSlotWalk::IndexSlotWalk(const ByteSource &file, const IndexLayout &layout)
    : file_(file), entryLength_(layout.entryLength), first_(layout.headerLength)
{
    const qint64 wholeSlots = std::max<qint64>(0, file.size() - first_) / entryLength_;
    end_ = first_ + wholeSlots * entryLength_;
    at_ = first_;
    blockAt_ = first_;
}

// Reads the block of slots from at_, after passing the slots that lie wholly in a hole; false
// at the end or on a failed read.
bool IndexSlotWalk::fill()
{
    while (at_ < end_) {
        if (at_ >= stored_.end) {
            stored_ = file_.nextStoredRange(at_);
            if (stored_.end <= at_)
                stored_.end = end_; // the system cannot tell: read on
        }
        // The first slot that holds a stored byte: every slot before it reads as zeros.
        const qint64 storedSlot = first_ + std::max<qint64>(0, stored_.start - first_) / entryLength_ * entryLength_;
        if (storedSlot > at_) {
            at_ = std::min(storedSlot, end_);
            continue;
        }
        const qint64 slotsInBlock = std::max<qint64>(1, kBlockBytes / entryLength_);
        // Up to the end of the stored run, rounded up to a whole slot.
        const qint64 runEnd = first_ + (std::min(stored_.end, end_) - first_ + entryLength_ - 1) / entryLength_ * entryLength_;
        const qint64 want = std::min({slotsInBlock * entryLength_, end_ - at_, std::max(runEnd - at_, entryLength_)});
        if (qint64(block_.size()) < want)
            block_.resize(size_t(want));
        const qint64 got = file_.copyAt(at_, want, block_.data());
        blockAt_ = at_;
        held_ = got / entryLength_ * entryLength_;
        if (got < want && file_.errorNumber() != 0) {
            error_ = file_.errorNumber();
            failedAt_ = at_ + held_;
            end_ = at_ + held_;
        }
        if (held_ == 0) {
            end_ = at_;
            return false;
        }
        return true;
    }
    return false;
}

bool IndexSlotWalk::next(qint64 &offset, Bytes &slot)
{
    for (;;) {
        if (at_ >= blockAt_ + held_) {
            if (held_ > 0 && onBlock)
                onBlock(at_);
            held_ = 0;
            if (!fill())
                return false;
        }
        const char *bytes = block_.data() + (at_ - blockAt_);
        const qint64 blockEnd = blockAt_ + held_;
        // A block of zeros is passed whole; else slot by slot.
        if (at_ == blockAt_ && allZero(bytes, held_)) {
            at_ = blockEnd;
            continue;
        }
        offset = at_;
        at_ += entryLength_;
        if (!allZero(bytes, entryLength_)) {
            slot = Bytes(reinterpret_cast<const std::byte *>(bytes), size_t(entryLength_));
            return true;
        }
    }
}

} // namespace glintra
