#pragma once
// The quantisation and Huffman tables that table-less Thumbs.db JPEGs leave out, built from
// the typical tables of ITU-T T.81 Annex K.

#include <QByteArray>

namespace glintra {

inline constexpr int kTemplatePart1Length = 69;  // one DQT segment
inline constexpr int kTemplatePart2Length = 432; // four DHT segments
static_assert(kTemplatePart1Length + kTemplatePart2Length == 501);

const QByteArray &jpegTemplatePart1();
const QByteArray &jpegTemplatePart2();

} // namespace glintra
