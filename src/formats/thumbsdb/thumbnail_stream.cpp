#include "formats/thumbsdb/thumbnail_stream.h"

#include "model/viewer_state.h"
#include "core/safe_write.h"
#include "formats/thumbsdb/catalog.h"
#include "formats/ole/compound_file.h"
#include "formats/image/jpeg_decoder.h"
#include "formats/image/jpeg_tables.h"

#include <QImageWriter>

namespace glintra {

StreamLayout streamLayoutForKey(quint32 catalogKey)
{
    if (catalogKey <= kCatalogRegions[0].maxKey)
        return StreamLayout::RawBitmap;
    return catalogKey < 0x100007 ? StreamLayout::JpegWithoutTables : StreamLayout::CompleteJpeg;
}

QByteArray repairTablelessJpeg(Bytes stream)
{
    if (qint64(stream.size()) < kTablelessScan)
        return {};
    const auto *raw = reinterpret_cast<const char *>(stream.data());
    QByteArray out;
    out.reserve(qsizetype(525 + stream.size() - kTablelessScan));
    out.append(raw + kTablelessSoi, kTablelessFrame - kTablelessSoi);
    out.append(jpegTemplatePart1());
    out.append(raw + kTablelessFrame, kTablelessScan - kTablelessFrame);
    out.append(jpegTemplatePart2());
    out.append(raw + kTablelessScan, qsizetype(stream.size() - kTablelessScan));
    return out;
}

static bool hasNonZeroAlpha(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0)
                return true;
    }
    return false;
}

int DecodeJpegToImage(QImage &image, Bytes jpeg)
{
    QImage decoded;
    JpegInfo info;
    const JpegDecodeResult result = decodeJpeg(jpeg, decoded, &info);
    if (result != JpegOk)
        return result;
    if (info.components != 4) {
        image = std::move(decoded);
        return JpegOk;
    }
    // Four-component thumbnails were written for a bottom-up bitmap. Many carry a fourth
    // plane of zeros: that is no alpha at all, and the picture is opaque.
    image = decoded.mirrored(false, true);
    if (!hasNonZeroAlpha(image))
        image = image.convertToFormat(QImage::Format_RGB32);
    return JpegOk;
}

void showThumbnailHeader(DetailsTree &tree, const UiTexts &texts, Bytes header)
{
    if (tree.keepContents)
        tree.keepContents = false;
    else
        tree.clear();
    const QString title = texts.text(TxtThumbnailHeader);
    tree.removeRoots(title);
    DetailsNode &root = tree.addRoot(title);
    for (size_t off = 0; off + 4 <= header.size(); off += 4)
        root.addChild(valueText32(decodeLE(header.subspan(off), 4)));
    tree.changed();
}

int DecodeRawBitmap(QImage &image, Bytes stream, DetailsTree *details, const UiTexts *texts)
{
    const auto headerLength = readLE(stream, 0, 4);
    const auto w = readLE(stream, 12, 4), h = readLE(stream, 16, 4), s = readLE(stream, 20, 4);
    if (!headerLength || !w || !h || !s)
        return RawReadFailed;
    if (*headerLength < kRawHeaderLength)
        return RawShortHeader;
    if (details && texts)
        showThumbnailHeader(*details, *texts, stream.first(size_t(kRawHeaderLength)));
    const qint64 width = *w, height = *h, size = *s;
    if (width == 0 || height == 0)
        return RawBadPixelSize;
    const qint64 bytesPerPixel = size / (width * height);
    if (bytesPerPixel != 3 && bytesPerPixel != 4)
        return RawBadPixelSize;
    const qint64 padding = (size - width * height * bytesPerPixel) / height;
    const qint64 stride = width * bytesPerPixel + padding;
    // Every row must lie in the stream before anything is allocated.
    if (kRawHeaderLength + stride * height > qint64(stream.size()) || width > 65535 || height > 65535)
        return RawReadFailed;
    QImage out(int(width), int(height), QImage::Format_RGB32);
    if (out.isNull())
        return RawReadFailed;
    const auto *pixels = reinterpret_cast<const uchar *>(stream.data()) + kRawHeaderLength;
    for (qint64 row = 0; row < height; ++row) {
        // Three bytes per pixel are stored bottom line first, four top line first.
        const qint64 y = bytesPerPixel == 3 ? height - 1 - row : row;
        const uchar *src = pixels + row * stride;
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(int(y)));
        for (qint64 x = 0; x < width; ++x, src += bytesPerPixel)
            dst[x] = qRgb(src[2], src[1], src[0]);
    }
    image = std::move(out);
    return RawOk;
}

