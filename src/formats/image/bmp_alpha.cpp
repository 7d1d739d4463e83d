/*
 * Decides whether a picture's alpha means anything and restores the alpha of 32-bit bitmaps.
 * withBmpAlpha checks the BMP header against the decoded picture, then either drops an all-zero
 * alpha or copies the alpha bytes from the file into the decoded colours.
 */
#include "formats/image/bmp_alpha.h"

#include "core/le_fields.h"

#include <cstdlib>
#include <limits>

namespace glintra {

namespace {

constexpr qint64 kFileHeaderLength = 14;
constexpr qint64 kInfoHeaderLength = 40;
constexpr quint32 kBiRgb = 0;

} // namespace

bool hasNonZeroAlpha(const QImage &image)
{
    // Without an alpha channel every pixel is opaque, which counts as alpha above zero.
    if (!image.hasAlphaChannel())
        return true;
    // The loop reads pixels as QRgb, which fits only 32-bit formats, so others are converted
    // first.
    const QImage argb = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 0)
                return true;
    }
    return false;
}

QImage opaqueUnlessAlphaUsed(QImage image)
{
    if (!image.hasAlphaChannel() || hasNonZeroAlpha(image))
        return image;
    // Straight alpha: the colours stay as stored, only the alpha goes.
    return image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
}

QImage withBmpAlpha(const QImage &decoded, const QByteArray &bmp)
{
    const Bytes b = asBytes(bmp);
    if (decoded.isNull() || qint64(b.size()) < kFileHeaderLength + kInfoHeaderLength || !bmp.startsWith("BM"))
        return decoded;
    const qint64 pixelsAt = decodeLE(b.subspan(10), 4);
    // Both are signed: a negative height marks a bitmap stored from the top line down.
    const qint32 width = qint32(decodeLE(b.subspan(18), 4)), height = qint32(decodeLE(b.subspan(22), 4));
    const quint32 bitCount = decodeLE(b.subspan(28), 2), compression = decodeLE(b.subspan(30), 4);
    if (bitCount != 32)
        return decoded;
    // The header has an alpha mask: Qt kept the alpha, only all zeros need mending.
    if (decoded.hasAlphaChannel())
        return opaqueUnlessAlphaUsed(decoded);
    // The smallest 32-bit height is refused because it has no positive counterpart in that type.
    if (compression != kBiRgb || width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min())
        return decoded;
    const qint64 rows = std::abs(qint64(height)), stride = qint64(width) * 4;
    // The dimensions are compared first, so the product uses only sizes the decoded picture really
    // has. At 96 x 96 with pixels at 54, the file needs 54 + 384 * 96 = 36918 bytes.
    if (width != decoded.width() || rows != decoded.height() || pixelsAt < kFileHeaderLength + kInfoHeaderLength
        || pixelsAt + stride * rows > qint64(b.size()))
        return decoded;
    const auto *pixels = reinterpret_cast<const uchar *>(bmp.constData()) + pixelsAt;
    bool anyAlpha = false;
    // Alpha is the last of each pixel's four bytes, so the scan starts at 3 and stops at the first
    // non-zero one.
    for (qint64 i = 3; i < stride * rows && !anyAlpha; i += 4)
        anyAlpha = pixels[i] != 0;
    if (!anyAlpha)
        return decoded;
    QImage out = decoded.convertToFormat(QImage::Format_ARGB32);
    for (qint64 row = 0; row < rows; ++row) {
        // A positive height stores the bottom line first.
        const int y = int(height > 0 ? rows - 1 - row : row);
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        const uchar *src = pixels + row * stride;
        for (int x = 0; x < width; ++x)
            line[x] = (line[x] & 0x00FFFFFFu) | (QRgb(src[4 * x + 3]) << 24);
    }
    return out;
}

} // namespace glintra
