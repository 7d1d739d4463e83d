#include "search/folder_walk.h"

#include "core/byte_source.h"
#include "core/filetime.h"
#include "core/path_bytes.h"
#include "formats/recyclebin/info2.h"
#include "model/found_files.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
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

// File systems that hold no files of a user's, only the kernel's view of itself: walking them
// lists thousands of entries (/proc/self/task/...) and may block on reads.
bool isVirtualType(decltype(statfs::f_type) type)
{
    switch (type) {
    case PROC_SUPER_MAGIC: case SYSFS_MAGIC: case DEVPTS_SUPER_MAGIC: case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC: case DEBUGFS_MAGIC: case TRACEFS_MAGIC: case SECURITYFS_MAGIC:
    case PSTOREFS_MAGIC: case BPF_FS_MAGIC: case 0x62656570 /* configfs */: case 0x65735543 /* fusectl */:
    case 0x19800202 /* mqueue */: case HUGETLBFS_MAGIC: case EFIVARFS_MAGIC: case BINFMTFS_MAGIC: case SELINUX_MAGIC:
    case NSFS_MAGIC: case RDTGROUP_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

// The devices of the devtmpfs mounts and of whatever is mounted on /dev (a container's is a
// plain tmpfs): devtmpfs tells itself tmpfs by its type number, so the mount table says which
// tmpfs it is.
std::set<dev_t> devtmpfsDevices()
{
    std::set<dev_t> devices;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return devices;
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        const QList<QByteArray> numbers = fields.size() > 2 ? fields[2].split(':') : QList<QByteArray>();
        const bool device = dash > 4 && dash + 1 < fields.size() && (fields[dash + 1] == "devtmpfs" || fields[4] == "/dev");
        if (device && numbers.size() == 2)
            devices.insert(makedev(numbers[0].toUInt(), numbers[1].toUInt()));
    }
    return devices;
}

QByteArray childPath(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// A folder's listing, read whole from its own descriptor (the walk keeps fd).
int readListing(int fd, std::vector<Entry> &entries)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR *dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        const int error = errno;
        if (copy >= 0)
            ::close(copy);
        return error;
    }
    errno = 0;
    while (const dirent *e = ::readdir(dir)) {
        QByteArrayView name(e->d_name);
        if (name != "." && name != "..")
            entries.push_back({name.toByteArray(), e->d_type});
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    return error;
}

// The walk as a stack of folders instead of recursion: depth costs heap, not stack. Each
// folder is opened from its parent's descriptor (openat), so depth has no limit of path
// length; only the root and the last kDescriptors folders keep theirs open, and a folder
// going back to work gets its own again through its child's "..", checked by device and
// inode.
class Walker {
public:
    Walker(FolderWalk &walk, const SearchEvents &events, const std::atomic<bool> *stop)
        : walk_(walk), events_(events), stop_(stop) {}
    ~Walker()
    {
        for (const Frame &f : stack_)
            if (f.fd >= 0)
                ::close(f.fd);
    }
    void run(const QString &root);

private:
    static constexpr size_t kDescriptors = 32;
    struct Frame {
        QByteArray path;
        std::vector<Entry> entries;
        size_t next = 0;
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
    };

    bool stopped() const { return stop_ && stop_->load(std::memory_order_relaxed); }
    void error(const QByteArray &path, const QString &message)
    {
        if (events_.error)
            events_.error(pathText(path), message);
    }
    bool isVirtual(int fd, const struct stat &st);
    void enter(QByteArray path, int fd, bool isRoot);
    void pop();
    void reopenTop(int childFd);
    void visit(const Entry &entry);
    void fileMet(int folderFd, const QByteArray &name, const QByteArray &path);

    FolderWalk &walk_;
    const SearchEvents &events_;
    const std::atomic<bool> *stop_;
    std::vector<Frame> stack_;
    std::set<std::pair<dev_t, ino_t>> walked_; // every folder entered, so a link never leads back
    std::optional<std::set<dev_t>> devtmpfs_;
};

bool Walker::isVirtual(int fd, const struct stat &st)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    if (fs.f_type != TMPFS_MAGIC)
        return isVirtualType(fs.f_type);
    if (!devtmpfs_)
        devtmpfs_ = devtmpfsDevices();
    return devtmpfs_->count(st.st_dev) > 0;
}

