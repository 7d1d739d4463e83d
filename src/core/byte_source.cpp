#include "core/byte_source.h"

#include "core/path_bytes.h"


#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glintra {

namespace {

// A disk's size: its file status says 0.
qint64 deviceSize(int fd)
{
    quint64 bytes = 0;
    return ::ioctl(fd, BLKGETSIZE64, &bytes) == 0 ? qint64(bytes) : 0;
}

} // namespace

ByteSource::~ByteSource()
{
    close();
}

bool ByteSource::open(const QString &path, Access access)
{
    close();
    error_ = 0;
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    fd_ = openPath(path, O_RDONLY | O_NONBLOCK);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    struct stat st {};
    const bool stated = ::fstat(fd_, &st) == 0;
    const bool readable = stated && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode));
    if (!readable) {
        const int why = !stated ? errno : S_ISDIR(st.st_mode) ? EISDIR : kNotAFile;
        close();
        error_ = why;
        return false;
    }
    size_ = S_ISREG(st.st_mode) ? qint64(st.st_size) : deviceSize(fd_);
    const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    identity_ = {quint64(st.st_dev), quint64(st.st_ino), size_, ns(st.st_mtim), ns(st.st_ctim), S_ISREG(st.st_mode)};
    if (size_ > 0 && access == Access::Mapped) {
        void *map = ::mmap(nullptr, size_t(size_), PROT_READ, MAP_PRIVATE, fd_, 0);
        if (map != MAP_FAILED)
            map_ = static_cast<const std::byte *>(map);
    }
    return true;
}

QString ByteSource::errorText() const
{
    if (error_ == kNotAFile)
        return QStringLiteral("not a regular file or a disk");
    return error_ == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error_));
}

void ByteSource::close()
{
    if (map_)
        ::munmap(const_cast<std::byte *>(map_), size_t(size_));
    map_ = nullptr;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
    identity_ = {};
    buffer_.clear();
    bufferAt_ = lastStart_ = lastEnd_ = ahead_ = 0;
}

qint64 ByteSource::clampedLength(qint64 offset, qint64 length) const
{
    if (fd_ < 0 || offset < 0 || length <= 0 || offset >= size_)
        return 0;
    return std::min(length, size_ - offset);
}

qint64 ByteSource::pread(char *into, qint64 offset, qint64 length) const
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd_, into + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : 0;
            break;
        }
        done += n;
    }
    return done;
}

Bytes ByteSource::view(qint64 offset, qint64 length) const
{
    const qint64 n = clampedLength(offset, length);
    if (n == 0)
        return {};
    if (map_)
        return Bytes(map_ + offset, size_t(n));
    // A range the last read holds is served from it. Views that follow each other closely (a
    // listing's lookups in file order) read ahead, more the longer the run; others read just
    // what they ask for.
    if (offset >= bufferAt_ && offset + n <= bufferAt_ + buffer_.size())
        return asBytes(buffer_).subspan(size_t(offset - bufferAt_), size_t(n));
    constexpr qint64 kFollowGap = 64 << 10, kFirstAhead = 4 << 10, kMaxAhead = 256 << 10;
    const bool follows = offset > lastStart_ && offset - lastEnd_ <= kFollowGap;
    ahead_ = follows ? std::min(kMaxAhead, std::max(kFirstAhead, ahead_ * 2)) : 0;
    lastStart_ = offset;
    lastEnd_ = offset + n;
    const qint64 want = n + std::min(ahead_, size_ - offset - n);
    buffer_.resize(qsizetype(want));
    buffer_.truncate(qsizetype(pread(buffer_.data(), offset, want)));
    bufferAt_ = offset;
    return asBytes(buffer_).first(std::min(size_t(n), size_t(buffer_.size())));
}

QByteArray ByteSource::readAt(qint64 offset, qint64 length) const
{
    const qint64 n = clampedLength(offset, length);
    if (n == 0)
        return {};
    if (map_)
        return QByteArray(reinterpret_cast<const char *>(map_ + offset), qsizetype(n));
    QByteArray out(qsizetype(n), Qt::Uninitialized);
    out.truncate(qsizetype(pread(out.data(), offset, n)));
    return out;
}

