#pragma once
// Thumbs.db thumbnail streams: which of the three layouts a stream has, turning it into a
// picture, and its header in the thumbnail-details tree.

#include "core/le_fields.h"

#include <QImage>
#include <QString>


namespace glintra {

enum class StreamLayout { RawBitmap, JpegWithoutTables, CompleteJpeg };
StreamLayout streamLayoutForKey(quint32 catalogKey);

// Offsets within the stream layouts.
inline constexpr qint64 kRawHeaderLength = 24;
inline constexpr qint64 kJpegHeaderLength = 12;  // the fields the details tree shows
inline constexpr qint64 kTablelessSoi = 28;      // start-of-image marker of a table-less JPEG
inline constexpr qint64 kTablelessFrame = 30;    // 22 bytes of frame header after it
inline constexpr qint64 kTablelessScan = 52;     // the rest of the JPEG
static_assert(kTablelessScan - kTablelessFrame == 22);

enum RawBitmapResult : int {
    RawOk = 0,
    RawShortHeader = 1,
    RawBadPixelSize = 2,
    RawNotAnImage = 100,
    RawReadFailed = 120,
};

// The repaired JPEG of a table-less stream: SOI, DQT, frame, DHTs, rest. Empty when the stream is too short.
QByteArray repairTablelessJpeg(Bytes stream);

// Decodes a JPEG into image; four-component pictures are stored bottom-up and are turned upright.
int DecodeJpegToImage(QImage &image, Bytes jpeg);
// Decodes a raw bitmap stream.
int DecodeRawBitmap(QImage &image, Bytes stream);

// Failures before any decoder runs.
enum ThumbStreamFailure : int {
    ThumbStreamMissing = -2,  // no catalog entry names it, or it cannot be opened or read
    ThumbStreamTooShort = -3, // 12 bytes or fewer
    // A network-share stream (share_stream.h) whose header or picture cannot be read; -4 is
    // an index row's "no image data".
    ShareStreamNoPicture = -5,
};

// The stream's header as the thumbnail details show it (24 bytes of a raw bitmap, 12 of a
// JPEG stream); empty when the decoder gives up before it looks at a header.
Bytes thumbStreamHeader(Bytes stream, quint32 catalogKey);

// Decodes a stream's bytes by the layout of the catalog key. Returns 0 or the code of the
// decoder that failed.
int decodeThumbStream(Bytes stream, quint32 catalogKey, QImage &image);

} // namespace glintra
