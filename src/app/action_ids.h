#pragma once
// The window's commands, one id each; their rows live in action_table.h in this order.

#include <cstddef>

namespace glintra {

enum class ActionId {
    Open, SearchAll, BruteForce, SearchDatabase, DesktopIcon, QuickLaunchIcon, ShowHiddenFiles, NoShowHiddenFiles, Exit,
    ExtractNew, ExtractSelected, ExtractfromImage, SelectAll, UnselectAll, Invert, ShowThumb, CopySelected,
    MoveSelected, ShredSelected, View, ViewfromImage, OpenWith, OrigView, MoreDetails, StopSearch,
    Help, HelpOnline, HelpAbout, BestFit, ActualSize, LeftRotate, RightRotate, EntriesWithoutImage, FieldColumn,
    Count
};

inline constexpr std::size_t kActionCount = std::size_t(ActionId::Count);

} // namespace glintra
