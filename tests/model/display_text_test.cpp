/*
 * Covers the steps that make text from files fit to show: escaping characters that are invisible
 * or reorder a line, replacing lone surrogates, and breaking long text into lines. Strings are
 * handled as UTF-16 units, so many cases turn on whether two surrogates form a pair. The last test
 * covers the language switch, where text already built from one table of texts has its labels
 * swapped for those of another.
 */
#include "model/display_text.h"
#include "i18n/ui_texts.h"
#include "model/retranslate.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace glintra;

namespace {

// Builds a string from raw UTF-16 units, which allows what decoded UTF-8 can't give: unpaired
// surrogates, and a null in the middle of the text.
QString units(std::initializer_list<char16_t> codes)
{
    QString out;
    for (char16_t c : codes)
        out += QChar(c);
    return out;
}

const QString kGrinning = QString::fromUtf8("\xF0\x9F\x98\x80");  // one surrogate pair

} // namespace

TEST(DisplayText, EscapesControlsSeparatorsBidiAndLoneSurrogatesButNotBackslashes)
{
    const struct {
        QString text, escaped, csv;  // csv: with tab, LF and CR kept
    } cases[] = {
        {"", "", ""},
        {"picture001.jpg", "picture001.jpg", "picture001.jpg"},
        {QString::fromUtf8("café 日本 Ωmega ") + kGrinning, QString::fromUtf8("café 日本 Ωmega ") + kGrinning,
         QString::fromUtf8("café 日本 Ωmega ") + kGrinning},
        {"../../etc/passwd", "../../etc/passwd", "../../etc/passwd"},
        // A backslash is shown as one: Windows paths read as written.
        {"C:\\WINDOWS\\Thumbs.db", "C:\\WINDOWS\\Thumbs.db", "C:\\WINDOWS\\Thumbs.db"},
        {"\\\\server\\share\\a\\", "\\\\server\\share\\a\\", "\\\\server\\share\\a\\"},
        {units({u'C', u':', u'\\', 0x1B, u'\\', u'x'}), "C:\\\\x1B\\x", "C:\\\\x1B\\x"},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd", "a\tb\nc\rd"},
        {units({u'a', 0, u'b'}), "a\\x00b", "a\\x00b"},
        {units({0x1B, u'[', 0x01, 0x1F, 0x7F, 0x80, 0x85, 0x9F, 0xA0}), "\\x1B[\\x01\\x1F\\x7F\\x80\\x85\\x9F" + units({0xA0}),
         "\\x1B[\\x01\\x1F\\x7F\\x80\\x85\\x9F" + units({0xA0})},
        {units({0x2028, 0x2029}), "\\u2028\\u2029", "\\u2028\\u2029"},
        {units({0x061C, 0x200E, 0x200F, 0x202A, 0x202E, 0x2066, 0x2069}), "\\u061C\\u200E\\u200F\\u202A\\u202E\\u2066\\u2069",
         "\\u061C\\u200E\\u200F\\u202A\\u202E\\u2066\\u2069"},
        // Joiners and other format characters that do not reorder stay.
        {units({0x200D, 0x206A, 0x202F}), units({0x200D, 0x206A, 0x202F}), units({0x200D, 0x206A, 0x202F})},
        {units({u'a', 0xD800}), "a\\uD800", "a\\uD800"},
        {units({0xDC00, u'a'}), "\\uDC00a", "\\uDC00a"},
        {units({0xDC00, 0xD800}), "\\uDC00\\uD800", "\\uDC00\\uD800"},
        {units({0xD83D, 0xD83D, 0xDE00}), "\\uD83D" + kGrinning, "\\uD83D" + kGrinning},
        // A path's bytes that are no UTF-8 (U+DC80 + byte) are shown as those bytes.
        {units({u'c', 0xDCE9, u'/', 0xDCFF, 0xDCED, 0xDCA0, 0xDC80, 0xDC7F}), "c\\xE9/\\xFF\\xED\\xA0\\x80\\uDC7F",
         "c\\xE9/\\xFF\\xED\\xA0\\x80\\uDC7F"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(escapedText(c.text), c.escaped) << c.escaped.toStdString();
        // Keep spares only tab, LF and CR; everything else is escaped as before.
        EXPECT_EQ(escapedText(c.text, LineBreaks::Keep), c.csv) << c.escaped.toStdString();
    }
}

TEST(DisplayText, EscapedTextIsOneLineAndLeavesPlainTextShared)
{
    const QString plain = QString::fromUtf8("holiday_2004_003 Ølberg.jpg");
    // Compares addresses, not contents: they are equal only if the result shares the buffer of
    // `plain`, so text with nothing to escape must be returned without a copy.
    EXPECT_EQ(escapedText(plain).constData(), plain.constData());
    // Every character of the Basic Multilingual Plane below the surrogates: no control, line or
    // paragraph separator, or explicit embedding, override or isolate is left.
    QString every;
    // Stops at 0xD7FF, since the units from 0xD800 on are surrogates and have no character
    // properties of their own to test.
    for (char16_t c = 0; c < 0xD800; ++c)
        every += QChar(c);
    // Judging by Qt's character properties rather than by a list of code points keeps this check
    // independent of the table above. The plain direction marks such as U+200E have other
    // directions, so only that table covers them.
    constexpr QChar::Direction kExplicit[] = {QChar::DirLRE, QChar::DirLRO, QChar::DirRLE, QChar::DirRLO, QChar::DirPDF,
                                              QChar::DirLRI, QChar::DirRLI, QChar::DirFSI, QChar::DirPDI};
    for (QChar c : escapedText(every)) {
        EXPECT_NE(c.category(), QChar::Other_Control) << int(c.unicode());
        EXPECT_NE(c.category(), QChar::Separator_Line) << int(c.unicode());
        EXPECT_NE(c.category(), QChar::Separator_Paragraph) << int(c.unicode());
        EXPECT_EQ(std::count(std::begin(kExplicit), std::end(kExplicit), c.direction()), 0) << int(c.unicode());
    }
}

// Each lone surrogate becomes one U+FFFD, so the length stays the same. Order matters: 0xDC00
// before 0xD800 is no pair, and both are replaced. Controls and bidi characters pass through, as
// escaping them is the job of escapedText().
TEST(DisplayText, LoneSurrogatesBecomeReplacementCharacters)
{
    const struct {
        QString text, expected;
    } cases[] = {
        {"plain", "plain"},
        {units({u'a', 0, 0x202E, u'\n'}), units({u'a', 0, 0x202E, u'\n'})},
        {units({u'a', 0xD800, u'b', 0xDC00}), units({u'a', 0xFFFD, u'b', 0xFFFD})},
        {units({0xDC00, 0xD800}), units({0xFFFD, 0xFFFD})},
        {kGrinning + QChar(0xD83D), kGrinning + QChar(0xFFFD)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withoutLoneSurrogates(c.text), c.expected) << c.text.toStdString();
}

// The width counts UTF-16 units. In "ab", emoji, "c" at width 3 the third unit is the first half
// of a pair, so the line ends after "ab" and the pair moves down whole. At width 1 a pair can't
// fit at all and takes a line of two units rather than being split. Text of exactly the width gets
// no break.
TEST(DisplayText, LongTextIsBrokenIntoLinesWithoutSplittingAPair)
{
    const struct {
        QString text;
        qsizetype width;
        QString expected;
    } cases[] = {
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 3, "abc\ndef\ng"},
        {"ab" + kGrinning + "c", 3, "ab\n" + kGrinning + "c"},
        {kGrinning + kGrinning, 1, kGrinning + "\n" + kGrinning},
    };
    for (const auto &c : cases)
        EXPECT_EQ(brokenIntoLines(c.text, c.width), c.expected) << c.text.toStdString();
    // 3996 + 4 makes 4000 units, and 39 breaks make 40 lines, as with a width of 100; no break
    // follows the last line.
    const QString longName = QString(3996, QLatin1Char('x')) + QStringLiteral(".jpg");
    const QString broken = brokenIntoLines(longName, kTipLineLength);
    EXPECT_EQ(broken.count(QLatin1Char('\n')), 39);
    // Removing the breaks must give the name back, so nothing is dropped or changed at a cut.
    EXPECT_EQ(QString(broken).remove(QLatin1Char('\n')), longName);
}

// Labels built from one language's texts become the other's; what follows them, and texts
// that only look like a label, stay as they are.
TEST(Retranslate, SwapsLeadingLabelsOnly)
{
    // Both tables start in English, and only the texts set below differ. "Generation" is not among
    // them, so that label reads the same before and after.
    UiTexts from, to;
    to.setText(TxtFile, QStringLiteral("Datei"));
    to.setText(TxtFileName, QStringLiteral("Dateiname"));
    to.setText(TxtFatalError, QStringLiteral("Schwerer Fehler"));
    to.setText(TxtOriginalName, QStringLiteral("Originalname"));
    to.setText(TxtEntryHeader, QStringLiteral("Eintrags-Header"));
    to.setText(TxtWin10Cache, QStringLiteral("Windows 10 oder 11 (Cache-Version 32)"));
    to.setText(TxtHeaderChecksum, QStringLiteral("Header-Pr\u00FCfsumme"));
    // "File Name: File: x.jpg" begins with both "File" and "File Name"; taking the shorter would
    // give "Datei Name". Text that merely starts with a label stays: "Filed" runs on past it, and
    // "File Names" is neither label. The name of a generation is swapped only behind the
    // "Generation" label, because behind "File Name" the same words are a value from the file.
    const struct {
        const char *before, *after;
    } cases[] = {
        {"File Name: File: x.jpg", "Dateiname: File: x.jpg"}, // the longest label wins, the value stays
        {"File", "Datei"},
        {"Fatal error!", "Schwerer Fehler!"},
        {"Original Name v", "Originalname v"},
        {"Entry Header (thumbcache_32.db)", "Eintrags-Header (thumbcache_32.db)"},
        {"Filed under x", "Filed under x"},
        {"File Names", "File Names"},
        {"12 (0x0000000C)", "12 (0x0000000C)"},
        // A generation's name is the program's: swapped even where the label reads the same.
        {"Generation: Windows 10 or 11 (cache version 32)", "Generation: Windows 10 oder 11 (Cache-Version 32)"},
        {"File Name: Windows 10 or 11 (cache version 32)", "Dateiname: Windows 10 or 11 (cache version 32)"},  // a file's name stays
        {"Header checksum 0x00AB: OK", "Header-Pr\u00FCfsumme 0x00AB: OK"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(retranslatedText(QString::fromUtf8(c.before), from, to), QString::fromUtf8(c.after)) << c.before;
}
