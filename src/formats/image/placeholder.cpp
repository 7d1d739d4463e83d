/*
 * Draws the placeholder cards pixel by pixel from a small bitmap font. drawCard lays out the lines
 * and passes each known letter to drawGlyph, which paints it straight into the image. The two
 * public functions each build their card on the first call and hand out the same object
 * afterwards, one as JPEG bytes, the other as a picture.
 */
#include "formats/image/placeholder.h"

#include <QBuffer>
#include <QImageWriter>

#include <initializer_list>

namespace glintra {

namespace {

constexpr int kCardWidth = 189, kCardHeight = 122;
constexpr int kGlyphColumns = 5, kGlyphRows = 7, kScale = 3, kGap = 3, kLineGap = 9;

struct Glyph {
    char letter;
    quint8 rows[kGlyphRows]; // five bits a row, the leftmost pixel in bit 4
};

// Holds just the letters the cards use. A letter missing here still takes its width in the line
// but leaves a gap, so new wording may need new rows.
constexpr Glyph kGlyphs[] = {
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
};

const Glyph *glyphOf(char letter)
{
    for (const Glyph &g : kGlyphs)
        if (g.letter == letter)
            return &g;
    return nullptr; // a blank
}

// Writes without bounds checks: the caller must keep the whole 15 x 21 pixel glyph inside the
// card.
void drawGlyph(QImage &card, const Glyph &glyph, int left, int top)
{
    for (int row = 0; row < kGlyphRows; ++row)
        for (int column = 0; column < kGlyphColumns; ++column) {
            // Row 0x19 of N is 11001 in binary, so columns 0, 1 and 4 are painted.
            if (!(glyph.rows[row] & (0x10 >> column)))
                continue;
            for (int dy = 0; dy < kScale; ++dy) {
                auto *line = reinterpret_cast<QRgb *>(card.scanLine(top + row * kScale + dy));
                for (int dx = 0; dx < kScale; ++dx)
                    line[left + column * kScale + dx] = qRgb(0, 0, 0);
            }
        }
}

// The card with each line of text centred, the block of lines in the middle.
QImage drawCard(std::initializer_list<const char *> lines)
{
    constexpr int advance = kGlyphColumns * kScale + kGap, lineHeight = kGlyphRows * kScale;
    QImage card(kCardWidth, kCardHeight, QImage::Format_RGB32);
    card.fill(qRgb(0xD4, 0xD4, 0xD4));
    // The last line has no gap below it: two lines take 2 * 30 - 9 = 51 pixels and start at top
    // 35.
    const int blockHeight = int(lines.size()) * (lineHeight + kLineGap) - kLineGap;
    int top = (kCardHeight - blockHeight) / 2;
    for (const char *text : lines) {
        const int length = int(qstrlen(text));
        // NO IMAGE is 8 * 18 - 3 = 141 pixels wide, so left is 24. Eleven letters would need 195
        // and make left negative.
        const int left = (kCardWidth - (length * advance - kGap)) / 2;
        for (int i = 0; i < length; ++i)
            if (const Glyph *g = glyphOf(text[i]))
                drawGlyph(card, *g, left + i * advance, top);
        top += lineHeight + kLineGap;
    }
    return card;
}

} // namespace

const QByteArray &noImagePlaceholder()
{
    static const QByteArray bytes = [] {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(90);
        writer.write(drawCard({"NO IMAGE"}));
        return out;
    }();
    return bytes;
}

const QImage &noImageDataPicture()
{
    static const QImage card = drawCard({"NO IMAGE", "DATA"});
    return card;
}

} // namespace glintra
