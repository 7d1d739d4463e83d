/*
 * Turns bytes, handed in directly or read from a range of the document, into a QImage held by the
 * caller. Both loaders end in one decoding helper, which checks that the picture decodes and has
 * an area and then has its frames drawn into a local image; the target gets that image only once
 * it is whole. Standard exceptions stop at the public functions, where they become a log entry, a
 * null image and a result of 0 or false.
 */
#include "viewer/preview_loader.h"

#include "viewer/range_reader.h"
#include "model/viewer_state.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace glintra {

namespace {

// Only these four bytes are compared, with the letters in either case, so 89 70 6E 67 counts as
// well. The first is compared as unsigned because a plain char of 0x89 may be negative.
bool startsLikePng(const QByteArray &bytes)
{
    return bytes.size() >= 4 && quint8(bytes[0]) == 0x89 && bytes.mid(1, 3).toUpper() == "PNG";
}

QImage asPlainBitmap(const QImage &frame)
{
    return frame.convertToFormat(frame.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

QImage sideBySide(const QImage &left, const QImage &right)
{
    // Frames of 100 x 80 and 60 x 120 share a canvas of 160 x 120.
    const QSize size(left.width() + right.width(), std::max(left.height(), right.height()));
    if (tooLargePicture(size))
        return {};
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    // Where a shorter frame leaves room, the preview's own background shows through.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.drawImage(0, 0, left);
    painter.drawImage(left.width(), 0, right);
    return out;
}

void logUndrawable(const DocumentState &document, SessionState &session)
{
    session.errors.logError(code::Handler, document.documentPath, QString());
}

bool drawFrames(const DocumentState &document, SessionState &session, DecodedImage &image, QImage &out, FrameInfo &info)
{
    int n = image.frameCount();
    info.frameCount = n;
    const bool gif = image.format() == "gif", tiff = image.format() == "tiff";
    if (gif && n > 1)
        info.animated = true;
    // Other formats draw one frame at most, while info.frameCount keeps the full count.
    if (!gif && !tiff)
        n = std::min(n, 1);
    // A GIF of 12 frames draws 2; a count of 0 still tries frame 0.
    info.framesDrawn = std::clamp(n, 1, 2);
    const QImage first = image.frame(0);
    if (first.isNull())
        return false;
    const QImage second = info.framesDrawn == 2 ? image.frame(1) : QImage();
    // A second frame that fails drops the whole drawing, so the first is not shown alone as if it
    // were complete.
    if (info.framesDrawn == 2 && second.isNull()) {
        logUndrawable(document, session);
        return false;
    }
    out = second.isNull() ? asPlainBitmap(first) : sideBySide(first, second);
    if (out.isNull())
        logUndrawable(document, session);
    return !out.isNull();
}

int showDecoded(const DocumentState &document, SessionState &session, QImage &target, const QByteArray &bytes, bool &animated,
                bool logUndecodable)
{
    DecodedImage image(bytes);
    if (!image.decodeFirst()) {
        target = QImage();
        if (logUndecodable)
            logUndrawable(document, session);
        return 0;
    }
    if (image.size().isEmpty()) {
        target = QImage();
        return 0;
    }
    FrameInfo info;
    QImage drawing;
    const bool drawn = DrawImageFrames(document, session, image, drawing, info);
    // Or-ed, so a flag the caller already set survives a still picture.
    animated = animated || info.animated;
    target = drawn ? drawing : QImage();
    // The count comes back even when drawing failed: a result above 0 does not prove that target
    // holds a picture.
    return info.frameCount;
}

} // namespace

bool DrawImageFrames(const DocumentState &document, SessionState &session, DecodedImage &image, QImage &out, FrameInfo &info)
{
    try {
        return drawFrames(document, session, image, out, info);
    } catch (const std::exception &) {
        out = QImage();
        logUndrawable(document, session);
        return false;
    }
}

int LoadPictureFromBytes(const DocumentState &document, SessionState &session, QImage &target, const QByteArray &bytes, bool &animated)
{
    try {
        return showDecoded(document, session, target, bytes, animated, true);
    } catch (const std::exception &e) {
        target = QImage();
        session.errors.logError(code::Handler, document.documentPath, exceptionText(e));
        return 0;
    }
}

int PreviewFromSource(const DocumentState &document, SessionState &session, QImage &target, qint64 start, qint64 size,
                      qint32 kind, qint64 headerOffset,
                      bool forPreview, bool &animated, const std::function<void(QByteArrayView)> &showVistaHeader)
{
    target = QImage();
    try {
        QByteArray stream;
        // A failed read has already been logged by the loader, so it is not logged again here.
        if (!LoadSourceRange(document, session, stream, start, size, forPreview, kind, headerOffset, showVistaHeader))
            return 0;
        // Mended fault: 1 to 3 bytes once escaped the loader as a stream read error; they are
        // simply no picture.
        if (stream.size() < 4)
            return 0;
        if (startsLikePng(stream))
            return LoadPictureFromBytes(document, session, target, stream, animated);
        return showDecoded(document, session, target, stream, animated, false);
    } catch (const std::exception &e) {
        target = QImage();
        session.errors.logError(code::Handler, document.documentPath, exceptionText(e));
        return 0;
    }
}

} // namespace glintra
