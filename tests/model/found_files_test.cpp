/*
 * Checks the list of found thumbnail files: rows are keyed by full path, sorted by column and
 * cleared by reset, and file times turn into a short date text. The sort returns the new index of
 * the row it was told to keep selected, and the tests follow that row by name. The last test hangs
 * one recording ListObserver on this list and on ThumbnailList in turn, and compares the exact
 * order of the calls.
 */
#include "model/found_files.h"
#include "model/thumbnail_list.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>

namespace glintra {
namespace {

// The full path is folder and name simply joined, so the folder must end in a slash: "/g/" and
// "Thumbs.db" give "/g/Thumbs.db".
TdbList row(const char *name, qint64 size, const char *modified, const char *folder = "/f/")
{
    return TdbList{.displayName = name, .fileSize = size, .modifiedText = modified, .folder = folder,
                   .fullPath = QString(folder) + name};
}

QStringList names(const FoundFilesList &list)
{
    QStringList n;
    for (int i = 0; i < list.rowCount(); ++i)
        n << list.row(i).displayName;
    return n;
}

TEST(FoundFiles, AFullPathIsListedOnceAndResetClearsTheSort)
{
    FoundFilesList list;
    EXPECT_EQ(list.add(row("Thumbs.db", 1, "")), 0);
    // The path /f/Thumbs.db is already listed, so the add is refused with -1 even though the size
    // differs.
    EXPECT_EQ(list.add(row("Thumbs.db", 2, "")), -1);
    EXPECT_EQ(list.add(row("Thumbs.db", 2, "", "/g/")), 1);
    list.removeRow(0);
    // Removing row 0 moves the /g/ file up from index 1, and the lookup by path has to follow it.
    EXPECT_EQ(list.find("/g/Thumbs.db"), 0);
    EXPECT_EQ(list.add(row("Thumbs.db", 1, "")), 1);
    // Without a sort first, the reset below would have no sort column or direction to clear.
    sortFoundFilesByColumn(list, 0, -1);
    list.reset();
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.sortColumn, -1);
    EXPECT_FALSE(list.ascending);
}

// Each column sorts by its own rule; a second click reverses; the selected row follows.
TEST(FoundFiles, SortingByEachColumn)
{
    struct Case {
        int column;
        QStringList ascending;
    };
    const Case cases[] = {
        {0, {"a", "B", "c"}},
        {1, {"c", "a", "B"}},        // 9 before 10 before 100
        {2, {"c", "B", "a"}},        // by time, the deletion time after " - " ignored; no date first
        {3, {"c", "a", "B"}},        // location, without case
    };
    for (const Case &c : cases) {
        FoundFilesList list;
        list.add(row("a", 10, "5.3.2010 9:7:5 - 1.1.2000", "/B/"));
        list.add(row("B", 100, "4.3.2010 23:59:59", "/c/"));
        list.add(row("c", 9, "4.3.2010 23:59:60x", "/a/")); // no date
        // Row 1 is "B" in every case, because the list is built anew for each column.
        int selected = sortFoundFilesByColumn(list, c.column, 1);
        QStringList sorted = names(list);
        EXPECT_EQ(sorted, c.ascending) << c.column;
        EXPECT_EQ(list.row(selected).displayName, "B");
        selected = sortFoundFilesByColumn(list, c.column, selected);
        EXPECT_EQ(list.row(selected).displayName, "B");
        EXPECT_FALSE(list.ascending);
        // No two rows tie in any column, so the descending order is the exact mirror of the
        // ascending one.
        std::reverse(sorted.begin(), sorted.end());
        EXPECT_EQ(names(list), sorted) << c.column;
    }
}

TEST(FoundFiles, DateTextHasNoLeadingZeros)
{
    QDateTime t(QDate(2010, 3, 5), QTime(9, 7, 5));
    EXPECT_EQ(foundFileDateText(t.toSecsSinceEpoch()), "5.3.2010 9:7:5");
}

// One view type watches either list: both announce their changes through ListObserver, and
// a list whose observer is taken away announces nothing more.
TEST(ListObserver, OneViewWatchesBothLists)
{
    struct Recorder : ListObserver {
        QStringList calls;
        void aboutToReset() override { calls << "aboutToReset"; }
        void wasReset() override { calls << "wasReset"; }
        void rowsAppended(int first, int last) override { calls << QString("appended %1-%2").arg(first).arg(last); }
        void rowRemoved(int row) override { calls << QString("removed %1").arg(row); }
        void rowChanged(int row) override { calls << QString("changed %1").arg(row); }
        void aboutToReorder() override { calls << "aboutToReorder"; }
        void rowsReordered() override { calls << "rowsReordered"; }
    };
    Recorder view;
    ThumbnailList thumbnails;
    thumbnails.setObserver(&view);
    thumbnails.addRow("1", {"b"}, std::make_unique<TAList>());
    thumbnails.addRow("2", {"a"}, std::make_unique<TAList>());
    // Appends are held back until the flush, which reports both rows as the single range 0-1.
    thumbnails.flushAppends();
    thumbnails.sortRows([](const ThumbnailRow &a, const ThumbnailRow &b) { return a.subItems.value(0) < b.subItems.value(0); });
    thumbnails.clear();
    EXPECT_EQ(view.calls, QStringList({"appended 0-1", "aboutToReorder", "rowsReordered", "aboutToReset", "wasReset"}));

    view.calls.clear();
    FoundFilesList found;
    found.setObserver(&view);
    found.add(row("b", 1, ""));
    // Update replaces the row in place under the same path, so the view hears of a change and not
    // of an append.
    found.update(0, row("b", 2, ""));
    found.add(row("a", 1, ""));
    sortFoundFilesByColumn(found, 0, -1);
    found.removeRow(0);
    found.reset();
    EXPECT_EQ(view.calls, QStringList({"appended 0-0", "changed 0", "appended 1-1", "aboutToReorder", "rowsReordered",
                                       "removed 0", "aboutToReset", "wasReset"}));

    view.calls.clear();
    thumbnails.setObserver(nullptr);
    found.setObserver(nullptr);
    thumbnails.addRow("3", {}, std::make_unique<TAList>());
    thumbnails.flushAppends();
    found.add(row("c", 1, ""));
    EXPECT_TRUE(view.calls.isEmpty());
}

} // namespace
} // namespace glintra
