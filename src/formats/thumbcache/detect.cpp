/*
 * Recognises thumbnail files by their first twelve bytes and acts on the result.
 * DetectThumbnailFile opens the path, hands those bytes and the file size to classifySignature and
 * switches on the kind: a compound document gets its header fields shown, a cache is read through
 * the same open file, and an index is only reported. What is shown or read goes into the caller's
 * ViewerState.
 */
#include "formats/thumbcache/detect.h"

#include "core/file_reader.h"
#include "model/viewer_state.h"
#include "viewer/cache_reader.h"

#include <QFile>

#include <cstring>

namespace glintra {

QString thumbFileKindName(ThumbFileKind kind)
{
    // The enum value is the index, so the strings must stay in the order of ThumbFileKind.
    static const char *const names[] = {"NotRecognised", "CompoundDocument", "VistaCache", "Win7Cache", "Win8Cache",
                                        "VistaIndex", "Win7Index", "Win8Index", "OtherIndex"};
    return QString::fromLatin1(names[int(kind)]);
}

namespace {

constexpr unsigned char kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr quint8 kWin7Version = 21;
constexpr quint8 kWin8Version = 30;

// The four-letter signatures ignore the case of ASCII letters.
bool hasTag(Bytes head, size_t offset, const char *tag)
{
    if (head.size() < offset + 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        int c = std::to_integer<int>(head[offset + i]);
        // Only the file's byte is raised to upper case, so tag must be given in capitals: "cmMm"
        // in the file matches "CMMM".
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        if (c != tag[i])
            return false;
    }
    return true;
}

// Does no bounds check; the caller must have made sure that offset lies within head.
quint8 byteAt(Bytes head, size_t offset) { return std::to_integer<quint8>(head[offset]); }

} // namespace

ThumbFileKind classifySignature(Bytes head, qint64 fileSize)
{
    // Makes bytes 0 to 7 readable for the tests below, the version byte at 4 included.
    if (fileSize <= 8 || head.size() < 8)
        return ThumbFileKind::NotRecognised;
    if (std::memcmp(head.data(), kCompoundSignature, 8) == 0)
        return ThumbFileKind::CompoundDocument;
    if (hasTag(head, 0, "CMMM")) {
        if (byteAt(head, 4) == kWin7Version)
            return ThumbFileKind::Win7Cache;
        // Any version other than 21 and 30 falls to Vista, 20 and 31 alike.
        return byteAt(head, 4) == kWin8Version ? ThumbFileKind::Win8Cache : ThumbFileKind::VistaCache;
    }
    if (hasTag(head, 0, "IMMM"))
        return byteAt(head, 4) == kWin7Version ? ThumbFileKind::Win7Index : ThumbFileKind::VistaIndex;
    if (hasTag(head, 4, "IMMM")) {
        // Bytes 8 to 11 must be readable.
        if (head.size() < 12)
            return ThumbFileKind::NotRecognised;
        return byteAt(head, 8) == kWin8Version ? ThumbFileKind::Win8Index : ThumbFileKind::OtherIndex;
    }
    return ThumbFileKind::NotRecognised;
}

ThumbFileKind DetectThumbnailFile(ViewerState &state, const QString &path)
{
    FileReader file;
    if (!file.open(path))
        return ThumbFileKind::NotRecognised;
    const ThumbFileKind kind = classifySignature(asBytes(file.readAt(0, 12)), file.size());
    switch (kind) {
    case ThumbFileKind::CompoundDocument:
        // A file of exactly 76 bytes gets no summary, yet is still reported as a compound
        // document.
        if (file.size() > kCompoundHeaderSummaryLength)
            ShowCompoundFileHeader(state, asBytes(file.readAt(0, kCompoundHeaderSummaryLength)));
        break;
    // Caches are read here, on the file the detector holds; one whose header cannot be read
    // is not a cache after all.
    case ThumbFileKind::VistaCache:
    case ThumbFileKind::Win7Cache:
    case ThumbFileKind::Win8Cache: {
        const CacheGeneration generation = kind == ThumbFileKind::VistaCache ? CacheGeneration::Vista
            : kind == ThumbFileKind::Win7Cache                               ? CacheGeneration::Win7
                                                                             : CacheGeneration::Win8;
        if (!readCacheDatabase(state, file, cacheLayout(generation)))
            return ThumbFileKind::NotRecognised;
        break;
    }
    default:
        break;
    }
    return kind;
}

// header must hold 76 bytes, as the last field starts at 72 and takes 4.
void ShowCompoundFileHeader(ViewerState &state, Bytes header)
{
    DetailsNode &root = state.fileDetails.addRoot(state.ui(TxtFileHeader));
    root.addChild(hexBytesText(header.subspan(0, 8)));
    root.addChild(hexBytesText(header.subspan(8, 16)));
    for (size_t off : {24, 26, 28, 30, 32})
        root.addChild(valueText16(quint16(decodeLE(header.subspan(off), 2))));
    root.addChild(hexBytesText(header.subspan(34, 10)));
    // Not in file order: the count at 64 comes before the start sector at 60, and likewise 72
    // before 68.
    for (size_t off : {44, 48, 52, 56, 64, 60, 72, 68})
        root.addChild(valueText32(decodeLE(header.subspan(off), 4)));
    state.fileDetails.changed();
}

} // namespace glintra
