// A Recycle Bin index (INFO2) as the folder search meets it: the input is written as an INFO2 in
// a folder whose name marks it a Recycle Bin, beside deleted files of the names its first
// records would give, and read as the search reads it; then every record is walked again with
// the deleted file's name made of it, which must name a file in that folder.

#include "fuzz_support.h"
#include "harnesses.h"

#include "core/byte_source.h"
#include "formats/recyclebin/info2.h"
#include "search/folder_walk.h"

#include <cstdlib>

namespace glintra::fuzz {

int fuzzInfo2(const uint8_t *data, size_t size)
{
    ScratchFiles files;
    // "RECYCLER" in the name, as a Recycle Bin folder would carry it in the path.
    const QString path = files.write(QStringLiteral("RECYCLER.INFO2"), inputBytes(data, size));
    if (path.isEmpty())
        return 0;
    for (const char *name : {"DC1.db", "DC5.db", "DA0.DB", "DC1"})
        files.write(QLatin1String(name), QByteArrayLiteral("deleted"));
    readRecycleBinIndex(path, [&](TdbList row) {
        if (!row.fullPath.startsWith(ScratchFiles::folder() + QLatin1Char('/')) || row.fullPath.count(QLatin1Char('/')) != path.count(QLatin1Char('/')))
            std::abort(); // a row outside the index's folder
    });
    ByteSource file(path, ByteSource::Access::PlainReads);
    forEachInfo2Record(file, [](const Info2Record &record) {
        const QString name = deletedFileName(record);
        if (name.contains(QLatin1Char('/')) || name == QLatin1String("..") || record.formerPath.size() > kInfo2PathLength)
            std::abort();
        return true;
    });
    return 0;
}

} // namespace glintra::fuzz
