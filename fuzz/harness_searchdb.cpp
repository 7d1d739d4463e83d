// A Windows Search database as --search-db and the window read it: any bytes as Windows.db
// (SQLite or ESE by their magic), with the engines' own checks of a damaged file between them
// and the reader; and the same bytes as one stored value for each of the value decoders.

#include "formats/searchdb/search_index.h"
#include "formats/searchdb/search_values.h"
#include "fuzz_support.h"
#include "harnesses.h"

namespace glintra::fuzz {

int fuzzSearchDb(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    if (bytes.size() <= 4096) {
        (void)decompressLzxpress(bytes, 65536);
        (void)decompressEseText(bytes);
        (void)decodeLegacySearchString(bytes);
    }
    ScratchFiles files;
    const QString path = files.write(QStringLiteral("Windows.db"), bytes);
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
