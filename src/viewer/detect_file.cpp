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

QString openFailureReason(int errorNumber, const UiTexts &texts)
{
    switch (errorNumber) {
    case 0: return {};
    case ENOENT:
    case ENOTDIR: return texts(TxtNoSuchFile);
    case EISDIR: return texts(TxtIsAFolder);
    case EACCES:
    case EPERM: return texts(TxtPermissionDenied);
    case ByteSource::kNotAFile: return texts(TxtNotAFileOrDisk);
    default: return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

QString openFailureReason(int errorNumber)
{
    static const UiTexts english;
    return openFailureReason(errorNumber, english);
}

QString unsupportedVersionReason(const UiTexts &texts, FileFormat format, quint32 version)
{
    return texts(format == FileFormat::Cache ? TxtCacheVersionUnsupported : TxtIndexVersionUnsupported).arg(version);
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
        state.emptyList = {openFailureReason(file.errorNumber(), state.texts), true};
        return ThumbFileKind::NotRecognised;
    }
    const Bytes head = file.view(0, kSignatureBytes);
    const ThumbFileKind kind = classifySignature(head, file.size());
    if (kind == ThumbFileKind::CompoundDocument && file.size() > kCompoundHeaderSummaryLength)
        ShowCompoundFileHeader(state, file.view(0, kCompoundHeaderSummaryLength));
    if (kind == ThumbFileKind::OtherIndex)
        state.emptyList = {unsupportedVersionReason(state.texts, FileFormat::Index, indexVersion(head)), true};
    // A cache whose header cannot be read is not a cache after all.
    if (!documentReader(kind).readOnDetection(state, file))
        return ThumbFileKind::NotRecognised;
    return kind;
}

void ShowCompoundFileHeader(ViewerState &state, Bytes header)
{
    struct Field {
        qint64 at, length;
        const char *name;
    };
    // In the order the tree shows them: the mini-FAT and DIFAT pairs come count first.
    static constexpr Field kFields[] = {
        {0, 8, "signature"},
        {8, 16, "class id"},
        {24, 2, "minor version"},
        {26, 2, "major version"},
        {28, 2, "byte order"},
        {30, 2, "sector shift"},
        {32, 2, "mini sector shift"},
        {34, 10, "reserved and directory sector count"},
        {44, 4, "FAT sector count"},
        {48, 4, "first directory sector"},
        {52, 4, "transaction signature"},
        {56, 4, "mini stream cutoff"},
        {64, 4, "mini FAT sector count"},
        {60, 4, "first mini FAT sector"},
        {72, 4, "DIFAT sector count"},
        {68, 4, "first DIFAT sector"},
    };
    DetailsNode &root = state.fileDetails.addRoot(state.ui(TxtFileHeader),
                                                  fieldAt(QStringLiteral("compound file header"), 0, qint64(header.size())));
    for (const Field &f : kFields) {
        const Bytes bytes = header.subspan(size_t(f.at), size_t(f.length));
        const QString text = f.length == 2 ? valueText16(quint16(decodeLE(bytes, 2)))
                             : f.length == 4 ? valueText32(decodeLE(bytes, 4))
                                             : hexBytesText(bytes);
        root.addChild(text, fieldAt(QLatin1String(f.name), f.at, f.length));
    }
    state.fileDetails.changed();
}

} // namespace glintra
