#include "formats/image/jpeg_writer.h"

#include "core/safe_write.h"

#include <QFile>
#include <QImageWriter>

namespace glintra {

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
