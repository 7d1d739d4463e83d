#pragma once
// Every command of the window, declared once. The name is the QAction's objectName: tests
// and users' scripts find actions by it, so it never changes. Menus and the toolbar list
// rows by ActionId.

#include "app/action_ids.h"
#include "app/mainwindow.h"
#include "i18n/ui_texts.h"

#include <QKeySequence>
#include <QStyle>

#include <iterator>
#include <optional>

namespace glintra {

// Commands whose work comes with later stages of the program are shown but never enabled.
enum class Availability { Now, NotYet };

struct ActionRow {
    ActionId id;
    const char *name;                 // objectName
    int caption = kNoText;            // UI text ids, applied again on each language switch
    int hint = kNoText;
    QKeySequence::StandardKey shortcut = QKeySequence::UnknownKey; // UnknownKey: none
    void (TForm1::*handler)() = nullptr;
    bool checkable = false;
    std::optional<QStyle::StandardPixmap> icon = std::nullopt;
    Availability availability = Availability::Now;
};

inline constexpr ActionRow kActionTable[] = {
    {.id = ActionId::Open, .name = "ActionOpen", .caption = TxtOpen, .hint = TxtOpen, .shortcut = QKeySequence::Open,
     .handler = &TForm1::ActionOpenExecute, .icon = QStyle::SP_DialogOpenButton},
    {.id = ActionId::SearchAll, .name = "ActionSearchAll", .caption = TxtFileLocator, .hint = TxtCollectAllThumbsDb,
     .handler = &TForm1::ActionSearchAllExecute, .icon = QStyle::SP_FileDialogContentsView},
    {.id = ActionId::BruteForce, .name = "ActionBruteForce", .caption = TxtFileCarving, .hint = TxtFileCarving,
     .handler = &TForm1::ActionBruteForceExecute, .icon = QStyle::SP_DriveHDIcon},
    {.id = ActionId::SearchDatabase, .name = "ActionSearchDatabase", .caption = TxtSearchDatabase, .hint = TxtSearchDatabase,
     .handler = &TForm1::ActionSearchDatabaseExecute},
    {.id = ActionId::DesktopIcon, .name = "ActionDesktopIcon", .caption = TxtCreateDesktopIcon, .hint = TxtCreateDesktopIcon,
     .handler = &TForm1::ActionDesktopIconExecute},
    {.id = ActionId::QuickLaunchIcon, .name = "ActionQuickLaunchIcon", .caption = TxtCreateQuickLaunchIcon,
     .hint = TxtCreateQuickLaunchIcon, .handler = &TForm1::ActionQuickLaunchIconExecute},
    {.id = ActionId::ShowHiddenFiles, .name = "ActionShowHiddenFiles", .caption = TxtShowHiddenFiles, .hint = TxtShowHiddenFiles,
     .handler = &TForm1::ActionShowHiddenFilesExecute, .checkable = true},
    {.id = ActionId::NoShowHiddenFiles, .name = "ActionNoShowHiddenFiles", .caption = TxtDoNotShowHiddenFiles,
     .hint = TxtDoNotShowHiddenFiles, .handler = &TForm1::ActionNoShowHiddenFilesExecute, .checkable = true},
    {.id = ActionId::Exit, .name = "ActionExit", .caption = TxtExit, .hint = TxtExit, .shortcut = QKeySequence::Quit,
     .handler = &TForm1::ActionExitExecute, .icon = QStyle::SP_DialogCloseButton},

    {.id = ActionId::ExtractNew, .name = "ActionExtractNew", .caption = TxtExtractCheckedFiles, .hint = TxtExtractCheckedFiles,
     .handler = &TForm1::ActionExtractNewExecute},
    {.id = ActionId::ExtractSelected, .name = "ActionExtractSelected", .caption = TxtExtractSelectedFile,
     .hint = TxtExtractSelectedFile, .handler = &TForm1::ActionExtractSelectedExecute},
    {.id = ActionId::ExtractfromImage, .name = "ActionExtractfromImage", .caption = TxtExtractSelectedFile,
     .hint = TxtExtractSelectedFile, .handler = &TForm1::ActionExtractfromImageExecute, .icon = QStyle::SP_DialogSaveButton},
    {.id = ActionId::SelectAll, .name = "ActionSelectAll", .caption = TxtSelectAll, .hint = TxtSelectAll,
     .handler = &TForm1::ActionSelectAllExecute},
    {.id = ActionId::UnselectAll, .name = "ActionUnselectAll", .caption = TxtUnselectAll, .hint = TxtUnselectAll,
     .handler = &TForm1::ActionUnselectAllExecute},
    {.id = ActionId::Invert, .name = "ActionInvert", .caption = TxtInvertSelection, .hint = TxtInvertSelection,
     .handler = &TForm1::ActionInvertExecute},
    {.id = ActionId::ShowThumb, .name = "ActionShowThumb", .caption = TxtThumbsDbShow, .hint = TxtThumbsDbShow,
     .handler = &TForm1::ListView2DblClick, .icon = QStyle::SP_FileIcon},
    {.id = ActionId::CopySelected, .name = "ActionCopySelected", .caption = TxtCopySelectedFileTo, .hint = TxtCopySelectedFileTo,
     .handler = &TForm1::ActionCopySelectedExecute, .icon = QStyle::SP_FileLinkIcon},
    {.id = ActionId::MoveSelected, .name = "ActionMoveSelected", .caption = TxtMoveSelectedFileTo, .hint = TxtMoveSelectedFileTo,
     .handler = &TForm1::ActionMoveSelectedExecute, .icon = QStyle::SP_ArrowForward},
    {.id = ActionId::ShredSelected, .name = "ActionShredSelected", .caption = TxtShredSelectedFile, .hint = TxtShredSelectedFile,
     .handler = &TForm1::ActionShredSelectedExecute, .icon = QStyle::SP_TrashIcon},
    {.id = ActionId::View, .name = "ActionView", .caption = TxtOpenSelectedFile, .hint = TxtOpenSelectedFile,
     .handler = &TForm1::ListView1DblClick},
    {.id = ActionId::ViewfromImage, .name = "ActionViewfromImage", .caption = TxtOpenSelectedFile, .hint = TxtOpenSelectedFile,
     .handler = &TForm1::ActionViewfromImageExecute, .icon = QStyle::SP_FileDialogDetailedView},
    {.id = ActionId::OpenWith, .name = "ActionOpenWith", .caption = TxtOpenSelectedFileWith, .hint = TxtOpenSelectedFileWith,
     .handler = &TForm1::ActionOpenWithExecute},
    // Its handler is built, but no reader here knows where a row's original file lies, so the
    // command state keeps it off.
    {.id = ActionId::OrigView, .name = "ActionOrigView", .caption = TxtOriginalFileView, .hint = TxtOriginalFileView,
     .handler = &TForm1::ActionOrigViewExecute, .availability = Availability::NotYet},
    {.id = ActionId::MoreDetails, .name = "ActionMoreDetails", .caption = TxtMoreDetails, .hint = TxtMoreDetails,
     .handler = &TForm1::ActionMoreDetailsExecute, .icon = QStyle::SP_FileDialogInfoView},
    // No caption among the UI texts; only the hint is translated.
    {.id = ActionId::StopSearch, .name = "ActionStopSearch", .hint = TxtStop, .handler = &TForm1::ActionStopSearchExecute,
     .icon = QStyle::SP_BrowserStop},

    {.id = ActionId::Help, .name = "ActionHelp", .caption = TxtHelp, .hint = TxtHelp, .shortcut = QKeySequence::HelpContents,
     .handler = &TForm1::ActionHelpExecute},
    {.id = ActionId::HelpOnline, .name = "ActionHelpOnline", .caption = TxtOnlineSupport, .hint = TxtOnlineSupport,
     .handler = &TForm1::ActionHelpOnlineExecute},
    {.id = ActionId::HelpAbout, .name = "ActionHelpAbout", .caption = TxtAbout, .hint = TxtAbout,
     .handler = &TForm1::ActionHelpAboutExecute},

    {.id = ActionId::BestFit, .name = "ActionBestFit", .caption = TxtBestFit, .hint = TxtBestFit,
     .handler = &TForm1::ActionBestFitExecute, .checkable = true},
    {.id = ActionId::ActualSize, .name = "ActionActualSize", .caption = TxtActualSize, .hint = TxtActualSize,
     .handler = &TForm1::ActionActualSizeExecute, .checkable = true},
    {.id = ActionId::LeftRotate, .name = "ActionLeftRotate", .caption = TxtRotateLeft, .hint = TxtRotateLeft,
     .handler = &TForm1::ActionLeftRotateExecute, .icon = QStyle::SP_ArrowLeft},
    {.id = ActionId::RightRotate, .name = "ActionRightRotate", .caption = TxtRotateRight, .hint = TxtRotateRight,
     .handler = &TForm1::ActionRightRotateExecute, .icon = QStyle::SP_ArrowRight},
    // View menu: a cache's entries without image data listed too (remembered).
    {.id = ActionId::EntriesWithoutImage, .name = "ActionEntriesWithoutImage", .caption = TxtShowEntriesWithoutImage,
     .hint = TxtShowEntriesWithoutImage, .handler = &TForm1::ActionEntriesWithoutImageExecute, .checkable = true},
    // View menu: the details trees' column of field names, offsets and lengths (remembered).
    {.id = ActionId::FieldColumn, .name = "ActionFieldColumn", .caption = TxtShowFieldColumn, .hint = TxtShowFieldColumn,
     .handler = &TForm1::ActionFieldColumnExecute, .checkable = true},
};

// The window indexes its actions by id, so row i must be the action with id i.
constexpr bool rowsFollowIds()
{
    for (std::size_t i = 0; i < std::size(kActionTable); ++i)
        if (kActionTable[i].id != ActionId(i))
            return false;
    return std::size(kActionTable) == kActionCount;
}
static_assert(rowsFollowIds(), "kActionTable needs one row per ActionId, in the enum's order");

constexpr const ActionRow &actionRow(ActionId id)
{
    return kActionTable[std::size_t(id)];
}

} // namespace glintra
