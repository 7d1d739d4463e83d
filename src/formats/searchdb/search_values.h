#pragma once
// How the ESE Windows Search databases store text: the database engine's own per-value
// compression (7-bit packing, LZXPRESS) and, in the SystemIndex_0A table of Vista and 7, an
// obfuscated string form with a type byte. Each decoder takes bytes from the file and
// refuses, rather than guesses, when they do not hold together.

#include <QByteArray>
#include <QString>

#include <optional>

namespace glintra {

// UTF-16 little-endian units as text (an odd last byte left out), without trailing NULs.
QString textFromUtf16Le(const QByteArray &bytes);

// The plain LZ77 form of LZXPRESS. Output stops at maxOutput bytes; a match reaching before
// the start of the output, or input ending inside a token, is refused.
std::optional<QByteArray> decompressLzxpress(const QByteArray &input, qsizetype maxOutput);

// A value the engine marked compressed, as UTF-16 text: a leading 0x18 means LZXPRESS with
// the plain size in the next two bytes, any other leading byte 7-bit packed characters.
std::optional<QString> decompressEseText(const QByteArray &value);

// A SystemIndex_0A string: the bytes unmasked, then by type 0 (runs of UTF-16 sharing a high
// byte), 1 (8-bit text) or 4 (stored as is). Type 2 and 3 (Huffman-compressed) are refused.
std::optional<QString> decodeLegacySearchString(const QByteArray &value);

} // namespace glintra
