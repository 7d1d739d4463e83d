#pragma once
// One way to reach a file's bytes for every reader: the whole file mapped read-only where it
// can be (a walk then costs no system call per entry), plain reads otherwise. Every range is
// clamped to the file, so a length field read from the file can never reach past its end.

#include "core/le_fields.h"

#include <QByteArray>
#include <QString>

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
    // of view() otherwise.
    Bytes view(qint64 offset, qint64 length) const;
    // The same bytes as an owned copy.
    QByteArray readAt(qint64 offset, qint64 length) const;
    // Gives back the memory of the mapped pages that hold [offset, offset + length), which a walk
    // is done with (and those about them, up to 2 MiB), so that a long walk does not hold the
    // whole file in memory: views of them stay valid and read the file again when used. A hint;
    // nothing happens for plain reads.
    void release(qint64 offset, qint64 length) const;

private:
    qint64 clampedLength(qint64 offset, qint64 length) const;
    qint64 pread(char *into, qint64 offset, qint64 length) const;

    int fd_ = -1;
    qint64 size_ = 0;
    const std::byte *map_ = nullptr;
    mutable QByteArray buffer_; // the last view of an unmapped file
    mutable int error_ = 0;
    Identity identity_;
};

} // namespace glintra
