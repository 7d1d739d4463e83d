// An index database, first through the walk alone (every layout's walk over the input as it
// is, without a viewer state), then as the viewer opens it, with caches beside it so that the lookups run:
// the rows, every row's image from the largest cached size, the selection of the first rows
// and every size of the first. The input runs as it is and once as each generation (its
// signature and version written over it). The caches beside it are the same bytes made a
// cache of the index's generation, so the offsets the fuzzer puts in the index land in bytes
// it also controls; the last input byte leaves out some sizes, so missing databases are met too.

#include "fuzz_support.h"
#include "harnesses.h"
#include "core/byte_source.h"
#include "formats/thumbcache/file_kind.h"
#include "formats/thumbcache/index_walk.h"
#include "model/viewer_state.h"
#include "viewer/cache_lookup.h"
#include "viewer/open_document.h"

#include <QFileInfo>

namespace glintra::fuzz {

namespace {

struct IndexForm {
    int signatureAt; // -1: the input as it is
    quint8 version;
};
// Windows 8.1 and 10 keep their sizes in order behind a header of their own.
constexpr IndexForm kIndexForms[] = {{-1, 0}, {0, 20}, {0, 21}, {4, 30}, {4, 31}, {4, 32}};

QByteArray inForm(const QByteArray &input, IndexForm form)
{
    QByteArray bytes = input;
    if (form.signatureAt < 0)
        return bytes;
    if (form.signatureAt > 0)
        bytes.replace(0, form.signatureAt, QByteArray(form.signatureAt, '\0'));
    bytes.replace(form.signatureAt, 4, "IMMM");
    bytes[form.signatureAt + 4] = char(form.version);
    return bytes;
}

void writeCachesBeside(ScratchFiles &files, const QString &indexPath, const QByteArray &bytes, const IndexLayout &layout)
{
    QByteArray cache = bytes;
    cache.replace(0, 4, "CMMM");
    cache[4] = char(cacheLayoutForIndex(layout).versions[0]);
    const QString written = files.write(QStringLiteral("companion.bin"), cache);
    if (written.isEmpty())
        return;
    const QString prefix = cachePrefixForIndex(indexPath);
    const quint8 leftOut = quint8(bytes.back());
    for (size_t n = 0; n < layout.sizes.size(); ++n)
        if (!(leftOut & (1u << (n % 8))))
            files.link(written, QFileInfo(cacheFileForSlot(ScratchFiles::folder(), prefix, layout.sizes[n])).fileName());
}

void openAsIndex(const QByteArray &bytes)
{
    ScratchFiles files;
    const QString path = files.write(QStringLiteral("thumbcache_idx.db"), bytes);
    if (path.isEmpty())
        return;
    const ThumbFileKind kind = classifySignature(asBytes(bytes), bytes.size());
    if (kind.index)
        writeCachesBeside(files, path, bytes, *kind.index);
    ViewerState state;
    OpenDocument(state, path);
    exerciseDocument(state);
}

// Every layout's walk over the bytes: each listed entry lies in a whole slot of the file, in
// order, and the counts agree with the entries.
void walkAsEveryLayout(const QByteArray &bytes)
{
    ScratchFiles files;
    const QString path = files.write(QStringLiteral("walked_idx.db"), bytes);
    if (path.isEmpty())
        return;
    const ByteSource file(path);
    for (const IndexLayout &layout : kIndexLayouts) {
        IndexWalkCallbacks callbacks;
        qint64 last = -1;
        int past = 0;
        callbacks.onEntry = [&](const ListedIndexEntry &e) {
            if (e.offset <= last || e.offset + layout.entryLength > file.size() || (e.offset - layout.headerLength) % layout.entryLength)
                __builtin_trap();
            last = e.offset;
            past += e.pastStatedCount ? 1 : 0;
        };
        const IndexWalkResult w = walkIndex(file, layout, callbacks);
        if (w.pastStatedCount != past || w.pastStatedCount > w.listed)
            __builtin_trap();
    }
}

} // namespace

int fuzzIndex(const uint8_t *data, size_t size)
{
    const QByteArray input = inputBytes(data, size);
    walkAsEveryLayout(input);
    for (const IndexForm form : kIndexForms) {
        // The version byte must lie inside the input; growing it would change what was found.
        if (form.signatureAt >= 0 && input.size() <= form.signatureAt + 4)
            continue;
        const QByteArray bytes = inForm(input, form);
        if (form.signatureAt < 0 || bytes != input)
            openAsIndex(bytes);
    }
    return 0;
}

} // namespace glintra::fuzz