// Takes fd (a folder opened for reading, or -1 with errno set) and pushes its listing.
void Walker::enter(QByteArray path, int fd, bool isRoot)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        error(path, searchErrorMessage(errno));
        if (fd >= 0)
            ::close(fd);
        return;
    }
    // A virtual file system below the root is passed over as no place for caches; chosen as
    // the root itself it is refused, so the search says why it listed nothing.
    bool skip = isVirtual(fd, st) || !walked_.insert({st.st_dev, st.st_ino}).second;
    if (skip && isRoot)
        error(path, QStringLiteral("a virtual file system (proc, sysfs, devtmpfs and the like): not searched"));
    Frame frame{std::move(path), {}, 0, fd, st.st_dev, st.st_ino};
    if (int e = skip ? 0 : readListing(fd, frame.entries)) {
        error(frame.path, searchErrorMessage(e));
        skip = true;
    }
    if (skip) {
        ::close(fd);
        return;
    }
    stack_.push_back(std::move(frame));
    if (stack_.size() > kDescriptors + 1) {
        Frame &old = stack_[stack_.size() - 1 - kDescriptors];
        if (old.fd >= 0 && &old != &stack_.front())
            ::close(std::exchange(old.fd, -1));
    }
}

void Walker::pop()
{
    const int fd = stack_.back().fd;
    stack_.pop_back();
    if (!stack_.empty() && stack_.back().fd < 0)
        reopenTop(fd);
    if (fd >= 0)
        ::close(fd);
}

