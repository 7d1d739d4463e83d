#include "viewer/preview_loader.h"

#include "viewer/range_reader.h"
#include "model/viewer_state.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace glintra {

namespace {

// A decoded frame or the drawing of two: 64 Mpixel, 256 MiB at four bytes a pixel.
constexpr qint64 kMaxPixels = qint64(64) << 20;
constexpr int kAllocationLimitMiB = 256;

bool knownFormat(const QByteArray &format)
{
    static constexpr std::array<const char *, 6> kFormats{"bmp", "gif", "jpeg", "png", "tiff", "ico"};
    return std::any_of(kFormats.begin(), kFormats.end(), [&](const char *f) { return format == f; });
}

bool tooLarge(QSize size)
{
    return qint64(size.width()) * size.height() > kMaxPixels;
}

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
    const QSize size(left.width() + right.width(), std::max(left.height(), right.height()));
    if (tooLarge(size))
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

void logUndrawable(ViewerState &state)
{
    state.errors.logError(ErrHandler, state.documentPath, QString());
}

bool drawFrames(ViewerState &state, DecodedImage &image, QImage &out, FrameInfo &info)
{
    int n = image.frameCount();
    info.frameCount = n;
    const bool gif = image.format() == "gif", tiff = image.format() == "tiff";
    if (gif && n > 1)
        info.animated = true;
    if (!gif && !tiff)
        n = std::min(n, 1);
    info.framesDrawn = std::clamp(n, 1, 2);
    const QImage first = image.frame(0);
    if (first.isNull())
        return false;
    const QImage second = info.framesDrawn == 2 ? image.frame(1) : QImage();
    if (info.framesDrawn == 2 && second.isNull()) {
        logUndrawable(state);
        return false;
    }
    out = second.isNull() ? asPlainBitmap(first) : sideBySide(first, second);
    if (out.isNull())
        logUndrawable(state);
    return !out.isNull();
}

int showDecoded(ViewerState &state, QImage &target, const QByteArray &bytes, bool &animated, bool logUndecodable)
{
    DecodedImage image(bytes);
    if (!image.decodeFirst()) {
        target = QImage();
        if (logUndecodable)
            logUndrawable(state);
        return 0;
    }
    if (image.size().isEmpty()) {
        target = QImage();
        return 0;
    }
    FrameInfo info;
    QImage drawing;
    const bool drawn = DrawImageFrames(state, image, drawing, info);
    animated = animated || info.animated;
    target = drawn ? drawing : QImage();
    return info.frameCount;
}

} // namespace

DecodedImage::DecodedImage(const QByteArray &bytes) : bytes_(bytes), buffer_(&bytes_), reader_(&buffer_)
{
    reader_.setAllocationLimit(kAllocationLimitMiB);
    // The thumbnail is shown as stored; an orientation tag is not applied.
    reader_.setAutoTransform(false);
}

bool DecodedImage::decodeFirst()
{
    format_ = reader_.format();
    if (!knownFormat(format_))
        return false;
    // Counted before the size is asked: the TIFF decoder loses its pages the other way round.
    frameCount_ = std::max(reader_.imageCount(), 1);
    const QSize declared = reader_.size();
    if (declared.isValid() && tooLarge(declared))
        return false;
    first_ = reader_.read();
    return !first_.isNull();
}

QImage DecodedImage::frame(int index)
{
    if (index == 0)
        return first_;
    // TIFF pages are chosen by number; GIF frames only come in order, and the next read is frame 1.
    if (format_ == "tiff" && !reader_.jumpToImage(index))
        return {};
    QImage next = reader_.read();
    return tooLarge(next.size()) ? QImage() : next;
}

bool DrawImageFrames(ViewerState &state, DecodedImage &image, QImage &out, FrameInfo &info)
{
    try {
        return drawFrames(state, image, out, info);
    } catch (const std::exception &) {
        out = QImage();
        logUndrawable(state);
        return false;
    }
}

int LoadPictureFromBytes(ViewerState &state, QImage &target, const QByteArray &bytes, bool &animated)
{
    try {
        return showDecoded(state, target, bytes, animated, true);
    } catch (const std::exception &e) {
        target = QImage();
        state.errors.logError(ErrHandler, state.documentPath, exceptionText(e));
        return 0;
    }
}

int PreviewFromSource(ViewerState &state, QImage &target, qint64 start, qint64 size, qint32 kind, qint64 headerOffset,
                      bool forPreview, bool &animated, const std::function<void(QByteArrayView)> &showVistaHeader)
{
    target = QImage();
    try {
        QByteArray stream;
        if (!LoadSourceRange(state, stream, start, size, forPreview, kind, headerOffset, showVistaHeader))
            return 0;
        // Mended fault: 1 to 3 bytes once escaped the loader as a stream read error; they are
        // simply no picture.
        if (stream.size() < 4)
            return 0;
        if (startsLikePng(stream))
            return LoadPictureFromBytes(state, target, stream, animated);
        return showDecoded(state, target, stream, animated, false);
    } catch (const std::exception &e) {
        target = QImage();
        state.errors.logError(ErrHandler, state.documentPath, exceptionText(e));
        return 0;
    }
}

} // namespace glintra
