#pragma once
// The Windows Search database of Windows 11 (Windows.db): SQLite, one row per property of
// each indexed file in SystemIndex_N_PropertyStore(WorkId, ColumnId, Value), the properties
// named in SystemIndex_N_PropertyStore_Metadata.

#include "formats/searchdb/search_index.h"

namespace glintra {

SearchIndexLoad loadWindowsDb(const QString &path, const QString &workFolder);

} // namespace glintra
