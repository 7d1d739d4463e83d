#pragma once
// The check-mark commands of the thumbnail list: Select All (tag 1), UnSelect All (2), Invert (3).

namespace glintra {

class ThumbnailList;

enum CheckCommand : int { CheckAll = 1, ClearAll = 2, InvertChecks = 3 };

// Sets, clears or inverts every row's check mark; any other tag changes nothing.
void applyCheckCommand(ThumbnailList &list, int tag);

} // namespace glintra
