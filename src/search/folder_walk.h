#pragma once
// The folder search's walk (WalkFolder): every folder of a tree once, each file's name matched
// against the cache names, Recycle Bin indexes read for the deleted cache files they name.
// It runs on the search thread and touches no list: it tells its events what it met.

#include "model/item_records.h"

#include <QString>

#include <sys/stat.h>

#include <atomic>
#include <functional>

namespace glintra {

// What the walk tells, on the walking thread, in walk order.
struct SearchEvents {
    // A folder is about to be walked; the counts include it.
    std::function<void(qint32 fileCount, qint32 folderCount, const QString &name)> folderEntered;
    // A found cache file, or a deleted one an INFO2 names (AddFoundRow's record).
    std::function<void(TdbList row)> found;
    // A folder that could not be listed (AddSearchError's path and message).
    std::function<void(const QString &path, const QString &message)> error;
};

// The one process-wide stop request; cleared when a search starts, read at every folder.
std::atomic<bool> &searchStopRequest();

enum class SearchName { None, RecycleBinIndex, CacheFile };
// INFO2; Thumbs.db, ehthumbs.db; thumbcache_* and iconcache_* with the extension .db. ASCII
// letters compare without case.
SearchName matchSearchName(QByteArrayView fileName);

class FolderWalk {
public:
    explicit FolderWalk(SearchEvents events, const std::atomic<bool> *stop = &searchStopRequest())
        : events_(std::move(events)), stop_(stop) {}
    // Walks root's tree; the counters go on from where they were.
    void walk(const QString &root);

    qint32 folderCount = 0;
    qint32 fileCount = 0;

private:
    SearchEvents events_;
    const std::atomic<bool> *stop_;
};

// AddFoundFile's record for a regular file (or a link to one): name, size, date, folder with
// its trailing separator. Nothing when the path names no regular file.
std::optional<TdbList> foundFileRecord(const QString &path);
// The same from the file's status, as the walk has it already (by its folder's descriptor).
std::optional<TdbList> foundFileRecord(const QString &path, const struct stat &st);
// ReadRecycleBinIndex: the deleted cache files an INFO2 in a Recycle Bin folder names and
// that still lie beside it, one record each. An index that cannot be read gives none.
void readRecycleBinIndex(const QString &path, const std::function<void(TdbList)> &found);
// The C runtime's text for an error number, or "Error number: N" when it has none.
QString searchErrorMessage(int errorNumber);

} // namespace glintra
