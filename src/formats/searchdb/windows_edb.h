#pragma once
// The Windows Search database of Windows Vista to 10 (Windows.edb), an ESE database read
// through libesedb: the SystemIndex_PropertyStore table of Windows 8 to 10 (columns named
// "<number>-System_..."), or SystemIndex_0A of Vista and 7 (plain names, numbers big-endian,
// strings in the index's own obfuscated form).

#include "formats/searchdb/search_index.h"

#include <QByteArray>

#include <functional>

namespace glintra {

using EdbFound = std::function<void(const ThumbnailCacheId &, IndexedFile)>;
// Records read of the table's count, now and then.
using EdbProgress = std::function<void(qint64 done, qint64 total)>;

// Reads the database at nativePath (the file name's bytes) in this process, telling each file
// found; the text of what went wrong, or nothing. The library has had faults on hostile files:
// only the reader program (glintra3-edb-reader) and the fuzz harness call this.
QString readWindowsEdbHere(const QByteArray &nativePath, const EdbFound &found, const EdbProgress &progress = {});

// Reads the database in the reader program, a process of its own that dies with the caller,
// so that a crash or an endless loop of the library on a hostile file costs only that process
// (edb_reader_process).
SearchIndexLoad loadWindowsEdb(const QString &path, const SearchLoadControl &control);

} // namespace glintra
