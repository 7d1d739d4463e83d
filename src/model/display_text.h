#pragma once
// Names read from files are shown, never trusted: a name may hold line breaks, escape
// sequences, bidi overrides or half of a surrogate pair. These turn such text into one line
// whose every character is visible, for the window and the CLI alike. The stored names stay
// as read; only what is shown changes.

#include <QString>

namespace glintra {

// Whether tab, line feed and carriage return stay as they are (CSV, whose quoting carries them).
enum class LineBreaks { Escape, Keep };

// The text with tab, line feed and carriage return as \t \n \r, other C0
// and C1 controls and DEL as \xHH, and U+2028, U+2029, the bidi controls (U+061C, U+200E,
// U+200F, U+202A..U+202E, U+2066..U+2069) and unpaired surrogate halves as \uHHHH (upper-case
// hex), but a lone U+DC80..U+DCFF, which stands for a path's byte that is no UTF-8
// (core/path_bytes), as that byte, \xHH. Every other character, of any script, is kept, a
// backslash too (Windows paths read as written); text with nothing to escape comes back
// unchanged.
QString escapedText(const QString &text, LineBreaks breaks = LineBreaks::Escape);

// Unpaired surrogate halves replaced by U+FFFD, so the text has a UTF-8 form (JSON output).
QString withoutLoneSurrogates(const QString &text);

// Line feeds inserted after every `width` characters (never inside a surrogate pair), so that
// a tip shows a long one-line text whole; text of `width` characters or fewer is unchanged.
QString brokenIntoLines(const QString &text, qsizetype width);
// The width of the window's tip lines.
inline constexpr qsizetype kTipLineLength = 100;

} // namespace glintra
