#pragma once
// The fourth byte of a 32-bit pixel as Windows reads it: alpha, unless every pixel's is zero,
// in which case the picture is opaque. Qt's BMP decoder drops that byte from a BI_RGB bitmap
// (the 32 and 96 pixel entries of the caches) and takes all-zero alpha for transparency.

#include <QByteArray>
#include <QImage>

namespace glintra {

// Whether any pixel of image has an alpha above zero.
bool hasNonZeroAlpha(const QImage &image);

// The image opaque when no pixel has an alpha above zero; unchanged otherwise.
QImage opaqueUnlessAlphaUsed(QImage image);

// decoded, the picture Qt made of the BMP file bmp, with the alpha of its 32-bit pixels kept
// as Windows keeps it. Any other BMP comes back unchanged.
QImage withBmpAlpha(const QImage &decoded, const QByteArray &bmp);

} // namespace glintra
