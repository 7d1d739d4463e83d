#include "core/safe_write.h"

#include "core/path_bytes.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace glintra {

namespace {

std::unique_ptr<QFile> openForWriting(const QString &path, int flags)
{
    const int fd = openPath(path, O_WRONLY | O_CREAT | O_NOFOLLOW | flags, 0644);
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

} // namespace

std::unique_ptr<QFile> createOutputFile(const QString &path)
{
    return openForWriting(path, O_TRUNC);
}

std::unique_ptr<QFile> createNewOutputFile(const QString &path)
{
    // O_EXCL fails on any name that exists, a symbolic link included, dangling or not.
    return openForWriting(path, O_EXCL);
}

} // namespace glintra
