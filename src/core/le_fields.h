#pragma once
// Little-endian loads by offset from a byte span, and the value texts of the details trees.

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace glintra {

using Bytes = std::span<const std::byte>;

inline Bytes asBytes(const QByteArray &a)
{
    return {reinterpret_cast<const std::byte *>(a.constData()), size_t(a.size())};
}

inline Bytes asBytes(QByteArrayView a)
{
    return {reinterpret_cast<const std::byte *>(a.data()), size_t(a.size())};
}

// Sum of byte i * 256^i over the first count bytes (count at most 8).
inline quint64 decodeLE64(Bytes bytes, size_t count)
{
    // The usual widths in one load each: a walk reads a few fields of every entry, and a loop
    // over their bytes was a good part of its time.
    if (count == 4)
        return qFromLittleEndian<quint32>(bytes.data());
    if (count == 8)
        return qFromLittleEndian<quint64>(bytes.data());
    quint64 value = 0;
    for (size_t i = count; i-- > 0;)
        value = (value << 8) | std::to_integer<quint64>(bytes[i]);
    return value;
}

inline quint32 decodeLE(Bytes bytes, size_t count) { return quint32(decodeLE64(bytes, count)); }

// A field at an offset, or nothing when fewer than count bytes remain.
inline std::optional<quint32> readLE(Bytes data, qint64 offset, size_t count)
{
    if (offset < 0 || count > 4 || quint64(offset) + count > data.size())
        return std::nullopt;
    return decodeLE(data.subspan(size_t(offset)), count);
}

inline std::optional<quint64> readLE64(Bytes data, qint64 offset, size_t count = 8)
{
    if (offset < 0 || count > 8 || quint64(offset) + count > data.size())
        return std::nullopt;
    return decodeLE64(data.subspan(size_t(offset)), count);
}

// Whether the four bytes at offset spell tag, ASCII letters compared without regard to case:
// the signatures of caches and indexes are accepted in lower case as well.
inline bool hasAsciiTag(Bytes data, size_t offset, const char (&tag)[5])
{
    if (data.size() < offset + 4)
        return false;
    for (size_t i = 0; i < 4; ++i) {
        int c = std::to_integer<int>(data[offset + i]);
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        if (c != tag[i])
            return false;
    }
    return true;
}

// "12 (0x0000000C)"; the decimal text of all bits set reads "-1".
QString valueText32(quint32 value);
// "65534 (0xFFFE)".
QString valueText16(quint16 value);
// "0x" and two upper-case digits per byte, in file order.
QString hexBytesText(Bytes bytes);

} // namespace glintra
