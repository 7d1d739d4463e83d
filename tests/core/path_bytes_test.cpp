#include "core/path_bytes.h"
#include "fixtures/search_tree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace glintra;
namespace fixtures = glintra::fixtures;

namespace {

QString units(std::initializer_list<char16_t> list)
{
    QString s;
    for (char16_t u : list)
        s += QChar(u);
    return s;
}

} // namespace

// Valid UTF-8 decodes as UTF-8 (beyond the BMP too); every byte of an invalid sequence becomes
// U+DC80 + byte; and the bytes always come back exactly.
TEST(PathBytes, DecodesUtf8AndEscapesEveryOtherByteLosslessly)
{
    struct Case {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"/plain/Thumbs.db", QStringLiteral("/plain/Thumbs.db")},
        {"caf\xC3\xA9", QStringLiteral("caf") + QChar(0xE9)},
        {"\xF0\x9F\x98\x80", units({0xD83D, 0xDE00})},
        {"caf\xE9", units({u'c', u'a', u'f', 0xDCE9})},
        {"\xFF", units({0xDCFF})},
        // Surrogates' own UTF-8 forms are no UTF-8: escaped byte by byte, never a surrogate.
        {"\xED\xA0\x80", units({0xDCED, 0xDCA0, 0xDC80})},
        {"\xED\xB3\xA9", units({0xDCED, 0xDCB3, 0xDCA9})},
        // Overlong forms, a cut sequence, past U+10FFFF.
        {"\xC0\xAF", units({0xDCC0, 0xDCAF})},
        {"\xE2\x82", units({0xDCE2, 0xDC82})},
        {"\xF4\x90\x80\x80", units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        // An escape right after a pair stays an escape.
        {"\xF0\x9F\x98\x80\xE9", units({0xD83D, 0xDE00, 0xDCE9})},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pathText(c.bytes), c.text) << c.bytes.toHex().constData();
        EXPECT_EQ(pathBytes(c.text), c.bytes) << c.bytes.toHex().constData();
    }
    for (int b = 0; b < 256; ++b) {
        const QByteArray bytes = QByteArray("x") + char(b) + char(0xE9) + char(b) + "\xC3";
        EXPECT_EQ(pathBytes(pathText(bytes)), bytes) << b;
    }
}

TEST(PathBytes, AHalfThatStandsForNoByteNamesNoFileItCouldBeMistakenFor)
{
    EXPECT_EQ(pathBytes(units({u'a', 0xD800})), QByteArray("a\xEF\xBF\xBD"));
    EXPECT_EQ(pathBytes(units({0xDC00})), QByteArray("\xEF\xBF\xBD"));
}

// A file below a path longer than the system's limit is still stat-ed, opened and made.
TEST(PathBytes, PathsLongerThanTheLimitAreReachedPieceByPiece)
{
    QTemporaryDir dir;
    QByteArray path = pathBytes(dir.path());
    const QByteArray name(200, 'n');
    while (path.size() < PATH_MAX + 500) {
        path += '/' + name;
        ASSERT_TRUE(makeFolders(pathText(path)));
    }
    const QString file = pathText(path + "/caf\xE9.db");
    const int fd = openPath(file, O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << errno;
    EXPECT_EQ(::write(fd, "abc", 3), 3);
    ::close(fd);
    struct stat st {};
    ASSERT_EQ(statPath(file, &st, false), 0);
    EXPECT_EQ(st.st_size, 3);
    EXPECT_TRUE(isFolderPath(pathText(path)));
    const PathAt at(file);
    ASSERT_TRUE(at.valid());
    EXPECT_EQ(QByteArray(at.name()), QByteArray("caf\xE9.db"));
    EXPECT_EQ(::unlinkat(at.dir(), at.name(), 0), 0);
    EXPECT_NE(statPath(file, &st), 0);
    EXPECT_EQ(errno, ENOENT);
    // QTemporaryDir cannot remove what lies past the limit: take the chain apart from the end.
    while (path.size() > pathBytes(dir.path()).size()) {
        const PathAt folder(pathText(path));
        ASSERT_EQ(::unlinkat(folder.dir(), folder.name(), AT_REMOVEDIR), 0);
        path.truncate(path.lastIndexOf('/'));
    }
}

// A dialog's answer shows a byte that is no UTF-8 as U+FFFD: it is mapped back to the name on
// disk, and refused while two names there look alike.
TEST(PathBytes, ADialogsLossyAnswerIsMappedBackToTheNameOnDisk)
{
    QTemporaryDir dir;
    const QByteArray root = pathBytes(dir.path());
    ASSERT_EQ(::mkdir((root + "/caf\xE9").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/caf\xE9/sub").constData(), 0755), 0);
    const QString shown = dir.path() + QStringLiteral("/caf\uFFFD/sub");
    EXPECT_EQ(pathFromQt(shown), pathText(root + "/caf\xE9/sub"));
    EXPECT_EQ(pathFromQt(dir.path()), dir.path());
    ASSERT_EQ(::mkdir((root + "/caf\xEF\xBF\xBD").constData(), 0755), 0);
    EXPECT_FALSE(pathFromQt(shown).has_value());
    EXPECT_TRUE(fixtures::removeTreeBytes(root)); // QTemporaryDir removes by lossy names
}
