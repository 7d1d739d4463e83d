#include "viewer/detect_file.h"

#include "core/byte_source.h"
#include "model/viewer_state.h"
#include "viewer/document_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace glintra {

namespace {

// The version of an index no row reads: the 32-bit field after "IMMM" (at 0 or at 4).
quint32 indexVersion(Bytes head)
{
    const size_t at = hasAsciiTag(head, 0, "IMMM") ? 4 : 8;
    return head.size() >= at + 4 ? decodeLE(head.subspan(at), 4) : 0;
}

} // namespace

QString openFailureReason(int errorNumber)
{
    switch (errorNumber) {
    case 0: return {};
    case ENOENT:
    case ENOTDIR: return QStringLiteral("No such file");
    case EISDIR: return QStringLiteral("Is a folder");
    case EACCES:
    case EPERM: return QStringLiteral("Permission denied");
    case ByteSource::kNotAFile: return QStringLiteral("not a regular file or a disk");
    default: return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

QString unsupportedVersionReason(FileFormat format, quint32 version)
{
    return QStringLiteral("%1 format version %2 is not supported yet")
        .arg(format == FileFormat::Cache ? QStringLiteral("cache") : QStringLiteral("index"))
        .arg(version);
}

bool layoutNamesVersion(const std::array<quint8, 4> &versions, quint32 version)
{
    return version != 0 && std::find(versions.begin(), versions.end(), version) != versions.end();
}

ThumbFileKind DetectThumbnailFile(ViewerState &state, const QString &path)
{
    ByteSource file;
    if (!file.open(path)) {
        // The open's size query has logged the failure, with the same reason.
        state.emptyList = {openFailureReason(file.errorNumber()), true};
        return ThumbFileKind::NotRecognised;
    }
    const Bytes head = file.view(0, kSignatureBytes);
    const ThumbFileKind kind = classifySignature(head, file.size());
    if (kind == ThumbFileKind::CompoundDocument && file.size() > kCompoundHeaderSummaryLength)
        ShowCompoundFileHeader(state, file.view(0, kCompoundHeaderSummaryLength));
    if (kind == ThumbFileKind::OtherIndex)
        state.emptyList = {unsupportedVersionReason(FileFormat::Index, indexVersion(head)), true};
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
