#pragma once
// The used slots of an index, from the first entry to the end of the file: the slot count a
// header states is not trusted to bound them (a half-written or damaged header may state 0 with
// thousands of entries after it). Only the file's size bounds the walk; the holes of a sparse
// file are passed without reading them and runs of zero slots cost a scan of their bytes, so a
// file of gigabytes of zeros is walked in the time its stored bytes take.

#include "core/byte_source.h"
#include "formats/thumbcache/index_layout.h"

#include <functional>
#include <vector>

namespace glintra {

class IndexSlotWalk {
public:
    IndexSlotWalk(const ByteSource &file, const IndexLayout &layout);

    // The next slot holding a byte other than zero (a slot of zeros is never a used entry under
    // any listing rule), or false at the end of the slots the file holds whole. A trailing
    // fragment shorter than one entry is no slot.
    bool next(qint64 &offset, Bytes &slot);
    // Where the walk has read to; after the end, the end of the last whole slot.
    qint64 position() const { return at_; }
    qint64 end() const { return end_; }
    // A read the system failed, with errno, at failedAt(); the walk has then ended.
    int readError() const { return error_; }
    qint64 failedAt() const { return failedAt_; }
    // Called after each block of slots, with the position: a walk over gigabytes of zeros lets
    // the window's events through.
    std::function<void(qint64)> onBlock;

private:
    bool fill();

    const ByteSource &file_;
    const qint64 entryLength_;
    const qint64 first_;
    qint64 end_ = 0;     // the end of the last whole slot
    qint64 at_ = 0;      // the next slot
    std::vector<char> block_;
    qint64 blockAt_ = 0; // file offset of block_[0]
    qint64 held_ = 0;    // bytes of block_ read
    ByteSource::StoredRange stored_{0, 0};
    int error_ = 0;
    qint64 failedAt_ = -1;
};

} // namespace glintra
