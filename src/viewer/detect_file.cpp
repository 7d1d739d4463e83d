#include "viewer/detect_file.h"

#include "core/byte_source.h"
#include "formats/ole/compound_header.h"
#include "model/viewer_state.h"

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

ThumbFileKind DetectThumbnailFile(DocumentState &document, const UiTexts &texts, const ByteSource &file)
{
    if (!file.isOpen()) {
        // The open's size query has logged the failure, with the same reason.
        document.emptyList = {openFailureReason(file.errorNumber(), texts), true};
        return ThumbFileKind::NotRecognised;
    }
    return classifySignature(file.view(0, kSignatureBytes), file.size());
}

QString otherIndexReason(const UiTexts &texts, const ByteSource &file)
{
    return unsupportedVersionReason(texts, FileFormat::Index, indexVersion(file.view(0, kSignatureBytes)));
}

void ShowCompoundFileHeader(DetailsTree &tree, const UiTexts &texts, const ByteSource &file)
{
    if (file.size() <= kCompoundHeaderFieldsLength)
        return;
    const Bytes header = file.view(0, kCompoundHeaderFieldsLength);
    DetailsNode &root = tree.addRoot(texts(TxtFileHeader), fieldAt(QStringLiteral("compound file header"), 0, qint64(header.size())));
    for (const CompoundHeaderFieldPlace &f : kCompoundHeaderFields) {
        const Bytes bytes = header.subspan(size_t(f.at), size_t(f.length));
        const QString text = f.length == 2 ? valueText16(quint16(decodeLE(bytes, 2)))
                             : f.length == 4 ? valueText32(decodeLE(bytes, 4))
                                             : hexBytesText(bytes);
        root.addChild(text, fieldAt(QLatin1String(f.name), f.at, f.length));
    }
    tree.changed();
}

} // namespace glintra
