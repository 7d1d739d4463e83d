/*
 * Runs CarveDocument on small files built in a temporary folder and checks what it leaves in a
 * ViewerState: rows, messages, status text, file details and the page strip. The fixture writes a
 * file and hands its path to the command, and each test then reads the same state the command
 * filled. Files that hold images, hold none or do not exist take the three outcomes in turn, and a
 * table of row counts covers paging.
 */
#include "carve/carving_command.h"
#include "carve/jfif_search.h"

#include "fixtures/carve_writer.h"
#include "model/viewer_state.h"
#include "viewer/document_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace glintra;
namespace fx = glintra::fixtures;

namespace {

// The length is given because the identifier ends in a zero byte, at which a constructor that
// measures the text would stop.
const QByteArray kIdentifier(kJfifIdentifier, sizeof kJfifIdentifier);

class CarvingCommand : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot
        // stand in a function that returns one. The file closes as the function ends, so its bytes
        // are written before a caller opens the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }
    QString withRows(int rows)
    {
        std::vector<fx::PlacedBytes> pieces;
        // The identifiers stand 50 bytes apart and the file goes on 100 bytes past the start of
        // the last one, so none falls too near the end to be found. For 15 rows the last is at 800
        // in a file of 900 bytes.
        for (int i = 0; i < rows; ++i)
            pieces.push_back({100 + 50 * i, kIdentifier});
        return write(QStringLiteral("rows%1.bin").arg(rows), fx::carvingFile(100 + 50 * rows + 50, pieces));
    }
    QStringList fileDetails() const
    {
        // Flattens the roots and one level of children, a child marked by two leading blanks;
        // anything deeper would not show in the comparison.
        QStringList lines;
        for (const DetailsNode &root : state.fileDetails.roots()) {
            lines << root.text;
            for (const DetailsNode &child : root.children)
                lines << QStringLiteral("  ") + child.text;
        }
        return lines;
    }
    QTemporaryDir dir;
    ViewerState state;
};

struct PageCase {
    int rows;
    bool navigationShown;
    int maximum;
};

class CarvingCommandPages : public CarvingCommand, public ::testing::WithParamInterface<PageCase> {};

} // namespace

TEST_F(CarvingCommand, FoundImagesAreListedWithTheFilesDetails)
{
    const QString path = write("hiberfil.sys", fx::carvingFile(30000, {{500, fx::jfifImage(48, 36, 1)}, {9000, fx::jfifImage(20, 30, 2)}}));
    EXPECT_TRUE(CarveDocument(state, path));
    EXPECT_EQ(state.list.rowCount(), 2);
    EXPECT_TRUE(state.carvedList);
    EXPECT_EQ(state.host->messageCount, 0);
    EXPECT_EQ(state.statusPanels[0], QStringLiteral("0 sec. Files: 2"));
    EXPECT_EQ(state.documentTabCaption, QStringLiteral("hiberfil.sys"));
    EXPECT_EQ(fileDetails(), QStringList({"File Name: hiberfil.sys", "Directory Name: " + QDir::toNativeSeparators(dir.path() + "/"),
                                          "Size: 30000"}));
    EXPECT_FALSE(state.progress->active());
    EXPECT_FALSE(state.pageNav.visible);

    // Selecting a row previews its range.
    showListRow(state, 1, QSize(400, 400));
    // Row 1 is the second image, the one at 9000; the two differ in size, so a preview of the
    // wrong row would fail here.
    EXPECT_EQ(state.preview.size(), QSize(20, 30));
    ASSERT_FALSE(state.thumbDetails.roots().empty());
    EXPECT_EQ(state.thumbDetails.roots().front().text, QStringLiteral("Image Info"));
    EXPECT_TRUE(state.errors.isEmpty());
}

// A carving replaces whatever was open, and an empty list says nothing of the last document.
TEST_F(CarvingCommand, NothingFoundSaysSorry)
{
    CarveDocument(state, withRows(3));
    const QString path = write("pagefile.sys", fx::carvingFile(5000, {}));
    EXPECT_FALSE(CarveDocument(state, path));
    EXPECT_EQ(state.host->lastMessage, QStringLiteral("Sorry!"));
    EXPECT_EQ(state.host->lastIcon, MessageIcon::Question);
    EXPECT_TRUE(state.list.isEmpty());
    EXPECT_EQ(state.statusPanels[0], QStringLiteral("0 sec. Files: 0"));
    EXPECT_FALSE(state.pageNav.visible);
    EXPECT_TRUE(state.fileDetails.roots().empty());
}

TEST_F(CarvingCommand, FailureShowsTheErrorReport)
{
    const QString path = dir.filePath("gone.sys");
    EXPECT_FALSE(CarveDocument(state, path));
    EXPECT_EQ(state.host->lastMessage, state.ui(TxtSomeErrors));
    EXPECT_EQ(state.host->lastIcon, MessageIcon::Error);
    const QStringList details = fileDetails();
    EXPECT_EQ(details.value(0), QStringLiteral("Errors List"));
    EXPECT_TRUE(details.contains(QStringLiteral("  ") + path + QStringLiteral(" : No such file or directory"))) << details.join('\n').toStdString();
    EXPECT_EQ(state.statusPanels[0], QStringLiteral("0 sec. Files: 0"));
}

TEST_P(CarvingCommandPages, PageStripFollowsTheRows)
{
    const PageCase &c = GetParam();
    CarveDocument(state, withRows(c.rows));
    ASSERT_EQ(state.list.rowCount(), c.rows);
    EXPECT_EQ(state.pageNav.visible, c.navigationShown);
    EXPECT_EQ(state.pageNav.maximum, c.maximum);
    EXPECT_EQ(state.pageNav.position, 1);
}

// Fifteen rows fill a page: 15 need one and no strip, 16 and 30 need two, 31 needs three.
INSTANTIATE_TEST_SUITE_P(Carve, CarvingCommandPages,
                         ::testing::Values(PageCase{15, false, 1}, PageCase{16, true, 2}, PageCase{30, true, 2}, PageCase{31, true, 3}),
                         [](const auto &info) { return "Rows" + std::to_string(info.param.rows); });
