/*
 * Walks the tables of an ESE database and hands each record that has an eight-byte cache id to the
 * caller's callback. readWindowsEdbHere opens the file and picks tables by name; readTable maps
 * their columns to properties once, then reads every record through textValue, numberValue and
 * rawValue. Those share valueShape, which tells plain from long values, and twoStepRead, which
 * sizes and fills the buffer. A failure at file, table or column level ends the read with a
 * message, while a value that cannot be read only leaves its field at the default. Library objects
 * sit in owning wrappers, so returns and exceptions free records before their table and the table
 * before its file.
 */
#include "formats/searchdb/windows_edb.h"

#include "core/path_bytes.h"
#include "formats/searchdb/search_values.h"

#include <QtEndian>

#include <libesedb.h>

#include <functional>
#include <memory>
#include <optional>

namespace glintra {

namespace {

// Values beyond this are not paths, names or numbers; they are skipped unread.
constexpr size_t kMaxValue = 256 * 1024;
// Records between reports of progress.
constexpr int kRecordsPerReport = 1024;

// None marks a column nobody needs; readTable drops it before any record is read.
enum class Property { None, WorkId, CacheId, PathDisplay, Url, FileName, Size, DateModified };

// Cuts the name after its first dash, so "4631-System_Size" (dash at 4) is looked up as
// "System_Size". A name without a dash gives -1 and stays whole. The comparison is exact, letter
// case included.
Property propertyFor(QByteArray name)
{
    // Windows 8 to 10 put a build-dependent number in front: "4631-System_ThumbnailCacheId".
    if (const qsizetype dash = name.indexOf('-'); dash > 0)
        name = name.mid(dash + 1);
    static const struct {
        const char *name;
        Property property;
    } kNames[] = {
        {"System_ThumbnailCacheId", Property::CacheId}, {"System_ItemPathDisplay", Property::PathDisplay},
        {"System_ItemUrl", Property::Url},              {"System_FileName", Property::FileName},
        {"System_Size", Property::Size},                {"System_DateModified", Property::DateModified},
        {"WorkID", Property::WorkId},
    };
    for (const auto &n : kNames)
        if (name == n.name)
            return n.property;
    return Property::None;
}

// Owns one libesedb error object and can serve any number of calls in turn, as readTable does
// across its loops.
struct Error {
    libesedb_error_t *e = nullptr;
    ~Error() { reset(); }
    void reset()
    {
        if (e)
            libesedb_error_free(&e);
    }
    // Frees the previous error before lending the slot again, which would otherwise leak it. A
    // message still wanted must be taken with text() before the next call that uses out().
    libesedb_error_t **out()
    {
        reset();
        return &e;
    }
    QString text() const
    {
        if (!e)
            return QStringLiteral("unknown error");
        // Zeroed, so that it reads as an empty string if the library writes nothing.
        char buffer[2048] = {};
        libesedb_error_backtrace_sprint(e, buffer, sizeof buffer);
        // The trace runs from the cause up to the call made here; each line starts with the
        // function that failed. The cause is what the user can act on.
        QString line = QString::fromUtf8(buffer).section(QLatin1Char('\n'), 0, 0).trimmed();
        // The function's name is cut only when no space stands before the first ": ".
        // "some_function: unable to read." becomes "unable to read", while "invalid size: 5" keeps
        // its colon and its start.
        if (const qsizetype colon = line.indexOf(QLatin1String(": ")); colon > 0 && !line.left(colon).contains(QLatin1Char(' ')))
            line = line.mid(colon + 2);
        if (line.endsWith(QLatin1Char('.')))
            line.chop(1);
        return line;
    }
};

// Carries a finished message from readTable or the table loop up to readWindowsEdbHere, which
// returns it as its result.
struct Failure {
    QString text;
};

// Owner of one library object, with the matching free function built into the type. The library
// fills p through its address; p stays null when that call fails, and then nothing is freed.
// Copying is barred because two owners would free the same object.
template <typename T, int (*Free)(T **, libesedb_error_t **)>
struct Handle {
    T *p = nullptr;
    Handle() = default;
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle()
    {
        if (p)
            Free(&p, nullptr);
    }
};
using Table = Handle<libesedb_table_t, libesedb_table_free>;
using Column = Handle<libesedb_column_t, libesedb_column_free>;
using Record = Handle<libesedb_record_t, libesedb_record_free>;
using LongValue = Handle<libesedb_long_value_t, libesedb_long_value_free>;

// Creating the file object and opening it are two steps that can fail apart, so opened records
// whether a close is due. The close has to come before the free, which ends the object.
struct FileHandle {
    libesedb_file_t *p = nullptr;
    bool opened = false;
    ~FileHandle()
    {
        if (opened)
            libesedb_file_close(p, nullptr);
        if (p)
            libesedb_file_free(&p, nullptr);
    }
};

// A column worth reading: entry is its index in the table, which also addresses its value in each
// record.
struct ColumnUse {
    int entry = 0;
    Property property = Property::None;
    quint32 type = 0;
};

bool isText(quint32 type)
{
    return type == LIBESEDB_COLUMN_TYPE_TEXT || type == LIBESEDB_COLUMN_TYPE_LARGE_TEXT;
}

// The library reads in two steps: the size (sizeOf), then the bytes into a buffer of that size
// (fill). Nothing for an empty or oversized value, or when either step fails.
template <typename SizeType, typename SizeOf, typename Fill>
std::optional<QByteArray> twoStepRead(SizeOf sizeOf, Fill fill, size_t limit = kMaxValue)
{
    Error error;
    SizeType size = 0;
    // The library's calls return 1 for success. The limit is checked before the buffer is
    // allocated, so a huge stated size costs no memory.
    if (sizeOf(&size, error.out()) != 1 || size == 0 || size > limit)
        return std::nullopt;
    // Left unfilled because fill overwrites it; when fill fails the buffer is dropped unread.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (fill(reinterpret_cast<uint8_t *>(bytes.data()), size_t(size), error.out()) != 1)
        return std::nullopt;
    return bytes;
}

// A name or a text the library gives as UTF-8 with its end-of-string character.
QByteArray withoutTerminator(const std::optional<QByteArray> &utf8)
{
    // Building from a plain char pointer stops at the first zero byte, which drops the terminator.
    // QByteArray keeps a zero behind its data, so the scan ends even if the library wrote none. A
    // failed read becomes an empty name.
    return utf8 ? QByteArray(utf8->constData()) : QByteArray();
}

// The value's flags, and for a long value its handle; false for a multi-valued value or when
// the library cannot say.
bool valueShape(libesedb_record_t *record, int entry, quint8 &flags, LongValue &lv)
{
    Error error;
    flags = 0;
    if (libesedb_record_get_value_data_flags(record, entry, &flags, error.out()) != 1 || (flags & LIBESEDB_VALUE_FLAG_MULTI_VALUE))
        return false;
    // For an ordinary value lv.p stays null, and the callers test that to choose between the
    // long-value functions and the record's own. The caller's LongValue owns the handle.
    return !(flags & LIBESEDB_VALUE_FLAG_LONG_VALUE) || libesedb_record_get_long_value(record, entry, &lv.p, error.out()) == 1;
}

// The value's bytes as stored, long values gathered from their own tree; nothing for an
// empty, multi-valued or oversized value.
std::optional<QByteArray> rawValue(libesedb_record_t *record, int entry, quint8 &flags)
{
    LongValue lv;
    if (!valueShape(record, entry, flags, lv))
        return std::nullopt;
    // The long-value size call takes a 64-bit size where the record's call takes size_t, hence the
    // different template argument.
    if (lv.p)
        return twoStepRead<size64_t>(std::bind_front(libesedb_long_value_get_data_size, lv.p),
                                     std::bind_front(libesedb_long_value_get_data, lv.p));
    return twoStepRead<size_t>(std::bind_front(libesedb_record_get_value_data_size, record, entry),
                               std::bind_front(libesedb_record_get_value_data, record, entry));
}

// Text columns go through the library, which knows their code page and the engine's
// compression; Windows Search keeps most strings in binary columns, decoded here.
QString textValue(libesedb_record_t *record, const ColumnUse &column, bool legacy)
{
    // Any value that is missing, oversized or cannot be decoded comes back as an empty string,
    // which readTable treats as absent.
    quint8 flags = 0;
    if (isText(column.type)) {
        LongValue lv;
        if (!valueShape(record, column.entry, flags, lv))
            return {};
        if (lv.p)
            return QString::fromUtf8(withoutTerminator(twoStepRead<size_t>(std::bind_front(libesedb_long_value_get_utf8_string_size, lv.p),
                                                                          std::bind_front(libesedb_long_value_get_utf8_string, lv.p))));
        return QString::fromUtf8(withoutTerminator(twoStepRead<size_t>(std::bind_front(libesedb_record_get_value_utf8_string_size, record, column.entry),
                                                                      std::bind_front(libesedb_record_get_value_utf8_string, record, column.entry))));
    }
    const auto bytes = rawValue(record, column.entry, flags);
    if (!bytes)
        return {};
    // Tested before the compression flag: in the legacy table every binary string goes through the
    // legacy decoder, whatever its flags say.
    if (legacy)
        return decodeLegacySearchString(*bytes).value_or(QString());
    if (flags & LIBESEDB_VALUE_FLAG_COMPRESSED)
        return decompressEseText(*bytes).value_or(QString());
    return textFromUtf16Le(*bytes);
}

// Sizes and dates: eight bytes, little-endian in typed columns, big-endian in the binary
// columns of SystemIndex_0A.
std::optional<qint64> numberValue(libesedb_record_t *record, const ColumnUse &column, bool legacy)
{
    quint8 flags = 0;
    const auto bytes = rawValue(record, column.entry, flags);
    // Compressed bytes are not the number itself, even if there happen to be eight of them.
    if (!bytes || bytes->size() != 8 || (flags & LIBESEDB_VALUE_FLAG_COMPRESSED))
        return std::nullopt;
    const bool bigEndian = legacy && (column.type == LIBESEDB_COLUMN_TYPE_BINARY_DATA || column.type == LIBESEDB_COLUMN_TYPE_LARGE_BINARY_DATA);
    // The order matters: 00 00 00 00 00 00 01 00 is 256 read big-endian but 281474976710656 read
    // little-endian.
    return bigEndian ? qFromBigEndian<qint64>(bytes->constData()) : qFromLittleEndian<qint64>(bytes->constData());
}

// Byte limit for table and column names. A longer name reads as empty and so matches no table or
// property.
constexpr size_t kMaxName = 1024;

QByteArray utf8Name(libesedb_column_t *column)
{
    return withoutTerminator(twoStepRead<size_t>(std::bind_front(libesedb_column_get_utf8_name_size, column),
                                                 std::bind_front(libesedb_column_get_utf8_name, column), kMaxName));
}

// Works in two passes: the columns are matched once, then each record is read only at those
// entries. Throws Failure when the columns or the record count cannot be had.
void readTable(libesedb_table_t *table, bool legacy, const EdbFound &found, const EdbProgress &progress)
{
    Error error;
    int columnCount = 0;
    if (libesedb_table_get_number_of_columns(table, &columnCount, 0, error.out()) != 1)
        throw Failure{QStringLiteral("damaged ESE database: %1").arg(error.text())};
    std::vector<ColumnUse> used;
    bool hasId = false;
    for (int c = 0; c < columnCount; ++c) {
        Column column;
        if (libesedb_table_get_column(table, c, &column.p, 0, error.out()) != 1)
            throw Failure{QStringLiteral("damaged ESE database: %1").arg(error.text())};
        const Property property = propertyFor(utf8Name(column.p));
        if (property == Property::None)
            continue;
        ColumnUse use{c, property, 0};
        libesedb_column_get_type(column.p, &use.type, error.out());
        hasId = hasId || property == Property::CacheId;
        used.push_back(use);
    }
    // Without a cache id column no record could be reported, so the records are not touched. The
    // caller still counts the table as seen, so this is no error.
    if (!hasId)
        return;
    int recordCount = 0;
    if (libesedb_table_get_number_of_records(table, &recordCount, error.out()) != 1)
        throw Failure{QStringLiteral("damaged ESE database: %1").arg(error.text())};
    // The first message is copied out because the shared error is reset by the next library call.
    int unreadable = 0;
    QString firstProblem;
    for (int r = 0; r < recordCount; ++r) {
        // The callback may be empty. Calls come at records 0, 1024, 2048 and so on, so the full
        // count itself is not reported.
        if (progress && r % kRecordsPerReport == 0)
            progress(r, recordCount);
        Record record;
        // One bad record is skipped and counted, so the rest of the table is still delivered.
        if (libesedb_table_get_record(table, r, &record.p, error.out()) != 1) {
            if (firstProblem.isEmpty())
                firstProblem = error.text();
            ++unreadable;
            continue;
        }
        // Declared inside the loop so that a record lacking a value cannot inherit it from the one
        // before.
        ThumbnailCacheId id{};
        bool hasValue = false;
        QString pathDisplay, url;
        IndexedFile file;
        for (const ColumnUse &column : used) {
            switch (column.property) {
            case Property::CacheId: {
                quint8 flags = 0;
                // The id is copied in stored byte order, with no swap for either table kind. Any
                // other length leaves the record without an id.
                if (const auto bytes = rawValue(record.p, column.entry, flags); bytes && bytes->size() == 8) {
                    std::copy(bytes->cbegin(), bytes->cend(), id.begin());
                    hasValue = true;
                }
                break;
            }
            case Property::PathDisplay: pathDisplay = textValue(record.p, column, legacy); break;
            case Property::Url: url = textValue(record.p, column, legacy); break;
            case Property::FileName: file.fileName = textValue(record.p, column, legacy); break;
            // -1 keeps an unknown size apart from a real size of 0.
            case Property::Size: file.size = numberValue(record.p, column, legacy).value_or(-1); break;
            case Property::DateModified: file.modified = numberValue(record.p, column, legacy).value_or(0); break;
            case Property::WorkId: {
                quint8 flags = 0;
                // Unlike sizes and dates this is four bytes, read little-endian in both table
                // kinds.
                if (const auto bytes = rawValue(record.p, column.entry, flags); bytes && bytes->size() == 4)
                    file.workId = qFromLittleEndian<qint32>(bytes->constData());
                break;
            }
            case Property::None: break;
            }
        }
        // The id is what the caller files a record under, so a record without one is dropped
        // whatever else it held.
        if (!hasValue)
            continue;
        // The URL stands in only when the display path is missing or could not be decoded.
        file.path = pathDisplay.isEmpty() ? url : pathDisplay;
        found(id, std::move(file));
    }
    // Some unreadable records among many are a damaged page; none readable is no table at all.
    if (unreadable > 0 && unreadable == recordCount)
        throw Failure{QStringLiteral("damaged ESE database: %1").arg(firstProblem)};
}

} // namespace

// An empty result means success. Files found before a failure have already been passed to the
// callback, so a caller that gets an error may hold part of the list.
QString readWindowsEdbHere(const QByteArray &nativePath, const EdbFound &found, const EdbProgress &progress)
{
    Error error;
    FileHandle file;
    if (libesedb_file_initialize(&file.p, error.out()) != 1)
        return QStringLiteral("cannot read ESE databases: %1").arg(error.text());
    // The library opens for reading only; it never writes to the file.
    if (libesedb_file_open(file.p, nativePath.constData(), libesedb_get_access_flags_read(), error.out()) != 1)
        return QStringLiteral("damaged ESE database: %1").arg(error.text());
    // Set only after the open succeeded; earlier returns free the file object without closing it.
    file.opened = true;
    int tableCount = 0;
    if (libesedb_file_get_number_of_tables(file.p, &tableCount, error.out()) != 1)
        return QStringLiteral("damaged ESE database: %1").arg(error.text());
    bool seen = false;
    try {
        for (int t = 0; t < tableCount; ++t) {
            Table table;
            if (libesedb_file_get_table(file.p, t, &table.p, error.out()) != 1)
                throw Failure{QStringLiteral("damaged ESE database: %1").arg(error.text())};
            const QByteArray name = withoutTerminator(twoStepRead<size_t>(std::bind_front(libesedb_table_get_utf8_name_size, table.p),
                                                                          std::bind_front(libesedb_table_get_utf8_name, table.p), kMaxName));
            // The table's name alone decides how its strings and numbers are decoded.
            const bool legacy = name == "SystemIndex_0A";
            if (!legacy && name != "SystemIndex_PropertyStore")
                continue;
            // Set before reading, so a matching table that yields no files still counts as a
            // Windows Search database.
            seen = true;
            readTable(table.p, legacy, found, progress);
        }
    } catch (const Failure &f) {
        // The table handle was already released as the exception left the loop; the file closes on
        // return.
        return f.text;
    }
    if (!seen)
        return QStringLiteral("not a Windows Search database: no SystemIndex_PropertyStore or SystemIndex_0A table");
    return {};
}

} // namespace glintra
