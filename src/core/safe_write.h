#pragma once
// Writing output files without following a symbolic link planted at the target name.

#include <QString>

#include <memory>

class QFile;

namespace glintra {

// Creates or truncates path for writing; refuses a symbolic link at path. Null on failure.
std::unique_ptr<QFile> createOutputFile(const QString &path);
// Creates path for writing only when nothing is there, not even a dangling link: a file is
// never replaced. Null on failure, with errno EEXIST when something was there.
std::unique_ptr<QFile> createNewOutputFile(const QString &path);

} // namespace glintra
