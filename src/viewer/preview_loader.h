#pragma once
// Turning an item's bytes into a picture: the first frame, or the first two frames side by
// side for an animated GIF or a multi-page TIFF. Everything is decoded in memory.

#include "formats/image/decoded_image.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <functional>

namespace glintra {

struct DocumentState;
struct SessionState;

struct FrameInfo {
    int frameCount = 0;
    bool animated = false; // a GIF of more than one frame
    int framesDrawn = 0;
};

// Renders the decoded picture into out: the single picture, or frames 0 and 1 next to each
// other, top-aligned. info gets the frame count, the animated flag and the frames drawn even
// when nothing is drawn. A frame that cannot be read or a drawing too large is logged as 100.
bool DrawImageFrames(const DocumentState &document, SessionState &session, DecodedImage &image, QImage &out, FrameInfo &info);

// Decodes bytes into target; an undecodable picture clears target and logs 100 with the
// document path. Result: the frame count, 0 when nothing was decoded. animated is only ever set.
int LoadPictureFromBytes(const DocumentState &document, SessionState &session, QImage &target, const QByteArray &bytes,
                         bool &animated);

// Shows the item whose bytes lie at start (length size, 0 for 409600) in the current document.
// Bytes that do not decode clear target silently, except data that starts like a PNG, which is
// logged as LoadPictureFromBytes does. Result and animated as there.
int PreviewFromSource(const DocumentState &document, SessionState &session, QImage &target, qint64 start, qint64 size,
                      qint32 kind, qint64 headerOffset, bool forPreview, bool &animated,
                      const std::function<void(QByteArrayView)> &showVistaHeader = {});

} // namespace glintra
