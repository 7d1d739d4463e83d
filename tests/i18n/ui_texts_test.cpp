#include "i18n/ui_texts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace glintra;

namespace {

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
            const QString expected = i <= c.lastReplaced ? QStringLiteral("text %1").arg(i) : QString::fromUtf8(UiTexts::englishDefault(i));
            ASSERT_EQ(texts.text(i), expected) << c.what << " index " << i;
        }
    }
}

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
