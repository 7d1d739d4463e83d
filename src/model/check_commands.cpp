/*
 * Rewrites every row's check mark in one pass, each from the tag and the row's own old mark.
 */
#include "model/check_commands.h"

#include "model/thumbnail_list.h"

namespace glintra {

void applyCheckCommand(ThumbnailList &list, int tag)
{
    if (tag != CheckAll && tag != ClearAll && tag != InvertChecks)
        return;
    for (int i = 0; i < list.rowCount(); ++i) {
        bool &checked = list.row(i).checked;
        checked = tag == CheckAll || (tag == InvertChecks && !checked);
    }
}

} // namespace glintra
