#pragma once
// Writing a picture as a JPEG file, through the link-refusing output file.

#include <QImage>
#include <QString>

namespace glintra {

// Writes image as a baseline JPEG at the given quality; false on any failure.
bool saveJpeg(const QImage &image, const QString &path, int quality);

} // namespace glintra
