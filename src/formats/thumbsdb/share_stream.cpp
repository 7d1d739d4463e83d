/*
 * Takes apart the names and contents of share streams. A name is split at its underscore into a
 * decimal size and a hexadecimal id; the contents go from header to picture bytes to a decoded
 * image, each step built on the one before. Lengths stated in a header are checked against the
 * stream before they select any bytes.
 */
#include "formats/thumbsdb/share_stream.h"

#include "formats/image/decoded_image.h"
#include "formats/thumbsdb/thumbnail_stream.h"

#include <algorithm>

namespace glintra {

namespace {

// A size beyond this many digits is no thumbnail size.
constexpr qsizetype kMaxSizeDigits = 5;
constexpr qsizetype kMaxIdDigits = 16;

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

std::optional<ShareStreamName> parseShareStreamName(QStringView name)
{
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    // A missing underscore (-1) or a leading one (0) is refused here. At most five digits, all of
    // them 0 to 9, reach toUInt below, so it cannot overflow.
    if (underscore < 1 || underscore > kMaxSizeDigits || !isNumberedStreamName(name.first(underscore)))
        return std::nullopt;
    const QStringView hex = name.sliced(underscore + 1);
    if (hex.isEmpty() || hex.size() > kMaxIdDigits)
        return std::nullopt;
    ShareStreamName parsed;
    parsed.size = name.first(underscore).toUInt();
    for (QChar c : hex) {
        const int v = hexValue(c);
        if (v < 0)
            return std::nullopt;
        // Each digit shifts in four bits: "1f" gives 1, then 31. Sixteen digits fill the 64 bits
        // exactly, and the length check above keeps a seventeenth from pushing the first one out.
        parsed.id = (parsed.id << 4) | quint64(v);
    }
    return parsed;
}

bool isNumberedStreamName(QStringView name)
{
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString shareIdName(quint64 id)
{
    return QStringLiteral("%1").arg(id, 16, 16, QLatin1Char('0'));
}

std::optional<ShareStreamHeader> parseShareStreamHeader(Bytes stream)
{
    if (qint64(stream.size()) < kShareHeaderLength)
        return std::nullopt;
    ShareStreamHeader h;
    h.headerLength = decodeLE(stream, 4);
    h.type = decodeLE(stream.subspan(4), 4);
    h.dataLength = decodeLE(stream.subspan(8), 4);
    h.unknown = decodeLE(stream.subspan(12), 4);
    h.id = decodeLE64(stream.subspan(size_t(kShareIdAt)), 8);
    return h;
}

Bytes shareStreamPicture(Bytes stream)
{
    const auto header = parseShareStreamHeader(stream);
    if (!header)
        return {};
    const qint64 size = qint64(stream.size());
    // A header length equal to the stream's size is accepted and gives an empty picture. In a
    // 100-byte stream with a 24-byte header, a stated picture length of 500 is cut to 76.
    const qint64 at = header->headerLength >= kShareHeaderLength && header->headerLength <= size ? header->headerLength
                                                                                                 : kShareHeaderLength;
    return stream.subspan(size_t(at), size_t(std::min<qint64>(header->dataLength, size - at)));
}

int decodeShareStream(Bytes stream, QImage &image)
{
    // Cleared first, so that a failed decode leaves a null image and not the caller's previous
    // picture.
    image = QImage();
    const Bytes picture = shareStreamPicture(stream);
    if (picture.empty())
        return ShareStreamNoPicture;
    DecodedImage decoded(QByteArray(reinterpret_cast<const char *>(picture.data()), qsizetype(picture.size())));
    if (!decoded.decodeFirst())
        return ShareStreamNoPicture;
    image = decoded.frame(0);
    return image.isNull() ? int(ShareStreamNoPicture) : 0;
}

} // namespace glintra