int decodeThumbStream(Bytes stream, quint32 catalogKey, QImage &image, DetailsTree *details, const UiTexts *texts)
{
    if (qint64(stream.size()) <= kJpegHeaderLength)
        return ThumbStreamTooShort;
    const StreamLayout layout = streamLayoutForKey(catalogKey);
    if (layout == StreamLayout::RawBitmap)
        return DecodeRawBitmap(image, stream, details, texts);
    if (details && texts)
        showThumbnailHeader(*details, *texts, stream.first(size_t(kJpegHeaderLength)));
    if (layout == StreamLayout::JpegWithoutTables) {
        const QByteArray repaired = repairTablelessJpeg(stream);
        return repaired.isEmpty() ? int(JpegParamsFailed) : DecodeJpegToImage(image, asBytes(repaired));
    }
    return DecodeJpegToImage(image, stream.subspan(size_t(kJpegHeaderLength)));
}

// The indexes of the entries met by a walk from the first entry, which stops at a damaged
// record; gathered once per open, so finding each of n thumbnails costs no n-step walk.
static const QSet<quint32> &reachableIndexes(TthmbFileInfo &doc)
{
    if (doc.reachableIndexes)
        return *doc.reachableIndexes;
    QSet<quint32> indexes;
    const Bytes catalog = asBytes(doc.catalogBytes);
    qint64 pos = doc.firstEntryOffset;
    for (qint32 k = 0; k < doc.entryCount; ++k) {
        const auto entry = parseCatalogEntry(catalog, pos, false);
        if (!entry)
            break;
        indexes.insert(entry->index);
        pos += entry->length;
    }
    return *(doc.reachableIndexes = std::move(indexes));
}

// True when a catalog entry produces the stream name.
static bool catalogNamesStream(TthmbFileInfo &doc, const QString &streamName)
{
    const auto wanted = indexOfStreamName(streamName, doc.catalogKey);
    return wanted && reachableIndexes(doc).contains(*wanted);
}

static std::unique_ptr<CompoundStream> openNamedStream(TthmbFileInfo &doc, const QString &streamName)
{
    if (!doc.storage || !catalogNamesStream(doc, streamName))
        return nullptr;
    return doc.storage->openStream(streamName);
}

// The whole stream, or nothing when it could not be read to its end.
static std::optional<QByteArray> readWhole(const CompoundStream &stream)
{
    QByteArray bytes = stream.readAll();
    if (bytes.size() != stream.size())
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> findThumbStream(ViewerState &state, const QString &streamName)
{
    const auto stream = openNamedStream(state.document, streamName);
    return stream ? readWhole(*stream) : std::nullopt;
}

void ShowThumbnail(ViewerState &state, QImage &image, const QString &streamName)
{
    // A name no entry produces leaves the tree as it is; a stream that cannot be opened clears it.
    if (!state.document.storage || !catalogNamesStream(state.document, streamName))
        return;
    const auto stream = state.document.storage->openStream(streamName);
    if (!stream) {
        state.thumbDetails.clear();
        state.thumbDetails.changed();
        return;
    }
    if (const auto bytes = readWhole(*stream))
        decodeThumbStream(asBytes(*bytes), state.lastCatalogKey, image, &state.thumbDetails, &state.texts);
}

int decodeNamedThumbnail(ViewerState &state, const QString &streamName, QImage &image)
{
    const auto bytes = findThumbStream(state, streamName);
    return bytes ? decodeThumbStream(asBytes(*bytes), state.lastCatalogKey, image, nullptr, nullptr) : int(ThumbStreamMissing);
}

bool ExtractThumbStream(ViewerState &state, const QString &outputPath, const QString &streamName)
{
    state.extrImage = QImage();
    if (decodeNamedThumbnail(state, streamName, state.extrImage) != 0)
        return false;
    // A failed save does not change the result: the thumbnail was decoded.
    saveJpeg(state.extrImage, outputPath, 90);
    return true;
}

} // namespace glintra
