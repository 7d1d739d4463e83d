#pragma once
// Which commands are enabled or shown; the window copies these onto its actions.

namespace glintra {

struct CommandFlags {
    bool view = false;             // ActionView, ActionViewfromImage, ActionOpenWith
    bool extractSelected = false;  // ActionExtractSelected, ActionExtractfromImage
    bool extractNew = false;       // ActionExtractNew
    bool selectionCommands = false; // ActionSelectAll, ActionUnselectAll, ActionInvert
    bool thumbnailListMenu = false; // the thumbnail list's context menu: the list has rows
    bool foundPopup = false;
    bool foundFileActionsVisible = false; // ActionShowThumb, ActionCopySelected, ActionMoveSelected, ActionShredSelected
    bool origView = false;         // ActionOrigView: always off
    bool rotate = false;           // ActionLeftRotate, ActionRightRotate
    bool bestFit = false;          // ActionBestFit and BestFitRadio
    bool actualSize = false;       // ActionActualSize and ActualSizeRadio
    bool bestFitChecked = true;
    bool actualSizeChecked = false;
    bool moreDetails = false;      // ActionMoreDetails and its button
};

} // namespace glintra