void ByteSource::release(qint64 offset, qint64 length) const
{
    const qint64 n = clampedLength(offset, length);
    if (!map_ || n == 0)
        return;
    // The mapping is private and never written: a page given back is read from the file again
    // when it is next touched, so the pages that hold any byte of the range can all go. The
    // page cache may map the file in large folios (2 MiB), which go back whole or not at all.
    constexpr qint64 kFolio = 2 << 20;
    const qint64 first = offset / kFolio * kFolio, end = std::min(size_, (offset + n + kFolio - 1) / kFolio * kFolio);
    ::madvise(const_cast<std::byte *>(map_ + first), size_t(end - first), MADV_DONTNEED);
}

qint64 ByteSource::copyAt(qint64 offset, qint64 length, char *into) const
{
    const qint64 n = clampedLength(offset, length);
    return n == 0 ? 0 : pread(into, offset, n);
}

ByteSource::StoredRange ByteSource::nextStoredRange(qint64 offset) const
{
    if (fd_ < 0 || !identity_.regular || offset < 0 || offset >= size_)
        return {offset, size_};
    const off_t data = ::lseek(fd_, off_t(offset), SEEK_DATA);
    if (data < 0)
        // ENXIO: nothing but a hole from offset on. Anything else: the system cannot tell.
        return errno == ENXIO ? StoredRange{size_, size_} : StoredRange{offset, size_};
    const qint64 start = std::min(qint64(data), size_);
    const off_t hole = ::lseek(fd_, off_t(start), SEEK_HOLE);
    return {start, hole < 0 ? size_ : std::clamp(qint64(hole), start, size_)};
}

Bytes BlockReader::readAhead(qint64 offset, qint64 length, qint64 ahead)
{
    if (offset < 0 || length <= 0 || offset >= file_.size())
        return {};
    length = std::min(length, file_.size() - offset);
    if (offset < at_ || offset + length > at_ + held_) {
        const qint64 want = std::min(file_.size() - offset, std::max(length, ahead));
        if (qint64(buffer_.size()) < want)
            buffer_.resize(size_t(want));
        at_ = offset;
        held_ = file_.copyAt(offset, want, buffer_.data());
    }
    const qint64 from = offset - at_;
    return Bytes(reinterpret_cast<const std::byte *>(buffer_.data()) + from, size_t(std::max<qint64>(0, std::min(length, held_ - from))));
}

namespace {

std::atomic<MappingChoice> g_mappingChoice{MappingChoice::Measure};

} // namespace

void setMappingChoice(MappingChoice choice)
{
    g_mappingChoice.store(choice, std::memory_order_relaxed);
}

bool BlockReader::mappingIsCheaper(qint64 offset)
{
    if (!file_.isMapped() || offset < 0)
        return false;
    switch (g_mappingChoice.load(std::memory_order_relaxed)) {
    case MappingChoice::Never: return false;
    case MappingChoice::Always: return true;
    case MappingChoice::Measure: break;
    }
    // A smaller file is read in blocks: measuring would cost more than the mapping could save.
    constexpr qint64 kSpan = 2 << 20, kTouchEvery = 64 << 10, kWorthMeasuring = 32 << 20;
    if (file_.size() - offset < kWorthMeasuring)
        return false;
    using Clock = std::chrono::steady_clock;
    const Bytes whole = file_.view(0, file_.size());
    const auto start = Clock::now();
    for (qint64 at = offset + kSpan; at < offset + 2 * kSpan; at += kTouchEvery)
        (void)*static_cast<const volatile std::byte *>(whole.data() + at);
    const auto touched = Clock::now();
    readAhead(offset, 1, kSpan);
    const auto read = Clock::now();
    // Well under, as a walk from the mapping also waits for every header it touches.
    return (touched - start) * 2 < read - touched;
}

bool BlockReader::useMapping()
{
    if (!file_.isMapped())
        return false;
    mapped_ = file_.view(0, file_.size());
    return !mapped_.empty();
}

} // namespace glintra
