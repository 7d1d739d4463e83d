#pragma once
// Names for the UI texts the window uses beyond those i18n names. The numbers are line
// numbers of the language files, so they never change.

namespace glintra {

// No text: the control keeps what it has.
inline constexpr int kNoText = -1;

enum WindowTextId : int {
    TxtActions = 6, TxtHelpMenu = 7, TxtOpen = 8, TxtExit = 9, TxtBestFit = 10, TxtActualSize = 11,
    TxtRotateLeft = 12, TxtRotateRight = 13, TxtCreateDesktopIcon = 14, TxtCreateQuickLaunchIcon = 15,
    TxtExtractCheckedFiles = 16, TxtOpenSelectedFile = 17, TxtInvertSelection = 18, TxtSelectAll = 19,
    TxtHelp = 20, TxtOnlineSupport = 21, TxtAbout = 22, TxtUnselectAll = 23, TxtExtractSelectedFile = 24,
    TxtOpenSelectedFileWith = 25, TxtFileLocator = 26, TxtThumbsDbShow = 27, TxtOriginalFileView = 29,
    TxtLanguage = 30, TxtCollectAllThumbsDb = 62, TxtDoubleClickToView = 63, TxtStop = 80,
    TxtMoveSelectedFileTo = 82, TxtCopySelectedFileTo = 83, TxtShredSelectedFile = 84, TxtMoreDetails = 86,
    TxtThumbnailDetails = 91, TxtFileCarving = 105, TxtPage = 106, TxtDoNotShowHiddenFiles = 107,
    TxtShowHiddenFiles = 108,
};

} // namespace glintra
