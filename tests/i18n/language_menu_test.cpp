/*
 * Runs the language menu builder and the folder loader against real files in temporary folders. A
 * `.lang` file contributes an entry whose code comes from its file name, and English closes the
 * list once at least one file was accepted. Folders are searched in the order given, by the menu
 * and the loader alike, so an entry and the texts it loads come from the same place. The
 * accelerator step is also checked apart from the disk, on plain lists of captions.
 */
#include "i18n/language_menu.h"

#include "i18n/ui_texts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace glintra;

namespace {

// The file is closed when `f` goes out of scope, so the bytes are on disk before the caller builds
// a menu. A failed ASSERT leaves only this helper; the test that called it runs on.
void writeFile(const QString &path, const QByteArray &bytes = "Glintra\n")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QStringList codesOf(const std::vector<LanguageMenuEntry> &entries)
{
    QStringList codes;
    for (const LanguageMenuEntry &e : entries)
        codes << e.code;
    return codes;
}

} // namespace

TEST(LanguageMenu, FilesInNameOrderThenEnglishWithExactCheckMark)
{
    QTemporaryDir dir;
    // RUS is created before DEU, so the expected DEU, RUS order can't come from the order of
    // creation.
    writeFile(dir.filePath(QStringLiteral("RUS.lang")));
    writeFile(dir.filePath(QStringLiteral("DEU.lang")));
    const auto entries = buildLanguageMenu({dir.path()}, QStringLiteral("RUS"));
    ASSERT_EQ(codesOf(entries), (QStringList{QStringLiteral("DEU"), QStringLiteral("RUS"), QStringLiteral("ENU")}));
    // Each language named in itself, with an accelerator of its own.
    EXPECT_EQ(entries[0].caption, QStringLiteral("Deutsch"));
    EXPECT_EQ(entries[1].caption, QString::fromUtf8("Русский"));
    EXPECT_EQ(entries[2].caption, QStringLiteral("English"));
    EXPECT_EQ(entries[0].menuText, QStringLiteral("&Deutsch"));
    EXPECT_EQ(entries[1].menuText, QString::fromUtf8("&Русский"));
    EXPECT_EQ(entries[2].menuText, QStringLiteral("&English"));
    EXPECT_FALSE(entries[0].checked);
    EXPECT_TRUE(entries[1].checked);
    EXPECT_FALSE(entries[2].checked);
    // The current code is compared with its case: "rus" ticks no entry, not even RUS.
    for (const auto &e : buildLanguageMenu({dir.path()}, QStringLiteral("rus")))
        EXPECT_FALSE(e.checked) << e.code.toStdString();
    EXPECT_TRUE(buildLanguageMenu({dir.path()}, QStringLiteral("ENU")).back().checked);
}

// The code is cut from the whole file name, extension included: "ab.lang" gives "ab." and
// "de_DE.lang" gives "de_". A code that names no known language still gets an entry, with an empty
// caption.
TEST(LanguageMenu, CodesAreTheFirstThreeCharactersOfSafeNames)
{
    struct Case {
        const char *file;
        const char *code; // "" when the file gives no entry
        const char *caption;
    } cases[] = {
        {"FRA.lang", "FRA", "Fran\xC3\xA7" "ais"},
        {"German.lang", "Ger", ""},
        {"de_DE.lang", "de_", ""},
        {"ab.lang", "ab.", ""},
        {"DEU.LANG", "", ""},     // not what "<code>.lang" opens
        {".DEU.lang", "", ""},    // hidden
        {"..x.lang", "", ""},
        {"a\\b.lang", "", ""},    // a separator elsewhere
        {"notes.txt", "", ""},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        writeFile(dir.filePath(QString::fromLatin1(c.file)));
        const auto entries = buildLanguageMenu({dir.path()}, QStringLiteral("ENU"));
        // A folder with no accepted file yields no menu at all: the English entry is left out too.
        if (*c.code == '\0') {
            EXPECT_TRUE(entries.empty()) << c.file;
            continue;
        }
        // ASSERT, since both entries are indexed below.
        ASSERT_EQ(entries.size(), 2u) << c.file;
        EXPECT_EQ(entries[0].code, QString::fromLatin1(c.code)) << c.file;
        EXPECT_EQ(entries[0].caption, QString::fromUtf8(c.caption)) << c.file;
        EXPECT_EQ(entries[1].code, QStringLiteral("ENU"));
    }
    EXPECT_TRUE(buildLanguageMenu({QStringLiteral("/nonexistent/glintra")}, QStringLiteral("ENU")).empty());
}

