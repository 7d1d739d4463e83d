#include "formats/thumbsdb/thumbnail_stream.h"

#include "formats/image/bmp_alpha.h"
#include "formats/image/jpeg_decoder.h"
#include "formats/image/jpeg_tables.h"
#include "formats/thumbsdb/catalog.h"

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
    image = opaqueUnlessAlphaUsed(decoded.mirrored(false, true));
    return JpegOk;
}

int DecodeRawBitmap(QImage &image, Bytes stream)
{
    const auto headerLength = readLE(stream, 0, 4);
    const auto w = readLE(stream, 12, 4), h = readLE(stream, 16, 4), s = readLE(stream, 20, 4);
    if (!headerLength || !w || !h || !s)
        return RawReadFailed;
    if (*headerLength < kRawHeaderLength)
        return RawShortHeader;
    const qint64 width = *w, height = *h, size = *s;
    if (width == 0 || height == 0)
        return RawBadPixelSize;
    // Both fields may hold up to 2^32 - 1: their product needs all 64 unsigned bits.
    const quint64 pixelCount = quint64(width) * quint64(height);
    const qint64 bytesPerPixel = qint64(quint64(size) / pixelCount);
    if (bytesPerPixel != 3 && bytesPerPixel != 4)
        return RawBadPixelSize;
    // With three or four bytes a pixel, the pixels fit the 32-bit size: no product below overflows.
    const qint64 padding = (size - qint64(pixelCount) * bytesPerPixel) / height;
    const qint64 stride = width * bytesPerPixel + padding;
    // Every row must lie in the stream before anything is allocated.
    if (kRawHeaderLength + stride * height > qint64(stream.size()) || width > 65535 || height > 65535)
        return RawReadFailed;
    // The fourth byte is alpha, as in a 32-bit BMP: kept unless it is zero everywhere.
    const bool withAlpha = bytesPerPixel == 4;
    QImage out(int(width), int(height), withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        return RawReadFailed;
    const auto *pixels = reinterpret_cast<const uchar *>(stream.data()) + kRawHeaderLength;
    for (qint64 row = 0; row < height; ++row) {
        // Three bytes per pixel are stored bottom line first, four top line first.
        const qint64 y = bytesPerPixel == 3 ? height - 1 - row : row;
        const uchar *src = pixels + row * stride;
        auto *dst = reinterpret_cast<QRgb *>(out.scanLine(int(y)));
        for (qint64 x = 0; x < width; ++x, src += bytesPerPixel)
            dst[x] = qRgba(src[2], src[1], src[0], withAlpha ? src[3] : 0xFF);
    }
    image = opaqueUnlessAlphaUsed(std::move(out));
    return RawOk;
}

Bytes thumbStreamHeader(Bytes stream, quint32 catalogKey)
{
    if (qint64(stream.size()) <= kJpegHeaderLength)
        return {};
    if (streamLayoutForKey(catalogKey) != StreamLayout::RawBitmap)
        return stream.first(size_t(kJpegHeaderLength));
    // A raw bitmap shows its header once the four fields the decoder reads first are there.
    const auto headerLength = readLE(stream, 0, 4);
    if (qint64(stream.size()) < kRawHeaderLength || !headerLength || *headerLength < kRawHeaderLength)
        return {};
    return stream.first(size_t(kRawHeaderLength));
}

int decodeThumbStream(Bytes stream, quint32 catalogKey, QImage &image)
{
    if (qint64(stream.size()) <= kJpegHeaderLength)
        return ThumbStreamTooShort;
    const StreamLayout layout = streamLayoutForKey(catalogKey);
    if (layout == StreamLayout::RawBitmap)
        return DecodeRawBitmap(image, stream);
    if (layout == StreamLayout::JpegWithoutTables) {
        const QByteArray repaired = repairTablelessJpeg(stream);
        return repaired.isEmpty() ? int(JpegParamsFailed) : DecodeJpegToImage(image, asBytes(repaired));
    }
    return DecodeJpegToImage(image, stream.subspan(size_t(kJpegHeaderLength)));
}

} // namespace glintra
