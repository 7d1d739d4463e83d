#pragma once
// Paths as the system gives them: bytes, not text. A name from a FAT volume, an ISO image or an
// old archive may hold bytes that are no UTF-8 (0xE9 for é in Latin-1); QFile's own encoding
// turns them into U+FFFD and back into other bytes, so a path taken from a listing named a
// different file. Here the mapping is lossless both ways: valid UTF-8 decodes as UTF-8, and
// every byte of an invalid sequence becomes the lone surrogate U+DC80 + byte (the usual
// "surrogate escape"), which encodes back to that byte. Every open, stat, listing, rename and
// unlink in the library goes through these instead of QFile, QFileInfo or QDir.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

namespace glintra {

// The path's text: UTF-8 decoded, each byte of an invalid sequence as U+DC80 + byte.
QString pathText(QByteArrayView bytes);
// The bytes pathText came from. A surrogate half that stands for no byte (none of pathText's)
// is written as U+FFFD's UTF-8 form, which names no file that text could have come from.
QByteArray pathBytes(QStringView text);

// A path made ready for the *at system calls: the folder it lies in, and its last name. Paths
// up to the system's limit are used as they are (AT_FDCWD); a longer one, as deep trees make
// it, has its folder opened piece by piece, so that it can still be stat-ed, opened and
// removed. Invalid (dir() < 0, error() set) when the folder cannot be reached.
class PathAt {
public:
    explicit PathAt(QStringView path);
    ~PathAt();
    PathAt(const PathAt &) = delete;
    PathAt &operator=(const PathAt &) = delete;

    bool valid() const { return dir_ != -1; }
    int dir() const { return dir_; }
    const char *name() const { return name_.constData(); }
    int error() const { return error_; }

private:
    int dir_ = -1;   // AT_FDCWD, an opened folder, or -1
    bool owned_ = false;
    QByteArray name_;
    int error_ = 0;
};

// A path as Qt's own file classes give it (a file dialog's answer), whose bytes that are no
// UTF-8 have become U+FFFD: the path by the names on disk it stands for, each such name looked
// up in its folder. Nothing when a name stands for several (caf\xE9 and a real caf\uFFFD side
// by side), so that an action never falls on the other one.
std::optional<QString> pathFromQt(const QString &qtPath);

// open(2), stat(2) and lstat(2) by a path of any length; -1 with errno set on failure.
int openPath(QStringView path, int flags, mode_t mode = 0);
int statPath(QStringView path, struct stat *st, bool followLink = true);
// Whether path names a folder (following links).
bool isFolderPath(QStringView path);
// Makes path and the folders above it where missing (as QDir::mkpath, by the path's bytes);
// true when path is a folder at the end.
bool makeFolders(QStringView path);

} // namespace glintra
