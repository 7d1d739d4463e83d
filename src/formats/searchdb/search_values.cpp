/*
 * Decodes the text forms found in ESE search databases into QString. Engine-compressed values go
 * through decompressEseText, which unpacks 7-bit characters itself or hands LZXPRESS data to
 * decompressLzxpress and reads the result as UTF-16. Strings in the masked legacy form take a
 * separate path through decodeLegacySearchString. The QString results lose their trailing NULs.
 */
#include "formats/searchdb/search_values.h"

#include <QtEndian>

namespace glintra {

namespace {

QString withoutTrailingNuls(QString text)
{
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

} // namespace

QString textFromUtf16Le(const QByteArray &bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return withoutTrailingNuls(text);
}

// Input that ends between tokens returns what was decoded so far, so a caller that knows the plain
// size must compare it.
std::optional<QByteArray> decompressLzxpress(const QByteArray &input, qsizetype maxOutput)
{
    const auto *in = reinterpret_cast<const quint8 *>(input.constData());
    const qsizetype size = input.size();
    QByteArray out;
    // The reservation is capped so that a large maxOutput alone costs no memory; the output grows
    // as needed.
    out.reserve(std::min<qsizetype>(maxOutput, 64 * 1024));
    qsizetype pos = 0;
    qsizetype halfByte = -1; // where the unused upper half of a length byte waits
    quint32 flags = 0;
    int flagCount = 0;
    while (true) {
        if (flagCount == 0) {
            if (pos + 4 > size)
                return out; // the stream may end right after its last token
            flags = qFromLittleEndian<quint32>(in + pos);
            pos += 4;
            flagCount = 32;
        }
        // Flags are used from the highest bit down; a clear bit means one literal byte, a set bit
        // a match.
        --flagCount;
        if (pos >= size)
            return out;
        if ((flags & (1u << flagCount)) == 0) {
            if (out.size() >= maxOutput)
                return std::nullopt;
            out.append(char(in[pos++]));
            continue;
        }
        if (pos + 2 > size)
            return std::nullopt;
        const quint16 token = qFromLittleEndian<quint16>(in + pos);
        pos += 2;
        // The low 3 bits hold the length less 3, the upper 13 the distance less 1. Token 17 gives
        // 17 % 8 = 1 and 17 / 8 + 1 = 3, so 4 bytes are copied from 3 back: "abc" becomes
        // "abcabca".
        qsizetype length = token % 8;
        const qsizetype offset = token / 8 + 1;
        if (length == 7) {
            // Two long matches share one length byte: the first takes its lower half and remembers
            // the position, the next takes the upper half and clears it, even if other tokens lie
            // between.
            if (halfByte < 0) {
                if (pos >= size)
                    return std::nullopt;
                halfByte = pos;
                length = in[pos++] % 16;
            } else {
                length = in[halfByte] / 16;
                halfByte = -1;
            }
            // A half byte of 15 continues in a further byte: 10 there makes 10 + 15 + 7 + 3 = 35
            // bytes.
            if (length == 15) {
                if (pos >= size)
                    return std::nullopt;
                length = in[pos++];
                if (length == 255) {
                    if (pos + 2 > size)
                        return std::nullopt;
                    length = qFromLittleEndian<quint16>(in + pos);
                    pos += 2;
                    if (length == 0) {
                        if (pos + 4 > size)
                            return std::nullopt;
                        length = qFromLittleEndian<quint32>(in + pos);
                        pos += 4;
                    }
                    // The wide forms store the whole length less 3, so the 15 and 7 added below
                    // are taken off first; a smaller value would go negative. A stored 300 becomes
                    // 278 and ends as 303.
                    if (length < 15 + 7)
                        return std::nullopt;
                    length -= 15 + 7;
                }
                length += 15;
            }
            length += 7;
        }
        length += 3;
        // Comparing with the room left, rather than adding to the size, also rules out an
        // overflow.
        if (offset > out.size() || length > maxOutput - out.size())
            return std::nullopt;
        // Byte by byte: a match may overlap the bytes it is writing.
        for (qsizetype i = 0; i < length; ++i)
            out.append(out.at(out.size() - offset));
    }
}

std::optional<QString> decompressEseText(const QByteArray &value)
{
    if (value.isEmpty())
        return std::nullopt;
    const auto lead = quint8(value.at(0));
    if (lead == 0x18) {
        if (value.size() < 3)
            return std::nullopt;
        const qsizetype plainSize = qFromLittleEndian<quint16>(value.constData() + 1);
        const auto plain = decompressLzxpress(value.mid(3), plainSize);
        // Catches a stream that ended early, which the decompressor returns as a success.
        if (!plain || plain->size() != plainSize)
            return std::nullopt;
        return textFromUtf16Le(*plain);
    }
    // Seven bits a character, packed from the lowest bit up.
    QString text;
    text.reserve((value.size() - 1) * 8 / 7);
    // Holds bits not yet used, at most 6 before a byte is added. After the lead byte, C1 21 gives
    // 0x41 and keeps one bit, then 0x21 << 1 | 1 = 0x43: "AC".
    quint32 bits = 0;
    int held = 0;
    for (qsizetype i = 1; i < value.size(); ++i) {
        bits |= quint32(quint8(value.at(i))) << held;
        held += 8;
        while (held >= 7) {
            text.append(QChar(ushort(bits & 0x7F)));
            bits >>= 7;
            held -= 7;
        }
    }
    // Fewer than 7 leftover bits are dropped, but 7 characters fill 49 of 56 bits, and the 7 spare
    // zero bits decode to a NUL that is trimmed here.
    return withoutTrailingNuls(text);
}

std::optional<QString> decodeLegacySearchString(const QByteArray &value)
{
    if (value.isEmpty())
        return std::nullopt;
    QByteArray plain = value;
    // The mask depends on the value's full length, type byte included, so a cut value unmasks
    // wrongly. For 3 bytes it is 0x05000110, and with the index mixed in the bytes are XORed with
    // 0x10, 0x00 and 0x02.
    const quint32 mask = 0x05000113u ^ quint32(value.size());
    for (qsizetype i = 0; i < plain.size(); ++i)
        plain[i] = char(quint8(plain.at(i)) ^ quint8(mask >> (8 * (i & 3))) ^ quint8(i));
    const auto type = quint8(plain.at(0));
    const QByteArray body = plain.mid(1);
    switch (type) {
    case 0: {
        QString text;
        qsizetype i = 0;
        // Each run is a count, a shared high byte and that many low bytes: 02 04 10 11 gives
        // U+0410 U+0411. A zero count still advances by two, and a lone last byte is ignored.
        while (i + 1 < body.size()) {
            const int count = quint8(body.at(i));
            const auto high = quint8(body.at(i + 1));
            i += 2;
            // A count running past the end keeps what is there.
            for (int k = 0; k < count && i < body.size(); ++k, ++i)
                text.append(QChar(ushort(high << 8 | quint8(body.at(i)))));
        }
        return withoutTrailingNuls(text);
    }
    case 1: return withoutTrailingNuls(QString::fromLatin1(body));
    case 4: return withoutTrailingNuls(QString::fromUtf8(body));
    default: return std::nullopt;
    }
}

} // namespace glintra
