#include "viewer/preview_loader.h"
#include "fixtures/cache_writer.h"
#include "model/viewer_state.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace glintra;
namespace fx = glintra::fixtures;

namespace {

constexpr QRgb kRed = 0xffff0000, kGreen = 0xff00ff00, kBlue = 0xff0000ff, kClear = 0x00000000;

void putLe16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

void putLe32(QByteArray &out, quint32 v)
{
    putLe16(out, v & 0xffff);
    putLe16(out, v >> 16);
}

void patchLe32(QByteArray &out, qsizetype at, quint32 v)
{
    QByteArray bytes;
    putLe32(bytes, v);
    out.replace(at, 4, bytes);
}

// An animated GIF whose frame i is filled with palette entry colourIndexes[i]
// (0 black, 1 red, 2 green, 3 blue). The LZW codes are kept at 3 bits by a clear code
// after every two pixels, so no compressor is needed.
QByteArray gifOf(QSize size, const std::vector<int> &colourIndexes)
{
    QByteArray out("GIF89a");
    putLe16(out, size.width());
    putLe16(out, size.height());
    out.append(char(0x81)).append(char(0)).append(char(0)); // global table of 4 entries
    out.append(QByteArray::fromHex("000000ff000000ff000000ff"));
    for (int colour : colourIndexes) {
        out.append(QByteArray::fromHex("21f904040a000000")); // 1/10 s, keep the frame
        out.append(char(0x2c));
        putLe32(out, 0);
        putLe16(out, size.width());
        putLe16(out, size.height());
        out.append(char(0)).append(char(2)); // no local table; LZW minimum code size 2
        QByteArray codes;
        quint32 bits = 0;
        int count = 0;
        const auto putCode = [&](quint32 code) {
            bits |= code << count;
            for (count += 3; count >= 8; count -= 8, bits >>= 8)
                codes.append(char(bits & 0xff));
        };
        const int pixels = size.width() * size.height();
        for (int p = 0; p < pixels; ++p) {
            if (p % 2 == 0)
                putCode(4);
            putCode(quint32(colour));
        }
        putCode(5);
        if (count > 0)
            codes.append(char(bits & 0xff));
        for (qsizetype at = 0; at < codes.size(); at += 255) {
            const QByteArray block = codes.mid(at, 255);
            out.append(char(block.size())).append(block);
        }
        out.append(char(0));
    }
    return out.append(char(0x3b));
}

struct TiffPage {
    QSize size;
    QRgb colour;
};

// A little-endian TIFF of uncompressed RGB pages, one strip each; Qt writes one page a file.
QByteArray tiffOf(const std::vector<TiffPage> &pages)
{
    QByteArray out("II*\0", 4);
    qsizetype nextLink = out.size();
    putLe32(out, 0);
    for (const TiffPage &page : pages) {
        const quint32 w = page.size.width(), h = page.size.height();
        const quint32 pixels = quint32(out.size());
        for (quint32 i = 0; i < w * h; ++i)
            out.append(char(qRed(page.colour))).append(char(qGreen(page.colour))).append(char(qBlue(page.colour)));
        const quint32 bitsPerSample = quint32(out.size());
        out.append(QByteArray::fromHex("080008000800"));
        patchLe32(out, nextLink, quint32(out.size()));
        const std::vector<std::array<quint32, 3>> entries{
            {256, 4, w}, {257, 4, h}, {258, 3, bitsPerSample}, {259, 3, 1}, {262, 3, 2},
            {273, 4, pixels}, {277, 3, 3}, {278, 4, h}, {279, 4, w * h * 3}, {284, 3, 1}};
        putLe16(out, quint32(entries.size()));
        for (const auto &[tag, type, value] : entries) {
            putLe16(out, tag);
            putLe16(out, type);
            putLe32(out, tag == 258 ? 3 : 1);
            type == 3 && tag != 258 ? (putLe16(out, value), putLe16(out, 0)) : putLe32(out, value);
        }
        nextLink = out.size();
        putLe32(out, 0);
    }
    return out;
}

QByteArray encoded(QSize size, QRgb colour, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

// A BMP that claims 60000 x 60000 pixels: it must be refused before any decoding.
QByteArray absurdBmp()
{
    QByteArray bytes = encoded(QSize(2, 2), kRed, "bmp");
    patchLe32(bytes, 18, 60000);
    patchLe32(bytes, 22, 60000);
    return bytes;
}

// A 40 x 32 picture of one colour whose alpha is 0 on the left half (everywhere with
// clearEverywhere) and 255 elsewhere; the colour stays stored under the zero alpha.
QImage clearLeftHalf(QRgb colour, bool clearEverywhere = false)
{
    QImage image(40, 32, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < 20 || clearEverywhere ? colour & 0x00FFFFFF : colour);
    return image;
}

struct Probe {
    QPoint at;
    QRgb colour;
};

struct PreviewCase {
    const char *name;
    QByteArray item;
    qint64 size; // the item's size field; 0 would ask for 409600 bytes
    QSize shown; // empty: the target is cleared
    int frameCount;
    bool animated;
    bool logged; // one entry, code 100, no detail
    std::vector<Probe> probes;
};

std::vector<PreviewCase> previewCases()
{
    const QByteArray gif = gifOf(QSize(40, 30), {1, 2, 3, 1, 2});
    const QByteArray tiff = tiffOf({{QSize(100, 50), kRed}, {QSize(60, 80), kGreen}, {QSize(30, 30), kBlue}});
    const QByteArray jpeg = encoded(QSize(120, 90), kBlue, "jpeg");
    const QByteArray png = encoded(QSize(64, 48), kGreen, "png");
    const QByteArray pngStart("\x89png", 4);
    // 32-bit bitmaps: alpha where any pixel's is set, opaque where all are zero (Windows 7's
    // 40-byte header carries no alpha mask; Windows 10's does).
    const QByteArray bmpAlpha = fx::bmp32(clearLeftHalf(kBlue)), bmpNoAlpha = fx::bmp32(clearLeftHalf(kBlue, true));
    const QByteArray bmpV5Alpha = fx::bmp32(clearLeftHalf(kBlue), true), bmpV5NoAlpha = fx::bmp32(clearLeftHalf(kBlue, true), true);
    const std::vector<Probe> halfClear = {{{10, 16}, kClear}, {{30, 16}, kBlue}}, opaque = {{{10, 16}, kBlue}, {{30, 16}, kBlue}};
    return {
        {"AnimatedGif", gif, gif.size(), QSize(80, 30), 5, true, false, {{{20, 15}, kRed}, {{60, 15}, kGreen}}},
        {"ThreePageTiff", tiff, tiff.size(), QSize(160, 80), 3, false, false,
         {{{50, 25}, kRed}, {{50, 70}, kClear}, {{130, 5}, kGreen}, {{130, 75}, kGreen}}},
        {"Jpeg", jpeg, jpeg.size(), QSize(120, 90), 1, false, false, {{{60, 45}, kBlue}}},
        {"Png", png, png.size(), QSize(64, 48), 1, false, false, {{{32, 24}, kGreen}}},
        {"PngSignatureOnly", pngStart, 4, QSize(), 0, false, true, {}},
        {"TwoBytes", QByteArray("BM"), 2, QSize(), 0, false, false, {}},
        {"EmptyItem", QByteArray(), 16, QSize(), 0, false, false, {}},
        {"AbsurdSize", absurdBmp(), 0, QSize(), 0, false, false, {}},
        {"BmpAlpha", bmpAlpha, bmpAlpha.size(), QSize(40, 32), 1, false, false, halfClear},
        {"BmpAlphaAllZero", bmpNoAlpha, bmpNoAlpha.size(), QSize(40, 32), 1, false, false, opaque},
        {"BmpV5Alpha", bmpV5Alpha, bmpV5Alpha.size(), QSize(40, 32), 1, false, false, halfClear},
        {"BmpV5AlphaAllZero", bmpV5NoAlpha, bmpV5NoAlpha.size(), QSize(40, 32), 1, false, false, opaque},
    };
}

void PrintTo(const PreviewCase &c, std::ostream *os)
{
    *os << c.name;
}

bool same(QRgb a, QRgb b)
{
    const auto close = [](int x, int y) { return std::abs(x - y) <= 40; };
    return close(qAlpha(a), qAlpha(b)) && (qAlpha(b) == 0
                                           || (close(qRed(a), qRed(b)) && close(qGreen(a), qGreen(b)) && close(qBlue(a), qBlue(b))));
}

class PreviewItems : public ::testing::TestWithParam<PreviewCase> {};

} // namespace

// The item lies after 100 bytes of noise at the end of the document, so an empty item is a
// start at the very end of the file.
TEST_P(PreviewItems, ShowsTheItem)
{
    const PreviewCase &c = GetParam();
    QTemporaryDir dir;
    ViewerState state;
    state.documentPath = dir.filePath("pagefile.sys");
    QFile file(state.documentPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(QByteArray(100, '\x5a') + c.item) > 0);
    file.close();

    QImage target(8, 8, QImage::Format_RGB32);
    bool animated = false;
    const int frames = PreviewFromSource(state, state, target, 100, c.size, 0, 0, true, animated);

    EXPECT_EQ(frames, c.frameCount);
    EXPECT_EQ(animated, c.animated);
    if (c.shown.isEmpty())
        EXPECT_TRUE(target.isNull());
    else
        EXPECT_EQ(target.size(), c.shown);
    for (const Probe &p : c.probes)
        EXPECT_TRUE(same(target.pixel(p.at), p.colour)) << p.at.x() << "," << p.at.y() << " " << std::hex << target.pixel(p.at);
    if (c.logged) {
        EXPECT_EQ(state.errors.codes(), QList<int>{100});
        EXPECT_EQ(state.errors.lines(), (QStringList{"Fatal error!", state.documentPath}));
    } else {
        EXPECT_TRUE(state.errors.isEmpty()) << state.errors.lines().join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Preview, PreviewItems, ::testing::ValuesIn(previewCases()),
                         [](const auto &info) { return std::string(info.param.name); });
