/*
 * Checks what choosing a row of an open Thumbs.db does to the viewer state: preview, details tree,
 * status panel, tab caption and command flags. The fixture writes a three-row file and opens it,
 * so each test starts from a loaded state and calls showThumbnailRow on it. Picture, fit mode and
 * commands live in that one state and carry over from one row to the next, so the order of calls
 * inside a test matters. The plain tests at the middle and end cover name sorting and the text
 * helpers without opening a file.
 */
#include "model/list_sort.h"
#include "viewer/item_selection.h"
#include "viewer/open_document.h"
#include "model/viewer_state.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace glintra;
using namespace glintra::testing;
namespace fx = glintra::fixtures;

namespace {

// A missing root gives an empty list instead of a null dereference, so the comparison in the
// calling test fails with readable output.
QStringList childTexts(const DetailsTree &tree, const QString &root)
{
    QStringList out;
    if (const DetailsNode *node = tree.findRoot(root))
        for (const DetailsNode &child : node->children)
            out << child.text;
    return out;
}

// The rows differ on purpose: row 0 is a 200 x 100 JPEG with a full path as its name, row 1 stays
// as generated, and row 2 has a stream too short to give a picture.
class Selection : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The entries must be changed before writeDb, because OpenDocument reads the written file
        // and not this structure.
        db = fx::standardThumbsDb(0x10, 7, 3);
        db.entries[0].stream = fx::completeJpegStream(fx::drawPicture(200, 100, 0));
        db.entries[0].name = QStringLiteral("C:\\Photos\\beach.JPG");
        db.entries[2].stream.truncate(12);
        OpenDocument(state, writeDb(dir, "Thumbs.db", db));
    }
    // Members are destroyed in reverse order, so the state that opened the file goes before its
    // folder is removed.
    QTemporaryDir dir;
    fx::ThumbsDb db;
    ViewerState state;
};

} // namespace

TEST_F(Selection, ShowsPictureHeaderAndInfo)
{
    showThumbnailRow(state, 0);
    EXPECT_EQ(state.preview.size(), QSize(200, 100));
    EXPECT_EQ(childTexts(state.thumbDetails, "Thumbnail Header").size(), 3);
    EXPECT_EQ(childTexts(state.thumbDetails, "Thumbnail Info"),
              (QStringList{"Number: 1", "Original Name: C:\\Photos\\beach.JPG", "Modified: " + state.list.row(0).subItems[1],
                           "File Extension: .JPG", "Image dimension: 200 x 100"}));
    EXPECT_EQ(state.statusPanels[1], "Image dimension: 200 x 100");
    EXPECT_EQ(state.previewTabCaption, "#1");
    EXPECT_TRUE(state.commands.view && state.commands.extractSelected && state.commands.rotate && state.commands.bestFit);
    EXPECT_FALSE(state.commands.origView);
}

TEST_F(Selection, SortMarksAreLeftOutOfTheDetails)
{
    // The caption carries a sort mark, as on a sorted column; the details line must still read
    // "Number: 2", not "Number v: 2".
    state.columnCaptions[0] = QStringLiteral("Number v");
    showThumbnailRow(state, 1);
    EXPECT_EQ(childTexts(state.thumbDetails, "Thumbnail Info").value(0), "Number: 2");
}

TEST_F(Selection, AnEmptyPreviewDisablesTheViewCommands)
{
    showThumbnailRow(state, 2);
    EXPECT_TRUE(state.preview.isNull());
    // Only the commands that need a picture go off. Extracting and the selection commands stay on,
    // since the row itself is still selected.
    EXPECT_FALSE(state.commands.view || state.commands.rotate || state.commands.bestFit || state.commands.actualSize);
    EXPECT_TRUE(state.commands.extractNew && state.commands.selectionCommands);
    EXPECT_EQ(state.statusPanels[1], "");
}

