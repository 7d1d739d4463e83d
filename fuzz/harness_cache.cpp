// A thumbnail-cache database as the viewer opens it: listed while the detector holds the file
// (and listed again with its entries without image data), then every row's image and the
// selection of the first rows. The input runs as it is, where
// its first bytes choose the generation, and once as each walk (Windows 10's among them): most
// inputs the fuzzer makes would otherwise never get past the signature and version.

#include "fuzz_support.h"
#include "harnesses.h"
#include "model/viewer_state.h"
#include "viewer/open_document.h"

namespace glintra::fuzz {

namespace {

// The version bytes at offset 4 of the Vista, Windows 7 and Windows 8 layouts, and of Windows
// 10, whose kind reads with the Windows 8 walk but shows its own details.
constexpr quint8 kCacheVersions[] = {20, 21, 30, 32};

void openAsCache(const QByteArray &bytes)
{
    ScratchFiles files;
    const QString path = files.write(QStringLiteral("thumbcache_256.db"), bytes);
    if (path.isEmpty())
        return;
    // Once as listed by default, once with the entries the rules pass over listed too.
    for (bool all : {false, true}) {
        ViewerState state;
        state.listEntriesWithoutImage = all;
        OpenDocument(state, path);
        exerciseDocument(state);
    }
}

} // namespace

int fuzzCache(const uint8_t *data, size_t size)
{
    const QByteArray input = inputBytes(data, size);
    openAsCache(input);
    if (input.size() <= 4)
        return 0;
    for (quint8 version : kCacheVersions) {
        QByteArray forced = input;
        forced.replace(0, 4, "CMMM");
        forced[4] = char(version);
        if (forced != input)
            openAsCache(forced);
    }
    return 0;
}

} // namespace glintra::fuzz
