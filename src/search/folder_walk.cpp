#include "search/folder_walk.h"

#include "core/byte_source.h"
#include "core/filetime.h"
#include "formats/recyclebin/info2.h"
#include "model/found_files.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glintra {

std::atomic<bool> &searchStopRequest()
{
    static std::atomic<bool> request{false};
    return request;
}

namespace {

bool equalsAscii(QByteArrayView name, QByteArrayView lower)
{
    return name.size() == lower.size() && name.compare(lower, Qt::CaseInsensitive) == 0;
}

bool startsAscii(QByteArrayView name, QByteArrayView lower)
{
    return name.size() >= lower.size() && equalsAscii(name.first(lower.size()), lower);
}

struct Entry {
    QByteArray name;
    unsigned char type;
};

// One folder's listing, read whole and closed at once, so that a deep tree holds no open
// folder per level. The folder's identity comes with it (for the cycle guard).
struct Listing {
    std::vector<Entry> entries;
    dev_t device = 0;
    ino_t inode = 0;
    int error = 0;
};

Listing listFolder(const QByteArray &path)
{
    Listing listing;
    int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        listing.error = errno;
        if (fd >= 0)
            ::close(fd);
        return listing;
    }
    listing.device = st.st_dev;
    listing.inode = st.st_ino;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        listing.error = errno;
        ::close(fd);
        return listing;
    }
    while (const dirent *e = ::readdir(dir)) {
        QByteArrayView name(e->d_name);
        if (name == "." || name == "..")
            continue;
        listing.entries.push_back({name.toByteArray(), e->d_type});
    }
    ::closedir(dir);
    return listing;
}

bool isFolder(const QByteArray &path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QByteArray childPath(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

} // namespace

SearchName matchSearchName(QByteArrayView name)
{
    if (equalsAscii(name, "info2"))
        return SearchName::RecycleBinIndex;
    if (equalsAscii(name, "thumbs.db") || equalsAscii(name, "ehthumbs.db"))
        return SearchName::CacheFile;
    // The extension is what follows the last dot, so ".db" at the end is the whole extension.
    bool cachePrefix = startsAscii(name, "thumbcache_") || startsAscii(name, "iconcache_");
    if (cachePrefix && name.size() >= 3 && equalsAscii(name.last(3), ".db"))
        return SearchName::CacheFile;
    return SearchName::None;
}

QString searchErrorMessage(int errorNumber)
{
    const char *text = ::strerrordesc_np(errorNumber);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("Error number: %1").arg(errorNumber);
}

void FolderWalk::walk(const QString &root)
{
    // The walk as a stack of open listings instead of recursion: depth costs heap, not stack.
    struct Frame {
        QByteArray path;
        Listing listing;
        size_t next = 0;
    };
    std::set<std::pair<dev_t, ino_t>> walked; // every folder entered, so a link never leads back
    std::vector<Frame> stack;
    auto enter = [&](const QByteArray &path) {
        if (stop_ && stop_->load(std::memory_order_relaxed))
            return;
        Listing listing = listFolder(path);
        if (listing.error) {
            if (isFolder(path) && events_.error)
                events_.error(QFile::decodeName(path), searchErrorMessage(listing.error));
            return;
        }
        if (!walked.insert({listing.device, listing.inode}).second)
            return;
        stack.push_back({path, std::move(listing)});
    };
    enter(QFile::encodeName(root));
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next == frame.listing.entries.size()) {
            stack.pop_back();
            continue;
        }
        const Entry &entry = frame.listing.entries[frame.next++];
        QByteArray path = childPath(frame.path, entry.name);
        bool folder = entry.type == DT_DIR;
        if (entry.type == DT_UNKNOWN || entry.type == DT_LNK) {
            // A link is walked as what it leads to; one that leads nowhere is skipped.
            struct stat st {};
            if (::stat(path.constData(), &st) != 0)
                continue;
            folder = S_ISDIR(st.st_mode);
        }
        if (folder) {
            ++folderCount;
            if (events_.folderEntered)
                events_.folderEntered(fileCount, folderCount, QFile::decodeName(entry.name));
            enter(path); // frame may move: it is not used after this
            continue;
        }
        ++fileCount;
        SearchName match = matchSearchName(entry.name);
        if (match == SearchName::None || !events_.found)
            continue;
        QString fullPath = QFile::decodeName(path);
        if (match == SearchName::RecycleBinIndex)
            readRecycleBinIndex(fullPath, events_.found);
        else if (auto row = foundFileRecord(fullPath))
            events_.found(std::move(*row));
    }
}

namespace {

QString folderOf(const QString &path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}

std::optional<struct stat> regularFile(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return st;
}

bool isDeletedCacheName(const QString &formerPath)
{
    QString name = windowsFileName(formerPath).toUpper();
    return name == QStringLiteral("THUMBS.DB")
        || (name.size() > 14 && name.startsWith(QStringLiteral("THUMBCACHE_")) && name.endsWith(QStringLiteral(".DB")));
}

} // namespace

std::optional<TdbList> foundFileRecord(const QString &path)
{
    auto st = regularFile(path);
    if (!st)
        return std::nullopt;
    TdbList row;
    row.displayName = path.mid(path.lastIndexOf(u'/') + 1);
    row.fileSize = st->st_size;
    row.modifiedText = foundFileDateText(st->st_mtim.tv_sec);
    row.folder = folderOf(path);
    row.fullPath = path;
    return row;
}

void readRecycleBinIndex(const QString &path, const std::function<void(TdbList)> &found)
{
    QString upper = path.toUpper();
    if (!upper.contains(QStringLiteral("RECYCLED")) && !upper.contains(QStringLiteral("RECYCLER")))
        return;
    ByteSource file(path, ByteSource::Access::PlainReads);
    if (!file.isOpen())
        return;
    QString folder = folderOf(path);
    forEachInfo2Record(file, [&](const Info2Record &record) {
        if (!isDeletedCacheName(record.formerPath))
            return true;
        // deletedFileName has no separator, so the row's path stays in the index's folder.
        QString name = deletedFileName(record);
        if (name.isEmpty())
            return true;
        QString deleted = folder + name;
        auto st = regularFile(deleted);
        if (!st)
            return true;
        found(TdbList{.displayName = record.formerPath,
                      .fileSize = st->st_size,
                      .modifiedText = foundFileDateText(st->st_mtim.tv_sec) + QStringLiteral(" - ")
                          + fileTimeText(record.deletionTime),
                      .folder = folder,
                      .fullPath = deleted});
        return true;
    });
}

} // namespace glintra
