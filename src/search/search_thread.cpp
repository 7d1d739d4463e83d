#include "search/search_thread.h"

#include <QMetaObject>

namespace glintra {

TThreadSearch::TThreadSearch(QString root, QObject *context, SearchEvents events,
                             std::function<void(qint32, qint32)> finalCounts)
    : root_(std::move(root)), context_(context), events_(std::move(events)), finalCounts_(std::move(finalCounts))
{
    searchStopRequest().store(false);
}

TThreadSearch::~TThreadSearch()
{
    // Only a finished worker is deleted; the owner waits for a running one first.
    wait();
}

void TThreadSearch::run()
{
    QObject *context = context_.data();
    if (!context)
        return;
    // Each event is queued to the context's thread; a context gone by then drops it.
    auto post = [context](auto call) { QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection); };
    SearchEvents queued;
    if (events_.folderEntered)
        queued.folderEntered = [&, post](qint32 files, qint32 folders, const QString &name) {
            post([cb = events_.folderEntered, files, folders, name] { cb(files, folders, name); });
        };
    if (events_.found)
        queued.found = [&, post](TdbList row) { post([cb = events_.found, row = std::move(row)] { cb(row); }); };
    if (events_.error)
        queued.error = [&, post](const QString &path, const QString &message) {
            post([cb = events_.error, path, message] { cb(path, message); });
        };
    FolderWalk walk(std::move(queued));
    walk.walk(root_);
    if (finalCounts_)
        post([cb = finalCounts_, files = walk.fileCount, folders = walk.folderCount] { cb(files, folders); });
}

} // namespace glintra
