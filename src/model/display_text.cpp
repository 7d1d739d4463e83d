#include "model/display_text.h"

#include <algorithm>

namespace glintra {

namespace {

bool isLoneSurrogate(const QString &text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c))
        return i + 1 >= text.size() || !QChar::isLowSurrogate(text[i + 1].unicode());
    if (QChar::isLowSurrogate(c))
        return i == 0 || !QChar::isHighSurrogate(text[i - 1].unicode());
    return false;
}

bool isBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool needsEscape(const QString &text, qsizetype i, LineBreaks breaks)
{
    const char16_t c = text[i].unicode();
    // Printable ASCII, most of any name, shows as itself; a backslash too, since Windows paths
    // are full of them and doubling each made every path hard to read.
    if (c >= 0x20 && c < 0x7F)
        return false;
    if (breaks == LineBreaks::Keep && (c == u'\t' || c == u'\n' || c == u'\r'))
        return false;
    return isControl(c) || c == 0x2028 || c == 0x2029 || isBidiControl(c) || isLoneSurrogate(text, i);
}

QString hex(char16_t c, int digits)
{
    return QString::number(c, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QString escapeOf(char16_t c)
{
    switch (c) {
    case u'\t': return QStringLiteral("\\t");
    case u'\n': return QStringLiteral("\\n");
    case u'\r': return QStringLiteral("\\r");
    default: break;
    }
    // U+DC80..U+DCFF alone is how a path keeps a byte that is no UTF-8 (core/path_bytes): shown
    // as that byte.
    if (c >= 0xDC80 && c <= 0xDCFF)
        return QStringLiteral("\\x") + hex(c & 0xFF, 2);
    return c <= 0xFF ? QStringLiteral("\\x") + hex(c, 2) : QStringLiteral("\\u") + hex(c, 4);
}

// Copies text, replacing each unit `wanted` picks by what `replace` gives; the text itself
// (shared, not copied) when nothing is picked, which is the usual case.
template <typename Wanted, typename Replace>
QString replacedUnits(const QString &text, Wanted wanted, Replace replace)
{
    qsizetype i = 0;
    while (i < text.size() && !wanted(i))
        ++i;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    out.reserve(text.size() + 16);
    for (; i < text.size(); ++i) {
        if (wanted(i))
            out += replace(text[i].unicode());
        else
            out += text[i];
    }
    return out;
}

} // namespace

QString escapedText(const QString &text, LineBreaks breaks)
{
    return replacedUnits(text, [&](qsizetype i) { return needsEscape(text, i, breaks); }, escapeOf);
}

QString withoutLoneSurrogates(const QString &text)
{
    return replacedUnits(text, [&](qsizetype i) { return isLoneSurrogate(text, i); },
                         [](char16_t) { return QString(QChar::ReplacementCharacter); });
}

QString brokenIntoLines(const QString &text, qsizetype width)
{
    if (width <= 0 || text.size() <= width)
        return text;
    QString out;
    out.reserve(text.size() + text.size() / width + 1);
    for (qsizetype at = 0; at < text.size();) {
        qsizetype n = std::min(width, text.size() - at);
        if (at + n < text.size() && text[at + n - 1].isHighSurrogate())
            n += n > 1 ? -1 : 1;  // the pair goes to the next line, or whole onto a one-unit line
        if (at > 0)
            out += QLatin1Char('\n');
        out += QStringView(text).mid(at, n);
        at += n;
    }
    return out;
}

} // namespace glintra
