/*
 * Binds each command id at compile time to its texts, shortcut, icon and MainWindow handler, and
 * finds a row by using the id as an index, without a search. That works only while the rows lie in
 * the enum's order, which a compile-time check enforces. A new command therefore needs an id in
 * action_ids.h and a row at the same place here. Texts are held as ids and not as strings, so the
 * table itself stays the same in every language.
 */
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

// An aggregate filled by designated initialisers: a row may leave out fields, which then take the
// defaults here, but must name the others in this order. Moving a field breaks the rows that use
// it, and a constructor would break them all.
struct ActionRow {
    // Has no default of its own. A row without it would get value 0, which is Open, and
    // rowsFollowIds refuses that anywhere but in the first place.
    ActionId id;
    // Must be written in each row: left out it would be null, and rowsFollowIds compares ids only.
    const char *name;                 // objectName
    int caption = kNoText;            // UI text ids, applied again on each language switch
    // Set in every row, mostly to the caption's text. SearchAll has a longer one of its own, and
    // StopSearch has a hint but no caption.
    int hint = kNoText;
    // A standard key and not a fixed combination, so Qt picks the platform's own: HelpContents is
    // F1 on Windows but not on macOS.
    QKeySequence::StandardKey shortcut = QKeySequence::UnknownKey; // UnknownKey: none
    // Takes no argument, so the handler of a checkable command is not handed the new state. It
    // must be accessible from outside MainWindow to be named in this table.
    void (MainWindow::*handler)() = nullptr;
    // Show and hide hidden files are two checkable rows, as are best fit and actual size. Nothing
    // in a row ties such a pair together.
    bool checkable = false;
    // Optional because 0 is a real StandardPixmap, so no plain value could stand for no icon.
    std::optional<QStyle::StandardPixmap> icon = std::nullopt;
    // Independent of the handler: OrigView has one and is still NotYet.
    Availability availability = Availability::Now;
};

