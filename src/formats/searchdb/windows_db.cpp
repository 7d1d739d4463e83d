#include "formats/searchdb/windows_db.h"

#include "formats/searchdb/sqlite_bounds.h"
#include "core/path_bytes.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <atomic>
#include <sys/stat.h>
#include <optional>

namespace glintra {

namespace {

enum class Property { CacheId, PathDisplay, Url, FileName, Size, DateModified };

struct Wanted {
    const char *name;
    Property property;
};
constexpr Wanted kWanted[] = {
    {"System.ThumbnailCacheId", Property::CacheId}, {"System.ItemPathDisplay", Property::PathDisplay},
    {"System.ItemUrl", Property::Url},              {"System.FileName", Property::FileName},
    {"System.Size", Property::Size},                {"System.DateModified", Property::DateModified},
};

struct Failure {
    QString text;
};

// Table names come from the file: only names of this form ever reach a statement (\z: a
// name with a newline after it is another table, which the statement would not name).
const QRegularExpression kStoreTable(QStringLiteral("^SystemIndex_[0-9]{1,9}_PropertyStore\\z"));

// SQLite's code for a value or row longer than the length limit.
const QString kTooBig = QStringLiteral("18");

// A connection with the bounds on it: every statement's failure is told as the bounds' reason
// when they stopped it.
struct Reader {
    QSqlDatabase &db;
    const SqliteBounds &bounds;
    const SearchLoadControl &control;

    [[noreturn]] void fail(const QString &what, const QSqlError &error) const
    {
        if (const QString reason = bounds.stopReason(); !reason.isEmpty())
            throw Failure{reason};
        if (error.nativeErrorCode() == kTooBig)
            throw Failure{QStringLiteral("not a Windows Search database: %1 holds a value longer than %2 MiB")
                              .arg(what)
                              .arg(SqliteBounds::kMaxLength / (1024 * 1024))};
        throw Failure{QStringLiteral("damaged database: %1: %2").arg(what, error.text().simplified())};
    }

    // what: the table the statement reads, for the message.
    QSqlQuery run(const QString &what, const QString &statement) const
    {
        if (control.stop())
            throw Failure{searchLoadCancelledText()};
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(statement))
            fail(what, query.lastError());
        return query;
    }
};

std::optional<qint64> number(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        if (bytes.size() != 8)
            return std::nullopt;
        return qFromLittleEndian<qint64>(bytes.constData());
    }
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QString text(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

struct Pending {
    ThumbnailCacheId id{};
    bool hasId = false;
    QString pathDisplay, url;
    IndexedFile file;
};

void flush(SearchIndex &index, Pending &p)
{
    if (p.hasId) {
        p.file.path = p.pathDisplay.isEmpty() ? p.url : p.pathDisplay;
        index.add(p.id, std::move(p.file));
    }
    p = Pending{};
}

void take(Pending &p, Property property, const QVariant &value)
{
    switch (property) {
    case Property::CacheId: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.size() == 8) {
            std::copy(bytes.cbegin(), bytes.cend(), p.id.begin());
            p.hasId = true;
        }
        break;
    }
    case Property::PathDisplay: p.pathDisplay = text(value); break;
    case Property::Url: p.url = text(value); break;
    case Property::FileName: p.file.fileName = text(value); break;
    case Property::Size: p.file.size = number(value).value_or(-1); break;
    case Property::DateModified: p.file.modified = number(value).value_or(0); break;
    }
}

// Rows between reports of progress (and looks at whether the caller cancelled).
constexpr qint64 kRowsPerReport = 4096;

void readStore(const Reader &r, const QString &table, SearchIndex &index)
{
    QHash<qint64, Property> columns;
    const QString metadata = table + QStringLiteral("_Metadata");
    QSqlQuery names = r.run(metadata, QStringLiteral("SELECT Id, Name FROM %1").arg(metadata));
    while (names.next())
        for (const Wanted &w : kWanted)
            if (names.value(1).toString() == QLatin1String(w.name))
                columns.insert(names.value(0).toLongLong(), w.property);
    if (names.lastError().isValid())
        r.fail(metadata, names.lastError());
    if (std::find(columns.cbegin(), columns.cend(), Property::CacheId) == columns.cend())
        return;
    QStringList ids;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        ids << QString::number(it.key());
    // The table's key is (WorkId, ColumnId): in this order every file's properties come together.
    QSqlQuery rows = r.run(table, QStringLiteral("SELECT WorkId, ColumnId, Value FROM %1 WHERE ColumnId IN (%2) ORDER BY WorkId")
                               .arg(table, ids.join(QLatin1Char(','))));
    Pending p;
    qint64 workId = -1, read = 0;
    while (rows.next()) {
        if (++read % kRowsPerReport == 0)
            r.control.report(index.size(), 0);
        const qint64 w = rows.value(0).toLongLong();
        if (w != workId) {
            flush(index, p);
            workId = w;
            p.file.workId = w;
        }
        take(p, columns.value(rows.value(1).toLongLong()), rows.value(2));
    }
    if (rows.lastError().isValid())
        r.fail(table, rows.lastError());
    flush(index, p);
}

// One entry of the schema table.
struct SchemaEntry {
    QString type;
    qint64 rootPage = 0;
};

