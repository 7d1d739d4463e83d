/*
 * Holds indexed files under a 64-bit form of their thumbnail id and picks the loader for a
 * database file. Loading first checks that the path is a regular file, then chooses the SQLite or
 * ESE reader by the leading bytes, not by the file's name. Lookups try the id as given before its
 * reverse, and report which order matched.
 */
#include "formats/searchdb/search_index.h"

#include "formats/searchdb/windows_db.h"
#include "formats/searchdb/windows_edb.h"
#include "core/path_bytes.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glintra {

namespace {

// Puts the first byte in the lowest bits whatever the host's byte order: 01 02 followed by zeros
// gives 0x0201.
quint64 key(const ThumbnailCacheId &id)
{
    quint64 k = 0;
    for (size_t i = 0; i < id.size(); ++i)
        k |= quint64(id[i]) << (8 * i);
    return k;
}

} // namespace

void SearchIndex::add(const ThumbnailCacheId &stored, IndexedFile file)
{
    // A file indexed twice keeps its first row: both name the same picture.
    if (const quint64 k = key(stored); k != 0 && !files_.contains(k))
        files_.insert(k, std::move(file));
}

SearchIndex::Match SearchIndex::find(const ThumbnailCacheId &id) const
{
    const quint64 k = key(id);
    if (k == 0)
        return {};
    // The match points into the hash's own storage, so it holds only while the index lives and is
    // not changed.
    if (const auto it = files_.constFind(k); it != files_.cend())
        return {&*it, Order::FileOrder};
    ThumbnailCacheId reversed = id;
    std::reverse(reversed.begin(), reversed.end());
    if (const auto it = files_.constFind(key(reversed)); it != files_.cend())
        return {&*it, Order::Reversed};
    return {};
}

QString searchLoadCancelledText()
{
    return QStringLiteral("cancelled");
}

SearchIndexLoad loadSearchIndex(const QString &path, const QString &workFolder, const SearchLoadControl &control)
{
    // By the path's own bytes: evidence from old file systems has names that are no UTF-8.
    struct stat st {};
    if (statPath(path, &st) != 0)
        return {nullptr, errno == ENOENT ? QStringLiteral("No such file") : QString::fromLocal8Bit(std::strerror(errno))};
    if (S_ISDIR(st.st_mode))
        return {nullptr, QStringLiteral("Is a folder")};
    // A FIFO or a device would block the database engine or feed it endlessly.
    if (!S_ISREG(st.st_mode))
        return {nullptr, QStringLiteral("not a regular file")};
    // Should the path have become a FIFO since the stat, O_NONBLOCK keeps the open from waiting
    // for a writer.
    const int fd = openPath(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {nullptr, QString::fromLocal8Bit(std::strerror(errno))};
    QByteArray head(16, '\0');
    const ssize_t got = ::read(fd, head.data(), size_t(head.size()));
    ::close(fd);
    // A failed read leaves an empty head, which ends in the last error below.
    head.resize(got > 0 ? got : 0);
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return loadWindowsDb(path, workFolder, control);
    // An ESE header starts with a 4-byte checksum; its signature 0x89ABCDEF follows, stored
    // little-endian.
    if (head.size() >= 8 && head.mid(4, 4) == QByteArrayLiteral("\xEF\xCD\xAB\x89"))
        return loadWindowsEdb(path, control);
    return {nullptr, QStringLiteral("not a Windows Search database (neither SQLite nor ESE)")};
}

} // namespace glintra
