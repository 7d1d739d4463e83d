#include "formats/image/jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace glintra {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void onError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1);
}

void onMessage(j_common_ptr, int) {}

// What the decode loop writes into; allocated by the caller-side callback so that no
// object with a destructor lives in the frame that longjmp leaves.
struct Target {
    QImage *image;
    JpegInfo info;
    bool allocate();
    uchar *row(int y);
};

bool Target::allocate()
{
    QImage::Format format = QImage::Format_Grayscale8;
    if (info.components == 3)
        format = QImage::Format_RGB888;
    else if (info.components == 4)
        format = QImage::Format_ARGB32;
    *image = QImage(info.width, info.height, format);
    return !image->isNull();
}

// Plain C frame: setjmp is only safe without live destructors between it and longjmp.
JpegDecodeResult decodeInto(const unsigned char *data, unsigned long size, Target &target, unsigned char *rowBuffer,
                            size_t rowBufferSize)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = onError;
    err.base.emit_message = onMessage;
    volatile bool headerRead = false;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return headerRead ? JpegDecodeFailed : JpegParamsFailed;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return JpegParamsFailed;
    }
    headerRead = true;
    const int components = cinfo.num_components;
    if (components == 1) {
        cinfo.out_color_space = JCS_GRAYSCALE;
    } else if (components == 3) {
        cinfo.out_color_space = JCS_RGB;
    } else if (components == 4) {
        // No transform: the four planes come out as stored.
        cinfo.jpeg_color_space = JCS_UNKNOWN;
        cinfo.out_color_space = JCS_UNKNOWN;
    } else {
        jpeg_destroy_decompress(&cinfo);
        return JpegDecodeFailed;
    }
    const qint64 pixels = qint64(cinfo.image_width) * cinfo.image_height;
    const qint64 holdable = kJpegPixelAllowance + kMaxJpegPixelsPerByte * qint64(size);
    if (pixels <= 0 || pixels > kMaxJpegPixels || pixels > holdable || size_t(cinfo.image_width) * components > rowBufferSize) {
        jpeg_destroy_decompress(&cinfo);
        return JpegNoBitmap;
    }
    target.info = {int(cinfo.image_width), int(cinfo.image_height), components};
    if (!target.allocate()) {
        jpeg_destroy_decompress(&cinfo);
        return JpegNoBitmap;
    }
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW rows[1] = {components == 4 ? rowBuffer : target.row(y)};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1)
            break;
        if (components == 4) {
            auto *out = reinterpret_cast<QRgb *>(target.row(y));
            for (JDIMENSION x = 0; x < cinfo.image_width; ++x)
                out[x] = qRgba(rowBuffer[4 * x], rowBuffer[4 * x + 1], rowBuffer[4 * x + 2], rowBuffer[4 * x + 3]);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return JpegOk;
}

uchar *Target::row(int y)
{
    return image->scanLine(y);
}

} // namespace

JpegDecodeResult decodeJpeg(Bytes jpeg, QImage &out, JpegInfo *info)
{
    if (jpeg.empty())
        return JpegParamsFailed;
    QImage image;
    Target target{&image, {}};
    // JPEG widths are 16-bit, so one row of four components always fits. The decoder writes
    // each row before it is read: the buffer is made once per thread and not cleared, which a
    // list of a hundred thousand thumbnails would otherwise pay for every picture.
    thread_local std::vector<unsigned char> rowBuffer(65535 * 4);
    const JpegDecodeResult result = decodeInto(reinterpret_cast<const unsigned char *>(jpeg.data()),
                                               (unsigned long)jpeg.size(), target, rowBuffer.data(), rowBuffer.size());
    if (info)
        *info = target.info;
    if (result == JpegOk)
        out = std::move(image);
    return result;
}

} // namespace glintra
