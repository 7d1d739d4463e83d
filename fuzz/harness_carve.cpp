// The carving scanner on any bytes. Its rows must be those of the 10-byte window shifted over
// every byte (the fixture generator's independent reading), with blocks as small as the first
// byte says, so that block boundaries fall everywhere; then the first rows are read back as the
// window and the CLI read them: selected, their pictures and bytes, a copy into a file.

#include "carve_writer.h"
#include "fuzz_support.h"
#include "harnesses.h"
#include "carve/carving_command.h"
#include "model/viewer_state.h"
#include "viewer/document_reader.h"
#include "viewer/range_reader.h"

#include <QImage>

#include <cstdlib>

namespace glintra::fuzz {

namespace {

constexpr int kRowsReadBack = 8;

bool sameRows(const ViewerState &state, const std::vector<fixtures::CarvedRange> &expected)
{
    if (size_t(state.list.rowCount()) != expected.size())
        return false;
    for (size_t i = 0; i < expected.size(); ++i) {
        const TAList &r = *state.list.row(int(i)).record;
        if (fixtures::CarvedRange{r.startOffset, r.endOffset, r.dataSize} != expected[i])
            return false;
    }
    return true;
}

void readBackFirstRows(ViewerState &state)
{
    const int rows = std::min(state.list.rowCount(), kRowsReadBack);
    const auto session = documentReader(state).openSession(state, state);
    const QString copy = ScratchFiles::folder() + QStringLiteral("/copy.jpg");
    for (int row = 0; row < rows; ++row) {
        showListRow(state, row, QSize(640, 480));
        const TAList &record = *state.list.row(row).record;
        QImage picture;
        session->picture(record, picture);
        session->bytes(record);
        if (!ScratchFiles::folder().isEmpty())
            CopySourceRange(state, state, copy, record.startOffset, record.dataSize);
    }
}

} // namespace

int fuzzCarve(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    ScratchFiles files;
    const QString path = files.write(QStringLiteral("carved.bin"), bytes);
    if (path.isEmpty())
        return 0;
    ViewerState state;
    CarveOptions options;
    if (size > 0 && data[0] < 128)
        options.blockSize = 1 + data[0];
    CarveDocument(state, path, options);
    if (!sameRows(state, fixtures::windowScanRanges(bytes)))
        std::abort();
    readBackFirstRows(state);
    return 0;
}

} // namespace glintra::fuzz