// The folder at the top gets its descriptor back: through its child's "..", or by its path
// when the child was reached through a link. A folder that is no longer the one walked has
// the rest of its entries named as not searched.
void Walker::reopenTop(int childFd)
{
    Frame &top = stack_.back();
    const auto same = [&](int fd) {
        struct stat st {};
        return fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == top.device && st.st_ino == top.inode;
    };
    int fd = childFd >= 0 ? ::openat(childFd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
    for (int attempt = 0; attempt < 2 && !same(fd); ++attempt) {
        if (fd >= 0)
            ::close(fd);
        fd = attempt == 0 ? openPath(pathText(top.path), O_PATH | O_DIRECTORY) : -1;
    }
    top.fd = fd;
    if (fd < 0 && top.next < top.entries.size()) {
        error(top.path, QStringLiteral("the folder was moved or replaced during the search; the rest of it was not searched"));
        top.next = top.entries.size();
    }
}

void Walker::run(const QString &root)
{
    if (stopped())
        return;
    enter(pathBytes(root), openPath(root, O_RDONLY | O_DIRECTORY), true);
    while (!stack_.empty()) {
        Frame &top = stack_.back();
        if (top.next == top.entries.size()) {
            pop();
            continue;
        }
        const Entry entry = top.entries[top.next++];
        visit(entry);
    }
}

void Walker::visit(const Entry &entry)
{
    const Frame &top = stack_.back();
    QByteArray path = childPath(top.path, entry.name);
    bool folder = entry.type == DT_DIR;
    bool link = entry.type == DT_LNK;
    if (entry.type == DT_UNKNOWN || link) {
        // A link is walked as what it leads to; one that leads nowhere is skipped.
        struct stat st {};
        if (!link && ::fstatat(top.fd, entry.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            link = S_ISLNK(st.st_mode);
        if (::fstatat(top.fd, entry.name.constData(), &st, 0) != 0) {
            // Gone since the listing, or a link that leads nowhere or round: nothing skipped.
            if (errno != ENOENT && errno != ELOOP)
                error(path, searchErrorMessage(errno));
            return;
        }
        folder = S_ISDIR(st.st_mode);
    }
    if (!folder) {
        fileMet(top.fd, entry.name, path);
        return;
    }
    ++walk_.folderCount;
    if (events_.folderEntered)
        events_.folderEntered(walk_.fileCount, walk_.folderCount, pathText(entry.name));
    if (stopped())
        return;
    // O_NOFOLLOW: a folder swapped for a link since the listing is not walked as a folder.
    const int fd = ::openat(top.fd, entry.name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (link ? 0 : O_NOFOLLOW));
    enter(std::move(path), fd, false);
}

void Walker::fileMet(int folderFd, const QByteArray &name, const QByteArray &path)
{
    ++walk_.fileCount;
    const SearchName match = matchSearchName(name);
    if (match == SearchName::None || !events_.found)
        return;
    const QString fullPath = pathText(path);
    if (match == SearchName::RecycleBinIndex) {
        readRecycleBinIndex(fullPath, events_.found);
        return;
    }
    struct stat st {};
    if (::fstatat(folderFd, name.constData(), &st, 0) != 0) {
        // Gone since the listing, or a link that leads nowhere: no file to list.
        if (errno != ENOENT)
            error(path, searchErrorMessage(errno));
        return;
    }
    if (auto row = foundFileRecord(fullPath, st))
        events_.found(std::move(*row));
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
    Walker(*this, events_, stop_).run(root);
}

namespace {

QString folderOf(const QString &path)
{
    return path.left(path.lastIndexOf(u'/') + 1);
}

std::optional<struct stat> regularFile(const QString &path)
{
    struct stat st {};
    if (statPath(path, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return st;
}

bool isDeletedCacheName(const QString &formerPath)
{
    QString name = windowsFileName(formerPath).toUpper();
    return name == QStringLiteral("THUMBS.DB")
        || (name.size() > 14 && name.startsWith(QStringLiteral("THUMBCACHE_")) && name.endsWith(QStringLiteral(".DB")));
}

// The names of a Recycle Bin folder by their upper-case form, read once per index: Windows
// names the deleted files Dc45.db, and a FAT or NTFS mount may show any case. Where two names
// differ only in case, the first in byte order stands for them.
class FolderNames {
public:
    explicit FolderNames(QString folder) : folder_(std::move(folder)) {}
    QString find(const QString &name)
    {
        if (!read_)
            readFolder();
        return names_.value(name.toUpper());
    }

private:
    void readFolder()
    {
        read_ = true;
        const int fd = openPath(folder_, O_RDONLY | O_DIRECTORY);
        std::vector<Entry> entries;
        if (fd < 0)
            return;
        readListing(fd, entries);
        ::close(fd);
        std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
        for (const Entry &e : entries) {
            const QString name = pathText(e.name);
            if (!names_.contains(name.toUpper()))
                names_.insert(name.toUpper(), name);
        }
    }

    QString folder_;
    bool read_ = false;
    QHash<QString, QString> names_;
};

} // namespace

std::optional<TdbList> foundFileRecord(const QString &path, const struct stat &st)
{
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    TdbList row;
    row.displayName = path.mid(path.lastIndexOf(u'/') + 1);
    row.fileSize = st.st_size;
    row.modifiedText = foundFileDateText(st.st_mtim.tv_sec);
    row.folder = folderOf(path);
    row.fullPath = path;
    return row;
}

std::optional<TdbList> foundFileRecord(const QString &path)
{
    auto st = regularFile(path);
    return st ? foundFileRecord(path, *st) : std::nullopt;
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
    FolderNames names(folder);
    forEachInfo2Record(file, [&](const Info2Record &record) {
        if (!isDeletedCacheName(record.formerPath))
            return true;
        // deletedFileName has no separator, so the row's path stays in the index's folder.
        QString name = deletedFileName(record);
        if (name.isEmpty())
            return true;
        auto st = regularFile(folder + name);
        if (!st) {
            name = names.find(name);
            st = name.isEmpty() ? std::nullopt : regularFile(folder + name);
        }
        if (!st)
            return true;
        found(TdbList{.displayName = record.formerPath,
                      .fileSize = st->st_size,
                      .modifiedText = foundFileDateText(st->st_mtim.tv_sec) + QStringLiteral(" - ")
                          + fileTimeText(record.deletionTime),
                      .folder = folder,
                      .fullPath = folder + name});
        return true;
    });
}

} // namespace glintra