// A row's position is its index: Open is 0, Exit 8, ExtractNew 9 and FieldColumn 33. Captions do
// not identify a command, since ExtractSelected and ExtractfromImage share one text and differ in
// name, icon and handler, as do View and ViewfromImage.
inline constexpr ActionRow kActionTable[] = {
    {.id = ActionId::Open, .name = "ActionOpen", .caption = TxtOpen, .hint = TxtOpen, .shortcut = QKeySequence::Open,
     .handler = &MainWindow::onOpen, .icon = QStyle::SP_DialogOpenButton},
    {.id = ActionId::SearchAll, .name = "ActionSearchAll", .caption = TxtFileLocator, .hint = TxtCollectAllThumbsDb,
     .handler = &MainWindow::onSearchFolder, .icon = QStyle::SP_FileDialogContentsView},
    {.id = ActionId::BruteForce, .name = "ActionBruteForce", .caption = TxtFileCarving, .hint = TxtFileCarving,
     .handler = &MainWindow::onCarve, .icon = QStyle::SP_DriveHDIcon},
    {.id = ActionId::SearchDatabase, .name = "ActionSearchDatabase", .caption = TxtSearchDatabase, .hint = TxtSearchDatabase,
     .handler = &MainWindow::onSearchDatabase},
    {.id = ActionId::DesktopIcon, .name = "ActionDesktopIcon", .caption = TxtCreateDesktopIcon, .hint = TxtCreateDesktopIcon,
     .handler = &MainWindow::onCreateDesktopIcon},
    {.id = ActionId::QuickLaunchIcon, .name = "ActionQuickLaunchIcon", .caption = TxtCreateQuickLaunchIcon,
     .hint = TxtCreateQuickLaunchIcon, .handler = &MainWindow::onCreateQuickLaunchIcon},
    {.id = ActionId::ShowHiddenFiles, .name = "ActionShowHiddenFiles", .caption = TxtShowHiddenFiles, .hint = TxtShowHiddenFiles,
     .handler = &MainWindow::onShowHiddenFiles, .checkable = true},
    {.id = ActionId::NoShowHiddenFiles, .name = "ActionNoShowHiddenFiles", .caption = TxtDoNotShowHiddenFiles,
     .hint = TxtDoNotShowHiddenFiles, .handler = &MainWindow::onHideHiddenFiles, .checkable = true},
    {.id = ActionId::Exit, .name = "ActionExit", .caption = TxtExit, .hint = TxtExit, .shortcut = QKeySequence::Quit,
     .handler = &MainWindow::onExit, .icon = QStyle::SP_DialogCloseButton},

    {.id = ActionId::ExtractNew, .name = "ActionExtractNew", .caption = TxtExtractCheckedFiles, .hint = TxtExtractCheckedFiles,
     .handler = &MainWindow::onExtractChecked},
    {.id = ActionId::ExtractSelected, .name = "ActionExtractSelected", .caption = TxtExtractSelectedFile,
     .hint = TxtExtractSelectedFile, .handler = &MainWindow::onExtractSelected},
    {.id = ActionId::ExtractfromImage, .name = "ActionExtractfromImage", .caption = TxtExtractSelectedFile,
     .hint = TxtExtractSelectedFile, .handler = &MainWindow::onSavePreview, .icon = QStyle::SP_DialogSaveButton},
    {.id = ActionId::SelectAll, .name = "ActionSelectAll", .caption = TxtSelectAll, .hint = TxtSelectAll,
     .handler = &MainWindow::onCheckAll},
    {.id = ActionId::UnselectAll, .name = "ActionUnselectAll", .caption = TxtUnselectAll, .hint = TxtUnselectAll,
     .handler = &MainWindow::onUncheckAll},
    {.id = ActionId::Invert, .name = "ActionInvert", .caption = TxtInvertSelection, .hint = TxtInvertSelection,
     .handler = &MainWindow::onInvertChecks},
    {.id = ActionId::ShowThumb, .name = "ActionShowThumb", .caption = TxtThumbsDbShow, .hint = TxtThumbsDbShow,
     .handler = &MainWindow::onFoundFileActivated, .icon = QStyle::SP_FileIcon},
    {.id = ActionId::CopySelected, .name = "ActionCopySelected", .caption = TxtCopySelectedFileTo, .hint = TxtCopySelectedFileTo,
     .handler = &MainWindow::onCopyFoundFile, .icon = QStyle::SP_FileLinkIcon},
    {.id = ActionId::MoveSelected, .name = "ActionMoveSelected", .caption = TxtMoveSelectedFileTo, .hint = TxtMoveSelectedFileTo,
     .handler = &MainWindow::onMoveFoundFile, .icon = QStyle::SP_ArrowForward},
    {.id = ActionId::ShredSelected, .name = "ActionShredSelected", .caption = TxtShredSelectedFile, .hint = TxtShredSelectedFile,
     .handler = &MainWindow::onShredFoundFile, .icon = QStyle::SP_TrashIcon},
    {.id = ActionId::View, .name = "ActionView", .caption = TxtOpenSelectedFile, .hint = TxtOpenSelectedFile,
     .handler = &MainWindow::onThumbnailActivated},
    {.id = ActionId::ViewfromImage, .name = "ActionViewfromImage", .caption = TxtOpenSelectedFile, .hint = TxtOpenSelectedFile,
     .handler = &MainWindow::onViewPreview, .icon = QStyle::SP_FileDialogDetailedView},
    {.id = ActionId::OpenWith, .name = "ActionOpenWith", .caption = TxtOpenSelectedFileWith, .hint = TxtOpenSelectedFileWith,
     .handler = &MainWindow::onOpenWith},
    // Its handler is built, but no reader here knows where a row's original file lies, so the
    // command state keeps it off.
    {.id = ActionId::OrigView, .name = "ActionOrigView", .caption = TxtOriginalFileView, .hint = TxtOriginalFileView,
     .handler = &MainWindow::onViewOriginal, .availability = Availability::NotYet},
    {.id = ActionId::MoreDetails, .name = "ActionMoreDetails", .caption = TxtMoreDetails, .hint = TxtMoreDetails,
     .handler = &MainWindow::onMoreDetails, .icon = QStyle::SP_FileDialogInfoView},
    // No caption among the UI texts; only the hint is translated.
    {.id = ActionId::StopSearch, .name = "ActionStopSearch", .hint = TxtStop, .handler = &MainWindow::onStopSearch,
     .icon = QStyle::SP_BrowserStop},

    {.id = ActionId::Help, .name = "ActionHelp", .caption = TxtHelp, .hint = TxtHelp, .shortcut = QKeySequence::HelpContents,
     .handler = &MainWindow::onHelp},
    {.id = ActionId::HelpOnline, .name = "ActionHelpOnline", .caption = TxtOnlineSupport, .hint = TxtOnlineSupport,
     .handler = &MainWindow::onOnlineSupport},
    {.id = ActionId::HelpAbout, .name = "ActionHelpAbout", .caption = TxtAbout, .hint = TxtAbout,
     .handler = &MainWindow::onAbout},

    {.id = ActionId::BestFit, .name = "ActionBestFit", .caption = TxtBestFit, .hint = TxtBestFit,
     .handler = &MainWindow::onBestFit, .checkable = true},
    {.id = ActionId::ActualSize, .name = "ActionActualSize", .caption = TxtActualSize, .hint = TxtActualSize,
     .handler = &MainWindow::onActualSize, .checkable = true},
    {.id = ActionId::LeftRotate, .name = "ActionLeftRotate", .caption = TxtRotateLeft, .hint = TxtRotateLeft,
     .handler = &MainWindow::onRotateLeft, .icon = QStyle::SP_ArrowLeft},
    {.id = ActionId::RightRotate, .name = "ActionRightRotate", .caption = TxtRotateRight, .hint = TxtRotateRight,
     .handler = &MainWindow::onRotateRight, .icon = QStyle::SP_ArrowRight},
    // View menu: a cache's entries without image data listed too (remembered).
    {.id = ActionId::EntriesWithoutImage, .name = "ActionEntriesWithoutImage", .caption = TxtShowEntriesWithoutImage,
     .hint = TxtShowEntriesWithoutImage, .handler = &MainWindow::onEntriesWithoutImage, .checkable = true},
    // View menu: the details trees' column of field names, offsets and lengths (remembered).
    {.id = ActionId::FieldColumn, .name = "ActionFieldColumn", .caption = TxtShowFieldColumn, .hint = TxtShowFieldColumn,
     .handler = &MainWindow::onFieldColumn, .checkable = true},
};

// The window indexes its actions by id, so row i must be the action with id i.
constexpr bool rowsFollowIds()
{
    // Finds swapped, doubled and left-out rows: without SearchAll, BruteForce with id 2 would lie
    // at place 1.
    for (std::size_t i = 0; i < std::size(kActionTable); ++i)
        if (kActionTable[i].id != ActionId(i))
            return false;
    // The loop alone would accept a table that ends early. Without FieldColumn the other 33 rows
    // still match their places, and only the count, 33 against 34, shows the gap.
    return std::size(kActionTable) == kActionCount;
}
// Checked in every source file that includes this header, so a wrong order stops the build before
// any lookup can return another command's row.
static_assert(rowsFollowIds(), "kActionTable needs one row per ActionId, in the enum's order");

// The id must be a real command: Count is 34, one past the last row, and nothing checks for it at
// run time. The reference points into the table itself, so it stays valid for the whole run and
// may be kept.
constexpr const ActionRow &actionRow(ActionId id)
{
    return kActionTable[std::size_t(id)];
}

} // namespace glintra
