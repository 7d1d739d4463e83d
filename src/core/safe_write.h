#pragma once
// Writing output files without following a symbolic link planted at the target name.

#include <QString>

#include <memory>

class QFile;

namespace glintra {

// Creates or truncates path for writing; refuses a symbolic link at path. Null on failure.
std::unique_ptr<QFile> createOutputFile(const QString &path);

} // namespace glintra
