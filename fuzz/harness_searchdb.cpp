// A Windows Search database as --search-db and the window read it: any bytes as Windows.db,
// with the engine's own checks of a damaged file between them and the reader.

#include "formats/searchdb/search_index.h"
#include "fuzz_support.h"
#include "harnesses.h"

namespace glintra::fuzz {

int fuzzSearchDb(const uint8_t *data, size_t size)
{
    ScratchFiles files;
    const QString path = files.write(QStringLiteral("Windows.db"), inputBytes(data, size));
    if (path.isEmpty())
        return 0;
    const SearchIndexLoad load = loadSearchIndex(path, ScratchFiles::folder());
    if (load.index) {
        // Every file found is looked up once by an id it could be found by.
        ThumbnailCacheId id{};
        for (quint8 b = 0; b < 8; ++b)
            id[b] = b + 1;
        (void)load.index->find(id);
    }
    return 0;
}

} // namespace glintra::fuzz
