/*
 * Checks the table of interface texts: its English defaults, their replacement from a language
 * file by line position, and the two forms in which a text is read, with its accelerator mark for
 * menus and without it elsewhere. The last tests hold the shipped language files and the cache
 * layouts to the table, so that adding or rewording a text in one place fails here until the
 * others follow.
 */
#include "i18n/ui_texts.h"

#include "formats/thumbcache/cache_layout.h"
#include "formats/thumbcache/index_layout.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace glintra;

namespace {

// The last line gets its ending too: a count of 2 gives "text 0", "text 1" and a final break, with
// no third line.
QByteArray numberedLines(int count, const char *eol = "\n")
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "text " + QByteArray::number(i) + eol;
    return out;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(UiTexts, EnglishDefaults)
{
    UiTexts texts;
    EXPECT_EQ(texts.text(0), "Glintra");
    EXPECT_EQ(texts.text(99), "Some error(s) occures, see File Details");
    EXPECT_EQ(texts.text(109), "Confirm File Shred");
}

// Line n, counted from zero, replaces text n. A file of 60 lines therefore replaces texts 0 to 59
// and leaves the rest in English, and a missing final break does not lose the last line.
TEST(UiTexts, LanguageFilesReplaceTextsByLinePosition)
{
    struct Case {
        const char *what;
        QByteArray content;
        int lastReplaced; // -1: none
    } cases[] = {
        {"a line for every text", numberedLines(UiTexts::Count), UiTexts::Count - 1},
        {"60 lines", numberedLines(60), 59},
        {"60 lines without final break", numberedLines(60).chopped(1), 59},
        {"lines past the table are ignored", numberedLines(UiTexts::Count + 20), UiTexts::Count - 1},
        {"CR LF endings", numberedLines(20, "\r\n"), 19},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        writeFile(dir.filePath("DEU.lang"), c.content);
        UiTexts texts;
        texts.loadLanguage(QStringLiteral("DEU"), dir.path());
        for (int i = 0; i < UiTexts::Count; ++i) {
            // text() drops the accelerator mark, so the English default must have its mark removed
            // before the two are compared.
            const QString expected = i <= c.lastReplaced ? QStringLiteral("text %1").arg(i)
                                                         : UiTexts::withoutAccelerator(QString::fromUtf8(UiTexts::englishDefault(i)));
            ASSERT_EQ(texts.text(i), expected) << c.what << " index " << i;
        }
    }
}

// An empty line counts as a line and blanks its text, instead of keeping the English one. An
// overlong line is cut at MaxLineLength and its remainder takes the next position, which moves
// what follows: the fourth line of the file lands at index 4, not 3.
TEST(UiTexts, EmptyLinesLongLinesAndUtf8)
{
    QTemporaryDir dir;
    const QByteArray longLine(5000, 'x');
    writeFile(dir.filePath("RUS.lang"), "Glintra\n\n" + longLine + "\n\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB\n");
    UiTexts texts;
    texts.loadLanguage(QStringLiteral("RUS"), dir.path());
    EXPECT_EQ(texts.text(1), "");
    EXPECT_EQ(texts.text(2).size(), UiTexts::MaxLineLength);
    EXPECT_EQ(texts.text(3), QString(5000 - UiTexts::MaxLineLength, QLatin1Char('x')));
    EXPECT_EQ(texts.text(4), QString::fromUtf8("Файл"));
    EXPECT_EQ(texts.text(5), "File");
}

// Both calls return true although no text changes. enu.lang exists and would turn text 2 into
// "text 2" if it were read, so "Number" shows that the English code, in lower case too, skips the
// file.
TEST(UiTexts, EnglishCodeAndMissingFilesKeepDefaults)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("enu.lang"), numberedLines(110));
    UiTexts texts;
    EXPECT_TRUE(texts.loadLanguage(QStringLiteral("enu"), dir.path()));
    EXPECT_EQ(texts.text(2), "Number");
    EXPECT_TRUE(texts.loadLanguage(QStringLiteral("XYZ"), dir.path()));
    EXPECT_EQ(texts.text(2), "Number");
}

