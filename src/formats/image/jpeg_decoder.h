#pragma once
// Decodes a JPEG held in memory without any colour guessing for four components: Thumbs.db
// stores red, green, blue and alpha planes that a general decoder would take for CMYK.

#include "core/le_fields.h"

#include <QImage>

namespace glintra {

enum JpegDecodeResult : int {
    JpegOk = 0,
    JpegNotAnImage = 100,
    JpegInitFailed = 101,
    JpegNoContext = 102,
    JpegNoBitmap = 103,
    JpegDecodeFailed = 200,
    JpegParamsFailed = -1, // the header could not be read: callers treat the operation as failed
};

// Pictures larger than this are refused rather than allocated (a hostile header can ask for gigabytes).
inline constexpr qint64 kMaxJpegPixels = 64LL * 1024 * 1024;

// Huffman coding spends at least two bits on an 8 x 8 block of one component, so n bytes hold
// at most 256 n pixels. A frame declaring far more than its stream can hold is refused before
// anything is allocated or decoded: a hostile 2 KB stream may declare 8000 x 8000.
inline constexpr qint64 kMaxJpegPixelsPerByte = 1024;
inline constexpr qint64 kJpegPixelAllowance = qint64(1) << 20;

struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;
};

// Four-component pictures come out as ARGB with their rows in stored order.
JpegDecodeResult decodeJpeg(Bytes jpeg, QImage &out, JpegInfo *info = nullptr);

} // namespace glintra
