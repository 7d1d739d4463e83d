#include "core/safe_write.h"

#include "core/path_bytes.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glintra {

namespace {

// Another writer racing for the fresh names gives up after this many turns.
constexpr int kFreshNameAttempts = 16;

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

// A name beside path that nothing has: a hidden name, so a listing of the folder mid-run does
// not show it as a result.
QString freshNameBeside(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    const QString name = path.mid(slash + 1).left(80);
    return folder + QLatin1Char('.') + name + QStringLiteral(".%1.part").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                                                              QLatin1Char('0'));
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

ReplacingFile::ReplacingFile(QString path, QString freshPath, std::unique_ptr<QFile> file)
    : path_(std::move(path)), freshPath_(std::move(freshPath)), file_(std::move(file))
{
}

ReplacingFile::~ReplacingFile()
{
    if (committed_)
        return;
    file_.reset();
    ::unlink(pathBytes(freshPath_).constData());
}

std::unique_ptr<ReplacingFile> ReplacingFile::create(const QString &path)
{
    struct stat st;
    if (statPath(path, &st, false) == 0 && !S_ISREG(st.st_mode)) {
        errno = S_ISLNK(st.st_mode) ? ELOOP : EISDIR;
        return nullptr;
    }
    for (int attempt = 0; attempt < kFreshNameAttempts; ++attempt) {
        const QString fresh = freshNameBeside(path);
        if (auto file = createNewOutputFile(fresh))
            return std::unique_ptr<ReplacingFile>(new ReplacingFile(path, fresh, std::move(file)));
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

bool ReplacingFile::commit()
{
    if (committed_)
        return true;
    const bool flushed = file_->flush();
    file_->close();
    if (!flushed)
        return false;
    // rename replaces the name itself: a hard link's other names, and whatever a symbolic link
    // planted since the check points to, keep their content.
    if (::rename(pathBytes(freshPath_).constData(), pathBytes(path_).constData()) != 0)
        return false;
    committed_ = true;
    return true;
}

} // namespace glintra
