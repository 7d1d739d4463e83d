// A Windows Search database as --search-db and the window read it: any bytes as Windows.db
// (SQLite or ESE by their magic), with the engines' own checks of a damaged file between them
// and the reader; and the same bytes as one stored value for each of the value decoders. An
// ESE file is read here in the process, as the reader program reads it, so that the fuzzer
// sees into libesedb's use; the reader's output goes through the wire form and its parser.

#include "formats/searchdb/edb_wire.h"
#include "formats/searchdb/search_index.h"
#include "formats/searchdb/search_values.h"
#include "formats/searchdb/windows_edb.h"
#include "fuzz_support.h"
#include "harnesses.h"

#include <QFile>

namespace glintra::fuzz {

namespace {

// Every record the bytes hold, until they end or break the form.
void parseWire(const QByteArray &wire)
{
    edbwire::Parser parser;
    parser.feed(wire.constData(), wire.size());
    edbwire::Message message;
    while (parser.next(message) == edbwire::Parser::Result::Message) {
    }
}

void fuzzEdbHere(const QString &path)
{
    QByteArray wire;
    const QString failure = readWindowsEdbHere(QFile::encodeName(path), [&](const ThumbnailCacheId &id, IndexedFile file) {
        edbwire::putFile(wire, id, file);
    });
    edbwire::putFailure(wire, failure);
    parseWire(wire);
}

} // namespace

int fuzzSearchDb(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    if (bytes.size() <= 4096) {
        (void)decompressLzxpress(bytes, 65536);
        (void)decompressEseText(bytes);
        (void)decodeLegacySearchString(bytes);
        // The reader program's output as the parent reads it: no count in it is trusted.
        parseWire(bytes);
    }
    ScratchFiles files;
    const QString path = files.write(QStringLiteral("Windows.db"), bytes);
    if (path.isEmpty())
        return 0;
    if (bytes.size() >= 8 && bytes.mid(4, 4) == QByteArrayLiteral("\xEF\xCD\xAB\x89")) {
        fuzzEdbHere(path);
        return 0;
    }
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
