#include "core/safe_write.h"

#include <QFile>
#include <QImageWriter>

#include <fcntl.h>
#include <unistd.h>

namespace glintra {

std::unique_ptr<QFile> createOutputFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

bool saveJpeg(const QImage &image, const QString &path, int quality)
{
    if (image.isNull())
        return false;
    auto file = createOutputFile(path);
    if (!file)
        return false;
    QImageWriter writer(file.get(), "jpeg");
    writer.setQuality(quality);
    // Alpha has no place in a JPEG; the colour planes are written as they are.
    const QImage rgb = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_RGB32) : image;
    return writer.write(rgb) && file->flush();
}

} // namespace glintra