// An ampersand is a mark only in front of a letter, non-ASCII letters included. Doubled, it stands
// for one ampersand, as "R&&D" shows "R&D"; before a space or at the end it is plain text and
// stays.
TEST(UiTexts, AcceleratorMarksShowOnlyInMenus)
{
    const struct {
        const char *written, *shown;
    } cases[] = {
        {"&Open", "Open"},
        {"E&xit", "Exit"},
        {"\xC3\x96&ffnen", "\xC3\x96" "ffnen"},
        {"&\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB", "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB"},
        {"R&&D", "R&D"},
        {"Drag & Drop", "Drag & Drop"},
        {"trailing &", "trailing &"},
        {"no mark", "no mark"},
        {"", ""},
    };
    UiTexts texts;
    for (const auto &c : cases) {
        EXPECT_EQ(UiTexts::withoutAccelerator(QString::fromUtf8(c.written)), QString::fromUtf8(c.shown)) << c.written;
        // The table keeps the text as written and removes the mark on reading, which lets one
        // stored text serve both menuText() and text().
        texts.setText(TxtOpen, QString::fromUtf8(c.written));
        EXPECT_EQ(texts.menuText(TxtOpen), QString::fromUtf8(c.written));
        EXPECT_EQ(texts.text(TxtOpen), QString::fromUtf8(c.shown));
    }
    texts.resetToEnglish();
    EXPECT_EQ(texts.menuText(TxtFile), "&File");
    EXPECT_EQ(texts.text(TxtFile), "File");
}

// Every shipped language file has a line for every text, and translates it: a line equal to
// its English text is an untranslated one, unless the word is the same in that language.
TEST(UiTexts, ShippedLanguageFilesTranslateEveryText)
{
    // The sets are exact in both directions: a listed text must equal the English one, and an
    // unlisted one must differ. Translating a listed word means taking it out of its set.
    const std::map<QString, std::set<int>> sameAsEnglish = {
        {"DEU", {TxtProductName, TxtDetails, TxtVersion, TxtGeneration, TxtOffset}},
        {"FRA", {TxtProductName, TxtActions, TxtSec, TxtVersion, TxtPage}},
        {"ESN", {TxtProductName, TxtError}},
        {"RUS", {TxtProductName}},
    };
    for (const auto &[code, allowed] : sameAsEnglish) {
        // GLINTRA_LANG_DIR has to be a string literal, because it is joined to the rest of the
        // path at compile time.
        QFile file(QStringLiteral(GLINTRA_LANG_DIR "/%1.lang").arg(code));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << code.toStdString();
        const QByteArray content = file.readAll();
        // The final break is required because the next step chops one byte unseen. Without that
        // chop, split() would report an extra empty line after the last one.
        ASSERT_TRUE(content.endsWith('\n')) << code.toStdString();
        const QList<QByteArray> lines = content.chopped(1).split('\n');
        // ASSERT, since the loop indexes `lines` up to Count.
        ASSERT_EQ(lines.size(), UiTexts::Count) << code.toStdString();
        for (int i = 0; i < UiTexts::Count; ++i) {
            // The marks are left in on both sides, so a line that differs from the English only in
            // its mark counts as different.
            const bool same = QString::fromUtf8(lines[i]) == QString::fromUtf8(UiTexts::englishDefault(i));
            EXPECT_EQ(same, allowed.count(i) == 1) << code.toStdString() << " line " << i + 1 << ": " << lines[i].toStdString();
            EXPECT_FALSE(lines[i].isEmpty()) << code.toStdString() << " line " << i + 1;
            // An accelerator in English means a menu text: the translation has one too.
            const bool menuText = QString::fromUtf8(UiTexts::englishDefault(i)).contains(QRegularExpression("&\\w", QRegularExpression::UseUnicodePropertiesOption));
            // The Unicode option lets \w match letters beyond ASCII; without it a Cyrillic letter
            // after the ampersand would not count as a mark. The check also fails where a
            // translation has a mark and the English text has none.
            EXPECT_EQ(QString::fromUtf8(lines[i]).contains(QRegularExpression("&\\w", QRegularExpression::UseUnicodePropertiesOption)), menuText)
                << code.toStdString() << " line " << i + 1;
        }
    }
}

// The file details name a layout's generation through the table: each name a layout has is
// one of its texts, so that it is translated.
TEST(UiTexts, EveryGenerationNameIsATableText)
{
    QStringList english;
    for (int i = 0; i < UiTexts::Count; ++i)
        english << QString::fromUtf8(UiTexts::englishDefault(i));
    // Generic, so that one check serves both layout arrays whatever their element types.
    const auto check = [&](const auto &layouts) {
        for (const auto &layout : layouts) {
            // A layout may have no generation name; a null pointer is skipped.
            if (layout.generationText) {
                EXPECT_TRUE(english.contains(QString::fromLatin1(layout.generationText))) << layout.generationText;
            }
        }
    };
    check(kCacheLayouts);
    check(kIndexLayouts);
}
