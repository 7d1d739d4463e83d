#pragma once
// The thumbnail streams Windows Vista and later write into a Thumbs.db on a network share: no
// Catalog, one stream per thumbnail named "<size>_<thumbnail cache id in hexadecimal>"
// (256_65ad275398e897c8), each a 24-byte header and a PNG or JPEG. Later Windows also added
// such streams to XP Thumbs.db files beside their Catalog.

#include "core/le_fields.h"

#include <QImage>
#include <QString>

#include <optional>

namespace glintra {

struct ShareStreamName {
    quint32 size = 0; // the thumbnail size the name starts with
    quint64 id = 0;   // the thumbnail cache id: the hash a thumbnail cache keeps the picture under
};
// The parts of "<decimal size>_<1 to 16 hexadecimal digits>"; nothing for any other name.
std::optional<ShareStreamName> parseShareStreamName(QStringView name);
// A name of decimal digits only: the streams a Catalog's entries name are such.
bool isNumberedStreamName(QStringView name);
// The id as a thumbnail cache names its entries: 16 lower-case hexadecimal digits.
QString shareIdName(quint64 id);

inline constexpr qint64 kShareHeaderLength = 24;
inline constexpr qint64 kShareIdAt = 16;

// Header length, a type (3), the picture's length, a value seen as 1 or 0, then 8 bytes of an
// id. In the files seen that id is not the thumbnail cache id the stream's name holds.
struct ShareStreamHeader {
    quint32 headerLength = 0;
    quint32 type = 0;
    quint32 dataLength = 0;
    quint32 unknown = 0;
    quint64 id = 0;
};
std::optional<ShareStreamHeader> parseShareStreamHeader(Bytes stream);
// The picture after the header: from the stated header length (24 when it states one that is
// shorter or runs past the stream), the stated picture length, cut to the stream.
Bytes shareStreamPicture(Bytes stream);

// Decodes the picture into image: 0, or ShareStreamNoPicture.
int decodeShareStream(Bytes stream, QImage &image);

} // namespace glintra
