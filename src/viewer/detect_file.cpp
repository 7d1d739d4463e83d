#include "viewer/detect_file.h"

#include "core/byte_source.h"
#include "model/viewer_state.h"
#include "viewer/document_reader.h"

namespace glintra {

ThumbFileKind DetectThumbnailFile(ViewerState &state, const QString &path)
{
    ByteSource file;
    if (!file.open(path))
        return ThumbFileKind::NotRecognised;
    const ThumbFileKind kind = classifySignature(file.view(0, kSignatureBytes), file.size());
    if (kind == ThumbFileKind::CompoundDocument && file.size() > kCompoundHeaderSummaryLength)
        ShowCompoundFileHeader(state, file.view(0, kCompoundHeaderSummaryLength));
    // A cache whose header cannot be read is not a cache after all.
    if (!documentReader(kind).readOnDetection(state, file))
        return ThumbFileKind::NotRecognised;
    return kind;
}

void ShowCompoundFileHeader(ViewerState &state, Bytes header)
{
    DetailsNode &root = state.fileDetails.addRoot(state.ui(TxtFileHeader));
    root.addChild(hexBytesText(header.subspan(0, 8)));
    root.addChild(hexBytesText(header.subspan(8, 16)));
    for (size_t off : {24, 26, 28, 30, 32})
        root.addChild(valueText16(quint16(decodeLE(header.subspan(off), 2))));
    root.addChild(hexBytesText(header.subspan(34, 10)));
    for (size_t off : {44, 48, 52, 56, 64, 60, 72, 68})
        root.addChild(valueText32(decodeLE(header.subspan(off), 4)));
    state.fileDetails.changed();
}

} // namespace glintra
