// One thumbnail stream of a Thumbs.db written on a network share, as the viewer meets it: the
// input is the stream's bytes, put into a compound file without a Catalog under two share
// names (the second stream cut to half), and into an XP Thumbs.db beside its Catalog, once as a
// share stream and once as a numbered stream no entry names. Each file is opened, every row's
// picture and bytes read and the first rows selected: the listing, the header in the details
// and the decoding of both kinds of unnamed stream. The fuzzer works on the stream itself, not
// on the compound file around it.

#include "fuzz_support.h"
#include "harnesses.h"
#include "model/viewer_state.h"
#include "viewer/open_document.h"

#include "thumbsdb_writer.h"

namespace glintra::fuzz {

namespace {

namespace fx = glintra::fixtures;

void openAsThumbsDb(const fx::NamedStreams &streams)
{
    ScratchFiles files;
    const QString path = ScratchFiles::folder().isEmpty() ? QString() : ScratchFiles::folder() + QStringLiteral("/Thumbs.db");
    if (path.isEmpty() || !fx::writeLargeCompoundFile(path, streams))
        return;
    ViewerState state;
    OpenDocument(state, path);
    exerciseDocument(state);
}

} // namespace

int fuzzShareStream(const uint8_t *data, size_t size)
{
    const QByteArray stream = inputBytes(data, size);
    openAsThumbsDb({{QStringLiteral("256_65ad275398e897c8"), stream}, {QStringLiteral("96_878189017faa08c"), stream.left(stream.size() / 2)}});
    // The smallest XP Thumbs.db: one catalog entry and its stream.
    static const fx::NamedStreams xp = fx::thumbsDbStreams(fx::standardThumbsDb(0x10, 7, 1));
    fx::NamedStreams beside = xp;
    beside.emplace_back(QStringLiteral("256_1f"), stream);
    beside.emplace_back(QStringLiteral("77"), stream);
    openAsThumbsDb(beside);
    return 0;
}

} // namespace glintra::fuzz
