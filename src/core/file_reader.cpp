/*
 * Holds one read-only descriptor and the size taken when it was opened, and serves byte ranges
 * through positioned reads, which neither use nor move a shared file position.
 */
#include "core/file_reader.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glintra {

FileReader::~FileReader()
{
    close();
}

bool FileReader::open(const QString &path)
{
    close();
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
        // open() succeeds on a folder, so the mode is checked here; errno is read before close()
        // can change it.
        error_ = S_ISDIR(st.st_mode) ? EISDIR : errno;
        close();
        return false;
    }
    size_ = st.st_size;
    return true;
}

void FileReader::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

QByteArray FileReader::readAt(qint64 offset, qint64 length) const
{
    if (fd_ < 0 || offset < 0 || length <= 0 || offset >= size_)
        return {};
    // In a file of 100 bytes, offset 90 with length 32 asks for 10.
    QByteArray out(qsizetype(std::min(length, size_ - offset)), Qt::Uninitialized);
    qint64 done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd_, out.data() + done, size_t(out.size() - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // End of file before the expected size records 0; the bytes read so far are still
            // returned.
            error_ = n < 0 ? errno : 0;
            break;
        }
        done += n;
    }
    out.truncate(qsizetype(done));
    return out;
}

} // namespace glintra