// After a row without a picture, the next picture shows the fit mode on the radio buttons
// again; a reset leaves no view, rotate or fit command on.
TEST_F(Selection, FitMarksComeBackAndAResetTurnsTheCommandsOff)
{
    showThumbnailRow(state, 2);
    EXPECT_FALSE(state.commands.bestFitChecked || state.commands.actualSizeChecked);
    showThumbnailRow(state, 1);
    EXPECT_TRUE(state.commands.bestFitChecked && state.commands.rotate);
    ResetDocumentView(state);
    EXPECT_EQ(state.selectedRow, -1);
    EXPECT_FALSE(state.commands.view || state.commands.rotate || state.commands.bestFit || state.commands.actualSize
                 || state.commands.selectionCommands || state.commands.extractNew);
}

TEST(ItemSelection, NamesSortIgnoringTheCaseOfAsciiLettersOnly)
{
    ViewerState state;
    for (const char *name : {"b.jpg", "\xC3\x89t\xC3\xA9.jpg", "A.jpg", "\xC3\xA9t\xC3\xA9.jpg", "a.jpg"})
        state.list.addRow(QString::number(state.list.rowCount() + 1), {QString::fromUtf8(name), {}}, std::make_unique<TAList>());
    // Column 1 holds the names; with true, a.jpg comes before b.jpg.
    state.list.sort = {1, true};
    const auto cmp = [&](int a, int b) { return compareThumbnailRows(state, state, state.list.row(a), state.list.row(b)); };
    EXPECT_EQ(cmp(2, 4), 0);  // A.jpg, a.jpg
    EXPECT_LT(cmp(4, 0), 0);  // a.jpg before b.jpg
    EXPECT_NE(cmp(1, 3), 0);  // Été and été differ
    EXPECT_LT(cmp(1, 3), 0);  // by their code points
}

TEST_F(Selection, LargePicturesForceBestFit)
{
    // Starts from actual size so that the switch is visible: 200 is wider than the 150 available,
    // which turns best fit on and actual size off.
    state.bestFit = false;
    showThumbnailRow(state, 0, QSize(150, 150));
    EXPECT_TRUE(state.bestFit);
    EXPECT_FALSE(state.commands.actualSize);
    EXPECT_TRUE(state.commands.bestFitChecked && !state.commands.actualSizeChecked);
    showThumbnailRow(state, 1, QSize(150, 150));
    EXPECT_TRUE(state.commands.actualSize);
}

TEST_F(Selection, EachRowKeepsItsRotation)
{
    showThumbnailRow(state, 0);
    // Two steps: the first turns the picture on screen, the second stores the turn in the selected
    // row's record, from which row 0 is turned again when it is shown later.
    RotatePicture(state.preview, 1);
    AddItemRotation(state, 1);
    EXPECT_EQ(state.preview.size(), QSize(100, 200));
    EXPECT_EQ(state.list.row(0).record->rotation, 1);
    showThumbnailRow(state, 1);
    EXPECT_EQ(state.list.row(1).record->rotation, 0);
    showThumbnailRow(state, 0);
    EXPECT_EQ(state.preview.size(), QSize(100, 200));
    // Turning left three times from 0 ends at -1; a right turn more makes a half turn, -2.
    for (int i = 0; i < 2; ++i)
        AddItemRotation(state, 1);
    // 1 + 1 + 1 makes 3 quarter turns, kept as -1, which is the same position.
    EXPECT_EQ(state.list.row(0).record->rotation, -1);
    AddItemRotation(state, -1);
    EXPECT_EQ(state.list.row(0).record->rotation, -2);
}

TEST(ItemSelection, ExtensionsAndSortMarks)
{
    EXPECT_EQ(extensionOfName("C:\\a.b\\photo.jpeg"), ".jpeg");
    // The dot belongs to the folder, so only the part after the last separator counts.
    EXPECT_EQ(extensionOfName("dir.d/noext"), "");
    EXPECT_EQ(extensionOfName("{A42CD7B6-E9B9-4D02-B7A6-288B71AD28BA}"), "");
    EXPECT_EQ(StripSortMark("Number v"), "Number");
    EXPECT_EQ(StripSortMark("Modified ^"), "Modified");
    EXPECT_EQ(StripSortMark("Name"), "Name");
}
