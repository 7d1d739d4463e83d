// The picture decoders on raw bytes: the preview loader (first frame, or two frames side by
// side), the in-memory image reader frame by frame, our JPEG decoder, the type sniffer, and
// the thumbnail-stream decoder in each of its three layouts.

#include "fuzz_support.h"
#include "harnesses.h"
#include "formats/image/decoded_image.h"
#include "formats/image/jpeg_decoder.h"
#include "formats/image/sniff.h"
#include "formats/thumbsdb/thumbnail_stream.h"
#include "model/viewer_state.h"
#include "viewer/preview_loader.h"

namespace glintra::fuzz {

namespace {

// A catalog key of each stream layout: raw bitmap, table-less JPEG, complete JPEG.
constexpr quint32 kLayoutKeys[] = {0x80001, 0x100006, 0x100007};

void loadAsPreview(const QByteArray &bytes)
{
    ViewerState state;
    QImage target;
    bool animated = false;
    LoadPictureFromBytes(state, state, target, bytes, animated);
}

void readFrames(const QByteArray &bytes)
{
    DecodedImage image(bytes);
    if (!image.decodeFirst())
        return;
    image.frame(0);
    image.frame(1);
}

void decodeAsStreams(Bytes bytes)
{
    QImage out;
    JpegInfo info;
    decodeJpeg(bytes, out, &info);
    SniffImageType(bytes.first(std::min<size_t>(bytes.size(), 12)));
    for (quint32 key : kLayoutKeys) {
        QImage picture;
        decodeThumbStream(bytes, key, picture);
        thumbStreamHeader(bytes, key);
    }
}

} // namespace

int fuzzPreview(const uint8_t *data, size_t size)
{
    const QByteArray bytes = inputBytes(data, size);
    loadAsPreview(bytes);
    readFrames(bytes);
    decodeAsStreams(asBytes(bytes));
    return 0;
}

} // namespace glintra::fuzz
