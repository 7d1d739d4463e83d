#pragma once
// Turning an item's bytes into a picture: the first frame, or the first two frames side by
// side for an animated GIF or a multi-page TIFF. Everything is decoded in memory.

#include <QBuffer>
#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QImageReader>

#include <functional>

namespace glintra {

struct ViewerState;

struct FrameInfo {
    int frameCount = 0;
    bool animated = false; // a GIF of more than one frame
    int framesDrawn = 0;
};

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

// Renders the decoded picture into out: the single picture, or frames 0 and 1 next to each
// other, top-aligned. info gets the frame count, the animated flag and the frames drawn even
// when nothing is drawn. A frame that cannot be read or a drawing too large is logged as 100.
bool DrawImageFrames(ViewerState &state, DecodedImage &image, QImage &out, FrameInfo &info);

// Decodes bytes into target; an undecodable picture clears target and logs 100 with the
// document path. Result: the frame count, 0 when nothing was decoded. animated is only ever set.
int LoadPictureFromBytes(ViewerState &state, QImage &target, const QByteArray &bytes, bool &animated);

// Shows the item whose bytes lie at start (length size, 0 for 409600) in the current document.
// Bytes that do not decode clear target silently, except data that starts like a PNG, which is
// logged as LoadPictureFromBytes does. Result and animated as there.
int PreviewFromSource(ViewerState &state, QImage &target, qint64 start, qint64 size, qint32 kind, qint64 headerOffset,
                      bool forPreview, bool &animated, const std::function<void(QByteArrayView)> &showVistaHeader = {});

} // namespace glintra
