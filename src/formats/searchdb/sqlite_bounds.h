#pragma once
// Bounds on a SQLite database that the file brings: whatever its schema or its values hold,
// reading it ends in bounded time and memory, and the caller can stop it. Qt's driver hands
// over its connection's sqlite3 handle; the limits and the progress handler are set on it
// through the system's libsqlite3, which is first checked to be the library the driver runs on.

#include <QString>

class QSqlDatabase;

namespace glintra {

struct SearchLoadControl;

class SqliteBounds {
public:
    // The longest value or row the engine will make; a Windows Search property is a path, a
    // name or a number, far below it.
    static constexpr int kMaxLength = 16 * 1024 * 1024;

    SqliteBounds(qint64 fileSize, const SearchLoadControl &control);
    SqliteBounds(const SqliteBounds &) = delete;
    SqliteBounds &operator=(const SqliteBounds &) = delete;

    // Sets the limits and the progress handler on db's open connection; the reason when the
    // connection's engine cannot be reached. The object must outlive the connection: the engine
    // calls it until the connection closes.
    QString attach(QSqlDatabase &db);

    // Why the engine stopped a statement, if these bounds stopped it: "cancelled" or the
    // one-line refusal; empty otherwise.
    QString stopReason() const;
    bool cancelled() const { return cancelled_; }

private:
    static int onProgress(void *self);

    const SearchLoadControl &control_;
    qint64 callsLeft_;
    bool cancelled_ = false;
    bool overBound_ = false;
};

} // namespace glintra
