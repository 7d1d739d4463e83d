// A thumbnail-cache database, first through the walk alone (no viewer state: every layout's
// walk over the input as it is, each entry's checksums taken as the CLI takes them), then as
// the viewer opens it: listed (and listed again with its entries without image data), every
// row's image and the selection of the first rows. The viewer's open runs the input as it
// is, where its first bytes choose the generation, and once as each walk (Windows 10's among
// them): most inputs the fuzzer makes would otherwise never get past the signature and version.

#include "core/byte_source.h"
#include "formats/thumbcache/cache_walk.h"
#include "formats/thumbcache/entry_checksum.h"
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

// Every layout's walk over the bytes, whatever their version says, with and without the
// entries the rules pass over; the entries and the reason it ended must agree with the file.
void walkAsEveryLayout(const QByteArray &bytes)
{
    ScratchFiles files;
    const QString path = files.write(QStringLiteral("walked.db"), bytes);
    if (path.isEmpty())
        return;
    const ByteSource file(path);
    for (const CacheLayout &layout : kCacheLayouts) {
        for (bool all : {false, true}) {
            CacheWalkCallbacks callbacks;
            qint64 last = -1;
            callbacks.onEntry = [&](const ListedCacheEntry &e) {
                if (e.pos <= last || e.pos + qint64(e.head.size) > file.size())
                    __builtin_trap();
                last = e.pos;
            };
            callbacks.onListedBytes = [](int, Bytes entry, const CacheLayout &l) {
                if (!entry.empty())
                    verifyHeldEntry(entry, l);
            };
            const CacheWalkResult w = walkCache(file, layout, all, callbacks);
            if (w.listed > w.walked || w.withoutImage > w.walked)
                __builtin_trap();
        }
    }
}

} // namespace

int fuzzCache(const uint8_t *data, size_t size)
{
    const QByteArray input = inputBytes(data, size);
    walkAsEveryLayout(input);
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