// Only a table whose rows lie in the file as they are is read: a view runs a query the file
// brings (a recursive one never ends), a virtual table runs a module's code, and a generated
// or hidden column computes its value (zeroblob(900000000) is one such value). The reason a
// table is refused, or nothing.
QString refusal(const Reader &r, const QMultiHash<QString, SchemaEntry> &schema, const QString &table)
{
    // Names are matched without regard to case, as the engine resolves them.
    const QList<SchemaEntry> entries = schema.values(table.toLower());
    if (entries.isEmpty())
        return QStringLiteral("no table %1").arg(table);
    if (entries.size() != 1 || entries.first().type != QLatin1String("table"))
        return QStringLiteral("%1 is a %2, not a table").arg(table, entries.first().type);
    if (entries.first().rootPage <= 0)
        return QStringLiteral("%1 is a virtual table").arg(table);
    QSqlQuery columns = r.run(table, QStringLiteral("PRAGMA table_xinfo(\"%1\")").arg(table));
    while (columns.next())
        if (columns.value(6).toInt() != 0)
            return QStringLiteral("%1 has a generated or hidden column (%2)").arg(table, columns.value(1).toString().left(64));
    if (columns.lastError().isValid())
        r.fail(table, columns.lastError());
    return {};
}

void readDatabase(const Reader &r, SearchIndex &index)
{
    QMultiHash<QString, SchemaEntry> schema;
    QStringList tables;
    const QString master = QStringLiteral("sqlite_master");
    QSqlQuery entries = r.run(master, QStringLiteral("SELECT type, name, rootpage FROM sqlite_master"));
    while (entries.next()) {
        const QString type = entries.value(0).toString(), name = entries.value(1).toString();
        schema.insert(name.toLower(), {type, entries.value(2).toLongLong()});
        if (kStoreTable.match(name).hasMatch() && type == QLatin1String("table"))
            tables << name;
    }
    if (entries.lastError().isValid())
        r.fail(master, entries.lastError());
    if (tables.isEmpty())
        throw Failure{QStringLiteral("not a Windows Search database: no SystemIndex property store")};
    for (const QString &table : tables)
        for (const QString &needed : {table, table + QStringLiteral("_Metadata")})
            if (const QString why = refusal(r, schema, needed); !why.isEmpty())
                throw Failure{QStringLiteral("not a Windows Search database: ") + why};
    for (const QString &table : tables)
        readStore(r, table, index);
}

qint64 sizeOf(const QString &path)
{
    struct stat st {};
    return statPath(path, &st) == 0 ? qint64(st.st_size) : 0;
}

bool hasLog(const QString &path)
{
    return sizeOf(path + QStringLiteral("-wal")) > 0;
}

// Where and how the engine opens the database.
struct Opening {
    std::optional<QTemporaryDir> copy; // the private copy, when the database has a log
    QString uri, options;
};

// The log holds changes not yet in the database: the engine would write beside the evidence
// to apply them, so it gets a private copy of both to do that in. Without a log nothing needs
// writing: the evidence is opened read-only and immutable, which keeps the engine from even
// locking it. False when the copy cannot be made.
bool prepareOpening(const QString &path, const QString &workFolder, Opening &o)
{
    QString opened = path;
    o.options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY");
    if (hasLog(path)) {
        o.copy.emplace(workFolder + QStringLiteral("/search-db-XXXXXX"));
        const QString copied = o.copy->filePath(QStringLiteral("Windows.db"));
        const QString log = QStringLiteral("-wal");
        if (!o.copy->isValid() || !QFile::copy(path, copied) || !QFile::copy(path + log, copied + log))
            return false;
        QFile::setPermissions(copied, QFile::ReadOwner | QFile::WriteOwner);
        QFile::setPermissions(copied + log, QFile::ReadOwner | QFile::WriteOwner);
        opened = copied;
        o.options = QStringLiteral("QSQLITE_OPEN_URI");
    }
    // Made from the path's own bytes, each one percent-encoded but the separators: the engine
    // decodes them back to those bytes, where a URL made from text would spell a byte that is
    // no UTF-8 as U+FFFD.
    o.uri = QStringLiteral("file:") + QString::fromLatin1(pathBytes(opened).toPercentEncoding("/"));
    if (!o.copy)
        o.uri += QStringLiteral("?immutable=1");
    return true;
}

// Reads through the named connection; what went wrong, or nothing.
QString readOpened(const QString &connection, const Opening &o, qint64 fileSize, const SearchLoadControl &control, SearchIndex &index)
{
    // Declared before the connection: the engine calls the bounds until the connection closes.
    SqliteBounds bounds(fileSize, control);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    if (!db.isValid())
        return QStringLiteral("Qt's SQLite driver is missing");
    db.setDatabaseName(o.uri);
    db.setConnectOptions(o.options);
    if (!db.open())
        return QStringLiteral("damaged database: open: %1").arg(db.lastError().text().simplified());
    QString error = bounds.attach(db);
    if (error.isEmpty()) {
        try {
            readDatabase(Reader{db, bounds, control}, index);
        } catch (const Failure &f) {
            error = f.text;
        }
    }
    db.close();
    return error;
}

} // namespace

SearchIndexLoad loadWindowsDb(const QString &path, const QString &workFolder, const SearchLoadControl &control)
{
    auto index = std::make_shared<SearchIndex>();
    index->sourcePath = path;
    index->formatName = QStringLiteral("SQLite");
    static std::atomic<int> serial{0};
    const QString connection = QStringLiteral("glintra-search-%1").arg(serial++);
    QString error;
    {
        Opening opening;
        if (!prepareOpening(path, workFolder, opening))
            return {nullptr, QStringLiteral("cannot make a private copy of the database and its log in %1").arg(workFolder)};
        error = readOpened(connection, opening, sizeOf(path), control, *index);
    }
    QSqlDatabase::removeDatabase(connection);
    if (!error.isEmpty())
        return {nullptr, error, error == searchLoadCancelledText()};
    return {std::move(index), {}};
}

} // namespace glintra
