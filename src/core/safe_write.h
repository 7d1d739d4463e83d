#pragma once
// Writing output files without following a symbolic link planted at the target name, and
// replacing a file without writing through a hard link to it.

#include <QString>

#include <memory>

class QFile;

namespace glintra {

// Creates or truncates path for writing; refuses a symbolic link at path. Null on failure.
// Writes through a hard link at path: only for a path the user chose in a dialog.
std::unique_ptr<QFile> createOutputFile(const QString &path);
// Creates path for writing only when nothing is there, not even a dangling link: a file is
// never replaced. Null on failure, with errno EEXIST when something was there.
std::unique_ptr<QFile> createNewOutputFile(const QString &path);

// A file that replaces path only when it is committed: written under a fresh name beside path
// (created with O_EXCL, so never an existing file), then renamed over path. A hard link at path
// keeps its other names' content; a symbolic link at path is refused, as a folder is. Dropped
// without commit, the fresh file is removed and path is as it was.
class ReplacingFile {
public:
    // Null when path is a symbolic link or a folder, or no fresh name can be made beside it.
    static std::unique_ptr<ReplacingFile> create(const QString &path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    QFile &file() { return *file_; }
    const QString &path() const { return path_; }
    // Flushes, closes and renames the fresh file over path; false when any step fails (the
    // fresh file is then removed).
    bool commit();

private:
    ReplacingFile(QString path, QString freshPath, std::unique_ptr<QFile> file);
    QString path_, freshPath_;
    std::unique_ptr<QFile> file_;
    bool committed_ = false;
};

} // namespace glintra
