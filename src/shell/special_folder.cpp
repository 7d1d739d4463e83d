/*
 * Turns folder numbers into paths ending in a slash. Pictures come from Qt's standard locations,
 * while the temporary folder is created if needed and checked again on every request. Callers have
 * to test for an empty result before appending a file name.
 */
#include "shell/special_folder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace glintra {

QString folderWithSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString privateTempFolder(const QString &base)
{
    const QString folder = QDir(base).filePath(QStringLiteral("glintra3-%1").arg(::geteuid()));
    const QByteArray native = QFile::encodeName(folder);
    // A folder left by an earlier run is fine here; the checks below decide whether it can be
    // used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Opened without following a link, so the checks and the mode fix concern the same folder.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    // The mask 07777 takes in the sticky and set-id bits, so 01700 is reset to 0700 too.
    const bool ours = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && ((st.st_mode & 07777) == 0700 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return ours ? folderWithSeparator(folder) : QString();
}

QString SpecialFolder(int number)
{
    switch (number) {
    case FolderWindows:
        return QStringLiteral("/");
    case FolderTemp:
        return privateTempFolder(QDir::tempPath());
    case FolderPictures:
        return folderWithSeparator(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    default:
        return {};
    }
}

} // namespace glintra
