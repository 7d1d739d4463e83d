#pragma once
// The Windows Search database of Windows Vista to 10 (Windows.edb), an ESE database read
// through libesedb: the SystemIndex_PropertyStore table of Windows 8 to 10 (columns named
// "<number>-System_..."), or SystemIndex_0A of Vista and 7 (plain names, numbers big-endian,
// strings in the index's own obfuscated form).

#include "formats/searchdb/search_index.h"

namespace glintra {

SearchIndexLoad loadWindowsEdb(const QString &path);

} // namespace glintra
