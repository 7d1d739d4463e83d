#include "formats/searchdb/windows_db.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <atomic>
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

// Table names come from the file: only names of this form ever reach a statement.
const QRegularExpression kStoreTable(QStringLiteral("^SystemIndex_[0-9]{1,9}_PropertyStore$"));

QString sqlFailure(const QString &what, const QSqlError &error)
{
    return QStringLiteral("damaged database: %1: %2").arg(what, error.text().simplified());
}

QSqlQuery run(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(statement))
        throw Failure{sqlFailure(statement.section(QLatin1Char(' '), 0, 3), query.lastError())};
    return query;
}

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

void readStore(QSqlDatabase &db, const QString &table, SearchIndex &index)
{
    QHash<qint64, Property> columns;
    QSqlQuery names = run(db, QStringLiteral("SELECT Id, Name FROM %1_Metadata").arg(table));
    while (names.next())
        for (const Wanted &w : kWanted)
            if (names.value(1).toString() == QLatin1String(w.name))
                columns.insert(names.value(0).toLongLong(), w.property);
    if (std::find(columns.cbegin(), columns.cend(), Property::CacheId) == columns.cend())
        return;
    QStringList ids;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        ids << QString::number(it.key());
    // The table's key is (WorkId, ColumnId): in this order every file's properties come together.
    QSqlQuery rows = run(db, QStringLiteral("SELECT WorkId, ColumnId, Value FROM %1 WHERE ColumnId IN (%2) ORDER BY WorkId")
                                 .arg(table, ids.join(QLatin1Char(','))));
    Pending p;
    qint64 workId = -1;
    while (rows.next()) {
        const qint64 w = rows.value(0).toLongLong();
        if (w != workId) {
            flush(index, p);
            workId = w;
            p.file.workId = w;
        }
        const QVariant value = rows.value(2);
        switch (columns.value(rows.value(1).toLongLong())) {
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
    if (rows.lastError().isValid())
        throw Failure{sqlFailure(table, rows.lastError())};
    flush(index, p);
}

void readDatabase(QSqlDatabase &db, SearchIndex &index)
{
    QStringList tables;
    QSqlQuery master = run(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (master.next())
        if (const QString name = master.value(0).toString(); kStoreTable.match(name).hasMatch())
            tables << name;
    if (tables.isEmpty())
        throw Failure{QStringLiteral("not a Windows Search database: no SystemIndex property store")};
    for (const QString &table : tables)
        readStore(db, table, index);
}

bool hasLog(const QString &path)
{
    return QFile(path + QStringLiteral("-wal")).size() > 0;
}

} // namespace

SearchIndexLoad loadWindowsDb(const QString &path, const QString &workFolder)
{
    auto index = std::make_shared<SearchIndex>();
    index->sourcePath = path;
    index->formatName = QStringLiteral("SQLite");
    static std::atomic<int> serial{0};
    const QString connection = QStringLiteral("glintra-search-%1").arg(serial++);
    QString error;
    {
        // The log holds changes not yet in the database: the engine would write beside the
        // evidence to apply them, so it gets a private copy of both to do that in.
        std::optional<QTemporaryDir> copy;
        QString opened = path;
        QString options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY");
        if (hasLog(path)) {
            copy.emplace(workFolder + QStringLiteral("/search-db-XXXXXX"));
            const QString copied = copy->filePath(QStringLiteral("Windows.db"));
            if (!copy->isValid() || !QFile::copy(path, copied) || !QFile::copy(path + QStringLiteral("-wal"), copied + QStringLiteral("-wal")))
                return {nullptr, QStringLiteral("cannot make a private copy of the database and its log in %1").arg(workFolder)};
            QFile::setPermissions(copied, QFile::ReadOwner | QFile::WriteOwner);
            QFile::setPermissions(copied + QStringLiteral("-wal"), QFile::ReadOwner | QFile::WriteOwner);
            opened = copied;
            options = QStringLiteral("QSQLITE_OPEN_URI");
        }
        QUrl uri = QUrl::fromLocalFile(opened);
        // Without a log nothing needs writing: immutable keeps the engine from even locking.
        if (!copy)
            uri.setQuery(QStringLiteral("immutable=1"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        if (!db.isValid()) {
            error = QStringLiteral("Qt's SQLite driver is missing");
        } else {
            db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
            db.setConnectOptions(options);
            if (!db.open()) {
                error = sqlFailure(QStringLiteral("open"), db.lastError());
            } else {
                try {
                    readDatabase(db, *index);
                } catch (const Failure &f) {
                    error = f.text;
                }
                db.close();
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!error.isEmpty())
        return {nullptr, error};
    return {std::move(index), {}};
}

} // namespace glintra
