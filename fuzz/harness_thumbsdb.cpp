// A Thumbs.db as the viewer opens it: the compound file, the Catalog and its rows, then every
// row's thumbnail stream (raw bitmap, table-less JPEG repaired, complete JPEG) and the
// selection of the first rows.

#include "fuzz_support.h"
#include "harnesses.h"
#include "model/viewer_state.h"
#include "viewer/open_document.h"

namespace glintra::fuzz {

int fuzzThumbsDb(const uint8_t *data, size_t size)
{
    ScratchFiles files;
    const QString path = files.write(QStringLiteral("Thumbs.db"), inputBytes(data, size));
    if (path.isEmpty())
        return 0;
    ViewerState state;
    OpenDocument(state, path);
    exerciseDocument(state);
    return 0;
}

} // namespace glintra::fuzz
