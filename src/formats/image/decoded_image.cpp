#include "formats/image/decoded_image.h"

#include "formats/image/bmp_alpha.h"

#include <algorithm>
#include <array>

namespace glintra {

namespace {

constexpr int kAllocationLimitMiB = 256;

bool knownFormat(const QByteArray &format)
{
    static constexpr std::array<const char *, 6> kFormats{"bmp", "gif", "jpeg", "png", "tiff", "ico"};
    return std::any_of(kFormats.begin(), kFormats.end(), [&](const char *f) { return format == f; });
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
    if (declared.isValid() && (tooLargePicture(declared) || tooLargeForBytes(declared, bytes_.size())))
        return false;
    first_ = reader_.read();
    if (format_ == "bmp")
        first_ = withBmpAlpha(first_, bytes_);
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
    return tooLargePicture(next.size()) ? QImage() : next;
}

} // namespace glintra