// RUS.lang lies in both folders and must give one entry, loaded from the first. DEU.lang lies only
// in the second and is still found there.
TEST(LanguageMenu, EarlierFoldersWinForTheSameFile)
{
    QTemporaryDir program, data;
    writeFile(program.filePath(QStringLiteral("RUS.lang")), "Program RUS\n");
    writeFile(data.filePath(QStringLiteral("RUS.lang")), "Data RUS\n");
    writeFile(data.filePath(QStringLiteral("DEU.lang")), "Data DEU\n");
    const QStringList folders{program.path(), data.path()};
    // The names are sorted across folders, not folder by folder: DEU from the second comes before
    // RUS from the first.
    EXPECT_EQ(codesOf(buildLanguageMenu(folders, QString())), (QStringList{QStringLiteral("DEU"), QStringLiteral("RUS"), QStringLiteral("ENU")}));

    UiTexts texts;
    EXPECT_TRUE(loadLanguageFromFolders(texts, QStringLiteral("RUS"), folders));
    EXPECT_EQ(texts.text(0), QStringLiteral("Program RUS"));
    // The same table is loaded twice, so the second language must replace the texts of the first.
    EXPECT_TRUE(loadLanguageFromFolders(texts, QStringLiteral("DEU"), folders));
    EXPECT_EQ(texts.text(0), QStringLiteral("Data DEU"));
}

TEST(LanguageMenu, EnglishUnknownAndUnsafeCodesLoadNoFile)
{
    QTemporaryDir dir;
    // The searched folder is a subfolder, so that "../evil" points at a file that does exist.
    // ENU.lang and .hid.lang exist as well, which means a refusal can't be mistaken for a missing
    // file.
    const QString folder = dir.filePath(QStringLiteral("lang"));
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(dir.filePath(QStringLiteral("evil.lang")), "Evil\n");
    writeFile(folder + QStringLiteral("/ENU.lang"), "Not English\n");
    writeFile(folder + QStringLiteral("/.hid.lang"), "Hidden\n");
    for (const char *code : {"ENU", "enu", "XYZ", "", "../evil", "..", ".hid", "a/b", "sub\\evil"}) {
        UiTexts texts;
        // A refused code must still put the table back to English: "stale" may not survive a call
        // that returns false.
        texts.setText(0, QStringLiteral("stale"));
        EXPECT_FALSE(loadLanguageFromFolders(texts, QString::fromLatin1(code), {folder})) << code;
        EXPECT_EQ(texts.text(0), QStringLiteral("Glintra")) << code;
    }
    EXPECT_FALSE(isSafeLanguageCode(QStringLiteral("DE\nU")));
    EXPECT_TRUE(isSafeLanguageCode(QStringLiteral("DEU")));
}

// Letters are handed out from first to last, ignoring case, and each text takes its first free
// one. "Español" has taken E, so "English" gets "E&nglish"; after "&aa", "Aa" has no letter left
// and stays unmarked, while "AB" falls to B. An ampersand of the text itself is doubled: "R&D"
// becomes "&R&&D".
TEST(LanguageMenu, EveryEntryGetsALetterNoEarlierEntryHas)
{
    const struct {
        QStringList texts, marked;
    } cases[] = {
        {{"Deutsch", QString::fromUtf8("Español"), QString::fromUtf8("Français"), QString::fromUtf8("Русский"), "English"},
         {"&Deutsch", QString::fromUtf8("&Español"), QString::fromUtf8("&Français"), QString::fromUtf8("&Русский"), "E&nglish"}},
        {{"aa", "Aa", "AB"}, {"&aa", "Aa", "A&B"}},
        {{"R&D", "x y"}, {"&R&&D", "&x y"}},
        {{}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withAccelerators(c.texts), c.marked) << c.texts.join('|').toStdString();
}
