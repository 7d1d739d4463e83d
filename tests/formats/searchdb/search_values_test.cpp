#include "formats/searchdb/search_values.h"

#include <gtest/gtest.h>

using namespace glintra;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The index's masking, applied to a plain value (its own inverse).
QByteArray masked(QByteArray plain)
{
    const quint32 mask = 0x05000113u ^ quint32(plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i)
        plain[i] = char(quint8(plain.at(i)) ^ quint8(mask >> (8 * (i & 3))) ^ quint8(i));
    return plain;
}

// Characters below 0x80, seven bits each from the lowest bit up, after a leading byte.
QByteArray packed7(const QString &text)
{
    QByteArray out(1, char(0x10));
    quint32 bits = 0;
    int held = 0;
    for (QChar c : text) {
        bits |= quint32(c.unicode() & 0x7F) << held;
        held += 7;
        while (held >= 8) {
            out.append(char(bits & 0xFF));
            bits >>= 8;
            held -= 8;
        }
    }
    if (held > 0)
        out.append(char(bits & 0xFF));
    return out;
}

} // namespace

TEST(SearchValues, Lzxpress)
{
    const struct {
        QByteArray input;
        qsizetype max;
        std::optional<QByteArray> plain;
    } cases[] = {
        // three literals, then six bytes from three back (overlapping the bytes it writes)
        {bytes({0, 0, 0, 0x10, 'a', 'b', 'c', 0x13, 0}), 100, QByteArray("abcabcabc")},
        // a length of 10 needs the half-byte extension
        {bytes({0, 0, 0, 0x40, 'a', 7, 0, 0}), 100, QByteArray(11, 'a')},
        // a length of 3 + 7 + 15 + 200 takes the extra byte
        {bytes({0, 0, 0, 0x40, 'a', 7, 0, 0x0F, 200}), 1000, QByteArray(1 + 225, 'a')},
        // the input may end right after a token
        {bytes({0, 0, 0, 0, 'x'}), 100, QByteArray("x")},
        // a match before the start of the output
        {bytes({0, 0, 0, 0x80, 0x13, 0}), 100, std::nullopt},
        // a token cut short
        {bytes({0, 0, 0, 0x40, 'a', 7}), 100, std::nullopt},
        {bytes({0, 0, 0, 0x40, 'a', 7, 0}), 100, std::nullopt},
        // more output than the value declares
        {bytes({0, 0, 0, 0x10, 'a', 'b', 'c', 0x13, 0}), 8, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decompressLzxpress(c.input, c.max), c.plain) << c.input.toHex().toStdString();
}

TEST(SearchValues, EseCompressedText)
{
    EXPECT_EQ(decompressEseText(packed7(QStringLiteral("C:\\Users\\a.jpg"))), QStringLiteral("C:\\Users\\a.jpg"));
    EXPECT_EQ(decompressEseText(packed7(QStringLiteral("1234567"))), QStringLiteral("1234567"));
    // LZXPRESS over UTF-16: "ab" then four more bytes from four back, 8 bytes in all.
    EXPECT_EQ(decompressEseText(bytes({0x18, 8, 0, 0, 0, 0, 0x08, 'a', 0, 'b', 0, 0x19, 0})), QStringLiteral("abab"));
    // The declared size must be what comes out.
    EXPECT_EQ(decompressEseText(bytes({0x18, 10, 0, 0, 0, 0, 0x08, 'a', 0, 'b', 0, 0x19, 0})), std::nullopt);
    EXPECT_EQ(decompressEseText(bytes({0x18, 8})), std::nullopt);
    EXPECT_EQ(decompressEseText(QByteArray()), std::nullopt);
}

TEST(SearchValues, LegacySearchStrings)
{
    // Type 1: 8-bit text.
    EXPECT_EQ(decodeLegacySearchString(masked(bytes({1}) + QByteArray("C:\\pics\\a.jpg"))), QStringLiteral("C:\\pics\\a.jpg"));
    // Type 0: runs sharing a high byte: "Gr" (high 0x00), "ö" (0x00 too), then "Ω" (0x03 A9).
    EXPECT_EQ(decodeLegacySearchString(masked(bytes({0, 3, 0x00, 'G', 'r', 0xF6, 1, 0x03, 0xA9}))), QString::fromUtf8("Grö\u03A9"));
    // A run claiming more than is left keeps what is there.
    EXPECT_EQ(decodeLegacySearchString(masked(bytes({0, 9, 0x00, 'a', 'b'}))), QStringLiteral("ab"));
    // Type 4: stored as is.
    EXPECT_EQ(decodeLegacySearchString(masked(bytes({4}) + QByteArray("plain"))), QStringLiteral("plain"));
    // Huffman-compressed forms and unknown types are refused, not guessed at.
    for (int type : {2, 3, 9})
        EXPECT_EQ(decodeLegacySearchString(masked(bytes({type, 1, 2, 3}))), std::nullopt) << type;
    EXPECT_EQ(decodeLegacySearchString(QByteArray()), std::nullopt);
}
