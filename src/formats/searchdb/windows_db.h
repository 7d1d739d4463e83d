#pragma once
// The Windows Search database of Windows 11 (Windows.db): SQLite, one row per property of
// each indexed file in SystemIndex_N_PropertyStore(WorkId, ColumnId, Value), the properties
// named in SystemIndex_N_PropertyStore_Metadata.

#include "formats/searchdb/search_index.h"

namespace glintra {

// Only real tables are read, under the bounds of sqlite_bounds; a schema that would run code
// of the file's own (views, generated columns) is refused as no Windows Search database.
SearchIndexLoad loadWindowsDb(const QString &path, const QString &workFolder, const SearchLoadControl &control);

} // namespace glintra
