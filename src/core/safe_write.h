#pragma once
// Writing output files without following a symbolic link planted at the target name.

#include <QImage>
#include <QString>

#include <memory>

class QFile;

namespace glintra {

// Creates or truncates path for writing; refuses a symbolic link at path. Null on failure.
std::unique_ptr<QFile> createOutputFile(const QString &path);
// Writes image as a baseline JPEG at the given quality; false on any failure.
bool saveJpeg(const QImage &image, const QString &path, int quality);

} // namespace glintra
