/*
 * Applies the check commands, chosen by their tag, to a list of rows and reads the check marks
 * back. A tag that is no check command leaves the marks as they were.
 */
#include "model/check_commands.h"

#include "model/thumbnail_list.h"

#include <gtest/gtest.h>

using namespace glintra;

TEST(CheckCommands, SetClearAndInvertEveryRow)
{
    struct Case {
        int tag;
        std::vector<bool> expected;
    } cases[] = {
        {CheckAll, {true, true, true, true}},
        {ClearAll, {false, false, false, false}},
        {InvertChecks, {false, true, false, true}},
        {0, {true, false, true, false}},
    };
    for (const Case &c : cases) {
        ThumbnailList list;
        for (int i = 0; i < 4; ++i)
            list.addRow(QString::number(i + 1), {}, std::make_unique<TAList>());
        // Mixed marks tell the commands apart: had all rows started alike, inverting would look
        // the same as setting or clearing all.
        list.row(0).checked = list.row(2).checked = true; // rows 1 and 3
        applyCheckCommand(list, c.tag);
        std::vector<bool> checked;
        for (const ThumbnailRow &row : list.rows())
            checked.push_back(row.checked);
        EXPECT_EQ(checked, c.expected) << "tag " << c.tag;
    }
    ThumbnailList empty;
    applyCheckCommand(empty, InvertChecks);
    EXPECT_TRUE(empty.isEmpty());
}
