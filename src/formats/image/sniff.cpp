/*
 * Picks a file extension by comparing the leading bytes with known signatures; the first match
 * wins, and input that matches none, even empty input, is named .bmp.
 */
#include "formats/image/sniff.h"

namespace glintra {

namespace {

int upper(std::byte b)
{
    const int c = std::to_integer<int>(b);
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

// The bytes are folded to upper case but the prefix is not, so its letters must be capitals: 'G'
// also accepts 'g', while 'g' would match nothing.
bool startsWith(Bytes bytes, std::initializer_list<int> prefix)
{
    if (bytes.size() < prefix.size())
        return false;
    size_t i = 0;
    for (int p : prefix)
        if (upper(bytes[i++]) != p)
            return false;
    return true;
}

// "JFIF" in any letter case within the bytes before the first zero byte.
bool jfifBeforeZero(Bytes bytes)
{
    size_t end = 0;
    while (end < bytes.size() && std::to_integer<int>(bytes[end]) != 0)
        ++end;
    // Written as i + 4 <= end because end - 4 would wrap around in size_t when fewer than four
    // bytes precede the zero.
    for (size_t i = 0; i + 4 <= end; ++i)
        if (upper(bytes[i]) == 'J' && upper(bytes[i + 1]) == 'F' && upper(bytes[i + 2]) == 'I' && upper(bytes[i + 3]) == 'F')
            return true;
    return false;
}

} // namespace

QString SniffImageType(Bytes first12)
{
    const Bytes b = first12.first(std::min<size_t>(first12.size(), 12));
    if (startsWith(b, {0x89, 'P', 'N', 'G'}))
        return QStringLiteral(".png");
    if (startsWith(b, {'G', 'I', 'F'}))
        return QStringLiteral(".gif");
    if (startsWith(b, {0xFF, 0xD8, 0xFF, 0xE0}) || jfifBeforeZero(b))
        return QStringLiteral(".jpg");
    if (startsWith(b, {'I', 'I'}) || startsWith(b, {'M', 'M'}))
        return QStringLiteral(".tif");
    return QStringLiteral(".bmp");
}

} // namespace glintra
