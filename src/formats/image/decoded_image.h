#pragma once
// A picture decoded from bytes held in memory, one frame at a time: the first frame, and the
// second of an animated GIF or a multi-page TIFF.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

namespace glintra {

// A decoded frame or the drawing of two: 64 Mpixel, 256 MiB at four bytes a pixel.
inline constexpr qint64 kMaxPicturePixels = qint64(64) << 20;

inline bool tooLargePicture(QSize size)
{
    return qint64(size.width()) * size.height() > kMaxPicturePixels;
}

// No picture format we read packs more than this many pixels into a byte (deflate's best is
// about 1,000 to 1 on 1-bit rows); a declared size beyond it is a lie of the header.
inline constexpr qint64 kMaxPixelsPerByte = 16384;
inline constexpr qint64 kPixelAllowance = qint64(1) << 20;

inline bool tooLargeForBytes(QSize size, qint64 byteCount)
{
    return qint64(size.width()) * size.height() > kPixelAllowance + kMaxPixelsPerByte * byteCount;
}

// A picture decoded from bytes held in memory, one frame at a time. The formats are the ones
// a thumbnail can hold; other decoders accept too much noise as a picture.
class DecodedImage {
public:
    explicit DecodedImage(const QByteArray &bytes);
    DecodedImage(const DecodedImage &) = delete;
    DecodedImage &operator=(const DecodedImage &) = delete;

    // Reads the first frame; false when the bytes hold no picture we read or an absurdly large one.
    bool decodeFirst();
    QSize size() const { return first_.size(); }
    const QByteArray &format() const { return format_; }
    // Frames (GIF) or pages (TIFF) as the decoder counts them; 1 for a single picture.
    int frameCount() const { return frameCount_; }
    // Frame 0, then frame 1; null when that frame cannot be read.
    QImage frame(int index);

private:
    QByteArray bytes_;
    QBuffer buffer_;
    QImageReader reader_;
    QByteArray format_;
    QImage first_;
    int frameCount_ = 0;
};

} // namespace glintra
