#pragma once
// TThreadSearch: the folder walk on a QThread. Every event of the walk is handed to the thread
// of a context object (the main thread) through its event queue, so that only that thread
// touches lists, status texts and error text. The owner connects QThread::finished for the end.

#include "search/folder_walk.h"

#include <QPointer>
#include <QThread>

namespace glintra {

class TThreadSearch : public QThread {
public:
    // events and finalCounts run on context's thread; finalCounts after the last event.
    TThreadSearch(QString root, QObject *context, SearchEvents events,
                  std::function<void(qint32 fileCount, qint32 folderCount)> finalCounts);
    ~TThreadSearch() override;

    const QString &root() const { return root_; }

protected:
    void run() override;

private:
    QString root_;
    QPointer<QObject> context_;
    SearchEvents events_;
    std::function<void(qint32, qint32)> finalCounts_;
};

} // namespace glintra
