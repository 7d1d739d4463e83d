/*
 * Writes JSON as UTF-8 straight into a byte buffer, with no document tree in between. Writers
 * reserve the most they may need, fill it through a raw pointer and commit the bytes really used.
 * JsonWriter keeps a stack with one entry per open array or object, and beginValue reads it to
 * place commas and indentation before each element. Callers must pair every open with a close and
 * follow each key with one value, since nothing here checks it.
 */
#include "cli/json_writer.h"

#include <charconv>

namespace glintra::cli {

namespace {

char hexDigit(uint u)
{
    return char(u < 10 ? '0' + u : 'a' + u - 10);
}

char upperHexDigit(uint u)
{
    return char(u < 10 ? '0' + u : 'A' + u - 10);
}

} // namespace

void OutputBuffer::makeRoom(size_t n)
{
    flush();
    // With a file behind the buffer, the flush has emptied it and this grows it only for a single
    // oversized request. Without one the bytes stay: size 100, used 90 and n 20 need 110, so it
    // doubles to 200.
    if (used_ + n > buffer_.size())
        buffer_.resize(std::max(buffer_.size() * 2, used_ + n));
}

void OutputBuffer::line(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    char *at = room(size_t(utf8.size()) + 1);
    std::memcpy(at, utf8.constData(), size_t(utf8.size()));
    at[utf8.size()] = '\n';
    commit(size_t(utf8.size()) + 1);
}

void OutputBuffer::flush()
{
    if (!to_ || used_ == 0)
        return;
    std::fwrite(buffer_.data(), 1, used_, to_);
    used_ = 0;
}

namespace {

// Units: UTF-16 (char16_t) or Latin-1 (uchar), which has no surrogates.
template <typename Unit>
void appendEscaped(OutputBuffer &out, const Unit *s, qsizetype n, bool replaceLoneHalves)
{
    // At most six bytes a unit (\uXXXX), and the quotes.
    char *const start = out.room(size_t(n) * 6 + 2);
    char *p = start;
    *p++ = '"';
    // The order of the branches matters: a valid surrogate pair is taken first, then the halves
    // that stand for raw path bytes, then any other lone half.
    for (qsizetype i = 0; i < n; ++i) {
        // Latin-1 units widen to the same code point, so 0xE9 takes the two-byte branch and
        // becomes C3 A9.
        const char16_t u = s[i];
        if (u < 0x80) {
            if (u >= 0x20 && u != '"' && u != '\\') {
                *p++ = char(u);
                continue;
            }
            *p++ = '\\';
            switch (u) {
            case '"': *p++ = '"'; break;
            case '\\': *p++ = '\\'; break;
            case '\b': *p++ = 'b'; break;
            case '\f': *p++ = 'f'; break;
            case '\n': *p++ = 'n'; break;
            case '\r': *p++ = 'r'; break;
            case '\t': *p++ = 't'; break;
            default:
                *p++ = 'u', *p++ = '0', *p++ = '0';
                *p++ = hexDigit(u >> 4), *p++ = hexDigit(u & 0xF);
            }
        } else if (u < 0x800) {
            *p++ = char(0xC0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            // The increment consumes the low half too. D83D DE00 gives U+1F600, written F0 9F 98
            // 80.
            const char32_t c = QChar::surrogateToUcs4(u, char16_t(s[++i]));
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (u >= 0xDC80 && u <= 0xDCFF && replaceLoneHalves) {
            // A path's byte that is no UTF-8 (core/path_bytes), written as the text shows it.
            *p++ = '\\', *p++ = '\\', *p++ = 'x';
            *p++ = upperHexDigit((u >> 4) & 0xF), *p++ = upperHexDigit(u & 0xF);
        } else if (QChar::isSurrogate(u) && replaceLoneHalves) {
            *p++ = char(0xEF), *p++ = char(0xBF), *p++ = char(0xBD);
        } else if (QChar::isSurrogate(u)) {
            // A half without its partner has no UTF-8 form.
            *p++ = '\\', *p++ = 'u';
            *p++ = hexDigit(u >> 12), *p++ = hexDigit((u >> 8) & 0xF), *p++ = hexDigit((u >> 4) & 0xF), *p++ = hexDigit(u & 0xF);
        } else {
            *p++ = char(0xE0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        }
    }
    *p++ = '"';
    out.commit(size_t(p - start));
}

} // namespace

void appendJsonString(OutputBuffer &out, QStringView s)
{
    appendEscaped(out, s.utf16(), s.size(), false);
}

void JsonWriter::indent(size_t levels)
{
    std::memset(out_.room(4 * levels), ' ', 4 * levels);
    out_.commit(4 * levels);
}

void JsonWriter::beginValue()
{
    // The key has already written the comma and indentation, so its value follows on the same
    // line.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // No container is open: a top-level value takes no separator.
    if (hasElements_.empty())
        return;
    if (hasElements_.back())
        compact_ ? out_.append(',') : out_.append(",\n", 2);
    hasElements_.back() = true;
    if (!compact_)
        indent(hasElements_.size());
}

void JsonWriter::key(const char *name)
{
    beginValue();
    // Our own names: nothing in them to escape.
    const size_t n = std::strlen(name);
    // Room for two quotes, the colon and the space that the compact layout leaves out.
    char *p = out_.room(n + 4);
    *p++ = '"';
    std::memcpy(p, name, n);
    p += n;
    *p++ = '"', *p++ = ':';
    if (!compact_)
        *p++ = ' ';
    out_.commit(compact_ ? n + 3 : n + 4);
    // Set after beginValue, which would otherwise take the key itself for a value.
    afterKey_ = true;
}

void JsonWriter::open(char bracket)
{
    // Counts the bracket as an element of its parent, so it must run before the new level is
    // pushed.
    beginValue();
    const char opened[] = {bracket, '\n'};
    out_.append(opened, compact_ ? 1 : 2);
    hasElements_.push_back(0);
}

void JsonWriter::close(char bracket)
{
    // An empty container skips this line break, because open has already written one after the
    // bracket.
    if (hasElements_.back() && !compact_)
        out_.append('\n');
    hasElements_.pop_back();
    if (!compact_)
        indent(hasElements_.size());
    out_.append(bracket);
    // The outermost bracket ends its line, which in the compact layout puts each top-level object
    // on a line of its own.
    if (hasElements_.empty())
        out_.append('\n');
}

void JsonWriter::string(QStringView s)
{
    beginValue();
    appendEscaped(out_, s.utf16(), s.size(), replaceLoneHalves_);
}

void JsonWriter::string(QLatin1StringView s)
{
    beginValue();
    appendEscaped(out_, reinterpret_cast<const uchar *>(s.data()), s.size(), false);
}

void JsonWriter::string(const CompactText &s)
{
    beginValue();
    CompactText::Scratch scratch;
    const CompactText::View v = s.view(scratch);
    if (v.utf16)
        appendEscaped(out_, v.utf16, v.size, replaceLoneHalves_);
    else
        appendEscaped(out_, reinterpret_cast<const uchar *>(v.latin1), v.size, false);
}

void JsonWriter::number(qint64 n)
{
    beginValue();
    // The longest qint64, the minimum, takes 20 characters with its sign, so to_chars cannot run
    // out of room.
    char *p = out_.room(24);
    out_.commit(size_t(std::to_chars(p, p + 24, n).ptr - p));
}

void JsonWriter::boolean(bool b)
{
    beginValue();
    out_.append(b ? "true" : "false");
}

void JsonWriter::null()
{
    beginValue();
    out_.append("null");
}

} // namespace glintra::cli
