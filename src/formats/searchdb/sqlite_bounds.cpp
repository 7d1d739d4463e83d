#include "formats/searchdb/sqlite_bounds.h"

#include "formats/searchdb/search_index.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <dlfcn.h>
#include <sqlite3.h>

namespace glintra {

namespace {

// The handler runs every this many engine instructions.
constexpr int kInstructionsPerCall = 1000;
// The read of real tables costs about 8 instructions per row scanned (a real Windows 11
// database: 0.08 per byte of the file), and even the smallest row takes some bytes of the
// file; this many per byte of the file (and a floor for small files) is far above any honest
// read and still ends a hostile one.
constexpr qint64 kInstructionsPerByte = 16;
constexpr qint64 kInstructionFloor = 50'000'000;

// Qt's plug-in and this library must share one engine: a handle of another copy of it would
// be a foreign structure here. The driver's class lives in the plug-in, so its virtual table
// names the plug-in's file, and the plug-in resolves the engine's entry points to its own.
bool driverSharesOurEngine(const QSqlDriver *driver)
{
    Dl_info info{};
    const void *vtable = *reinterpret_cast<void *const *>(driver);
    if (dladdr(vtable, &info) == 0 || info.dli_fname == nullptr)
        return false;
    void *plugin = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (plugin == nullptr)
        return false;
    const void *theirs = dlsym(plugin, "sqlite3_open_v2");
    dlclose(plugin);
    return theirs == reinterpret_cast<const void *>(&sqlite3_open_v2);
}

sqlite3 *connectionHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

void setLimits(sqlite3 *handle)
{
    static const struct {
        int id, value;
    } kLimits[] = {
        {SQLITE_LIMIT_LENGTH, SqliteBounds::kMaxLength},
        {SQLITE_LIMIT_SQL_LENGTH, 1024 * 1024},
        {SQLITE_LIMIT_EXPR_DEPTH, 200},
        {SQLITE_LIMIT_COMPOUND_SELECT, 20},
        {SQLITE_LIMIT_VDBE_OP, 100'000},
        {SQLITE_LIMIT_FUNCTION_ARG, 16},
        {SQLITE_LIMIT_ATTACHED, 0},
        {SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 1000},
        {SQLITE_LIMIT_TRIGGER_DEPTH, 1},
        {SQLITE_LIMIT_WORKER_THREADS, 0},
    };
    for (const auto &l : kLimits)
        sqlite3_limit(handle, l.id, l.value);
    // The schema's views, triggers and generated columns may call only harmless functions.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

} // namespace

SqliteBounds::SqliteBounds(qint64 fileSize, const SearchLoadControl &control)
    : control_(control), callsLeft_((kInstructionFloor + kInstructionsPerByte * std::max<qint64>(fileSize, 0)) / kInstructionsPerCall)
{
}

QString SqliteBounds::attach(QSqlDatabase &db)
{
    if (!driverSharesOurEngine(db.driver()))
        return QStringLiteral("Qt's SQLite driver runs on its own copy of SQLite, which cannot be bounded");
    sqlite3 *handle = connectionHandle(db);
    if (!handle)
        return QStringLiteral("Qt's SQLite driver gives no connection handle");
    setLimits(handle);
    sqlite3_progress_handler(handle, kInstructionsPerCall, &SqliteBounds::onProgress, this);
    return {};
}

int SqliteBounds::onProgress(void *self)
{
    auto *bounds = static_cast<SqliteBounds *>(self);
    if (bounds->control_.stop()) {
        bounds->cancelled_ = true;
        return 1;
    }
    if (--bounds->callsLeft_ < 0) {
        bounds->overBound_ = true;
        return 1;
    }
    return 0;
}

QString SqliteBounds::stopReason() const
{
    if (cancelled_)
        return searchLoadCancelledText();
    if (overBound_)
        return QStringLiteral("not a Windows Search database: reading it takes far more work than a database of its size needs");
    return {};
}

} // namespace glintra
