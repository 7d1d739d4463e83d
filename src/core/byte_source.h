#pragma once
// One way to reach a file's bytes for every reader: the whole file mapped read-only where it
// can be (a walk then costs no system call per entry), plain reads otherwise. Every range is
// clamped to the file, so a length field read from the file can never reach past its end.

#include "core/le_fields.h"
#include "core/pooled_memory.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace glintra {

class ByteSource {
public:
    // Mapped where the file can be mapped; PlainReads forces system reads (and is what a file
    // that cannot be mapped gets anyway).
    enum class Access { Mapped, PlainReads };

    ByteSource() = default;
    explicit ByteSource(const QString &path, Access access = Access::Mapped) { open(path, access); }
    ~ByteSource();
    ByteSource(const ByteSource &) = delete;
    ByteSource &operator=(const ByteSource &) = delete;

    // Opens a regular file or a disk (block device) for reading; false with errorNumber() set
    // on failure. A FIFO, socket or character device is refused at once, without waiting for
    // a writer (errorNumber() is then kNotAFile).
    bool open(const QString &path, Access access = Access::Mapped);
    static constexpr int kNotAFile = -1;
    // What went wrong, on one line; empty after success.
    QString errorText() const;
    void close();
    bool isOpen() const { return fd_ >= 0; }
    bool isMapped() const { return map_ != nullptr; }
    int errorNumber() const { return error_; }
    qint64 size() const { return size_; }

    // The file as it was opened: device and inode, size, and the times (ns since the epoch) of
    // its last change of contents and of status. Equal identities of a regular file name the
    // same file, unchanged, unless it was written again within the clock's granularity of the
    // time it shows.
    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modified = 0;
        qint64 changed = 0;
        bool regular = false;
        bool operator==(const Identity &) const = default;
    };
    const Identity &identity() const { return identity_; }

    // Up to length bytes from offset, as a view; fewer at the end of the file, none past it.
    // The view lives as long as the source when the file is mapped, and until the next call
    // of view() otherwise. Unmapped, a view within the last read is served from it, and views
    // that follow each other closely read ahead.
    Bytes view(qint64 offset, qint64 length) const;
    // The same bytes as an owned copy.
    QByteArray readAt(qint64 offset, qint64 length) const;
    // Gives back the memory of the mapped pages that hold [offset, offset + length), which a walk
    // is done with (and those about them, up to 2 MiB), so that a long walk does not hold the
    // whole file in memory: views of them stay valid and read the file again when used. A hint;
    // nothing happens for plain reads.
    void release(qint64 offset, qint64 length) const;

    // Copies up to length bytes from offset into into with system reads, mapped or not; the
    // count copied (fewer at the end of the file).
    qint64 copyAt(qint64 offset, qint64 length, char *into) const;

    // The next run of bytes the file stores, at or after offset: a sparse file's holes read as
    // zeros without being stored, and a walk that only looks for non-zero bytes may jump them.
    // Where the system cannot tell (a disk, a file system without holes) the rest of the file
    // from offset; {size(), size()} when only a hole follows.
    struct StoredRange {
        qint64 start;
        qint64 end;
    };
    StoredRange nextStoredRange(qint64 offset) const;

private:
    qint64 clampedLength(qint64 offset, qint64 length) const;
    qint64 pread(char *into, qint64 offset, qint64 length) const;

    int fd_ = -1;
    qint64 size_ = 0;
    const std::byte *map_ = nullptr;
    mutable QByteArray buffer_; // the last read of an unmapped file, from bufferAt_
    mutable qint64 bufferAt_ = 0;
    mutable qint64 lastStart_ = 0; // where the last view that was read began, and ended
    mutable qint64 lastEnd_ = 0;
    mutable qint64 ahead_ = 0;   // how far the last read read past the view it served
    mutable int error_ = 0;
    Identity identity_;
};

// How BlockReader::mappingIsCheaper answers, for the whole process: by measuring, or always
// the one way (so that tests and benchmarks can hold both ways of reading to the same results).
enum class MappingChoice { Measure, Never, Always };
void setMappingChoice(MappingChoice choice);

// A forward walk's reading through a buffer of its own, filled by system reads of a block at a
// time: on a shared virtual machine, first touches of mapped pages cost more than copying the
// same bytes with read(2), and a walk of small entries then reads the file at the speed of a
// plain read while holding none of it in memory. Where touching mapped pages is cheap, a walk
// that reads little of each entry may take its views from the mapping instead (useMapping).
class BlockReader {
public:
    explicit BlockReader(const ByteSource &file) : file_(file) {}

    // Up to length bytes from offset, clamped to the file like ByteSource::view. The view lasts
    // until the next call (as long as the file, from the mapping). A range the buffer does not
    // hold is read afresh from offset, with ahead bytes more (when the file has them) for the
    // views that follow.
    Bytes view(qint64 offset, qint64 length, qint64 ahead = kBlock)
    {
        // What the buffer holds is given at once (inline: a walk asks several views of every
        // entry); the rest, and the clamping to the file, are readAhead's.
        if (offset >= at_ && length > 0 && offset + length <= at_ + held_)
            return Bytes(reinterpret_cast<const std::byte *>(buffer_.data()) + (offset - at_), size_t(length));
        if (!mapped_.empty())
            return mappedView(offset, length);
        return readAhead(offset, length, ahead);
    }
    const ByteSource &file() const { return file_; }
    // Asks the processor to fetch the held byte at offset (nothing when it is not held): a walk
    // that knows where its next entry starts gets it on the way while it works on this one.
    void prefetch(qint64 offset) const
    {
        if (offset >= at_ && offset < at_ + held_)
            __builtin_prefetch(buffer_.data() + (offset - at_));
        else if (offset >= 0 && offset < qint64(mapped_.size()))
            __builtin_prefetch(mapped_.data() + offset);
    }

    // Whether views from the mapping would cost well under reading blocks, for a walk from
    // offset that reads only a little of each entry: first touches of mapped pages cost a
    // fraction of a microsecond on some systems and tens on others. Measured once, on a file of
    // some size: the first block from offset is read (the walk needs it either way) and the
    // pages of the span after it are touched, a touch per 64 KiB. False where the file is not
    // mapped.
    bool mappingIsCheaper(qint64 offset);
    // Views of ranges the buffer does not hold come from the file's mapping from now on. False
    // (nothing changes) where the file is not mapped.
    bool useMapping();

    static constexpr qint64 kBlock = 256 << 10;
    static constexpr qint64 kLargeBlock = 2 << 20;

private:
    Bytes readAhead(qint64 offset, qint64 length, qint64 ahead);
    Bytes mappedView(qint64 offset, qint64 length) const
    {
        if (offset < 0 || length <= 0 || offset >= qint64(mapped_.size()))
            return {};
        return mapped_.subspan(size_t(offset), size_t(std::min(length, qint64(mapped_.size()) - offset)));
    }

    const ByteSource &file_;
    // A large buffer in pages of its own, which the kernel may make one huge page: fresh small
    // pages cost more to touch than the reads they save.
    std::vector<char, pooled::ArrayAllocator<char>> buffer_;
    qint64 at_ = 0;   // file offset of buffer_[0]
    qint64 held_ = 0; // bytes of the buffer read from the file
    Bytes mapped_;    // the whole file, once useMapping has been called
};

} // namespace glintra
