#pragma once
// The found-files list's file operations: shredding (overwrite with zeros, then delete), the
// copy with its progress, the move (copy, then shred), and the temporary-file clean-up at exit.
// None of them writes through a symbolic link: a link is refused, its target left untouched.

#include "model/item_records.h"

#include <QString>
#include <QStringList>

namespace glintra {

class Progress;
class UiTexts;
class ViewHost;
struct SearchPanelState;
struct SessionState;
struct ViewerState;

// ShredFile's results: 0 done, -1 no file at the path, else the failing step.
namespace shred_code {
inline constexpr int Done = 0;
inline constexpr int Missing = -1;
inline constexpr int Attributes = 601;
inline constexpr int Open = 602;
inline constexpr int Close = 604;
inline constexpr int Write = 606;
inline constexpr int Flush = 607;
inline constexpr int Delete = 608;
inline constexpr int Link = 609; // the path is a symbolic link (or not a regular file): refused
} // namespace shred_code

// CopyFileWithProgress's failing steps.
namespace copy_code {
inline constexpr int Done = 0;
inline constexpr int SourceAttributes = 1;
inline constexpr int SourceOpen = 2;
inline constexpr int DestinationCreate = 3;
inline constexpr int DestinationDelete = 4;
inline constexpr int DestinationAttributes = 5;
inline constexpr int Transfer = 6;    // a read or write failed or fell short
inline constexpr int Declined = 7;    // the user kept the existing destination
inline constexpr int Link = 8;        // source or destination is a symbolic link: refused
inline constexpr int SameFile = 9;    // the destination is the source itself: replacing it would lose it
} // namespace copy_code

struct FileResult {
    int code = 0;
    int errorNumber = 0; // errno of the failing step; 0 for a refusal of our own
    bool ok() const { return code == 0; }
};

// Overwrites path once with zero bytes in 4096-byte blocks, each forced to disk, then deletes
// it; read-only files are made writable first. progress->pump() runs after every block.
FileResult ShredFile(const QString &path, Progress *progress = nullptr);
// Copies source to destination in 32 KiB blocks with the progress bar. An existing destination
// is replaced only after the host's Yes to "Confirm File Overwrite" (when confirmOverwrite).
FileResult CopyFileWithProgress(const QString &source, const QString &destination, bool confirmOverwrite,
                                ViewHost &host, const QString &overwritePrompt, Progress *progress = nullptr);
// "prompt\n\npath" with Yes and No; true on Yes.
bool ConfirmFileAction(ViewHost &host, const QString &path, const QString &prompt);
// The text shown for a failure: the system's message, or ours for a refused link.
QString fileResultMessage(const FileResult &result, const QString &path, const UiTexts &texts);

// The copy's or move's destination: folder plus the file-name part of the row's display name
// (a Recycle Bin row gets back its former name). Empty when that part is no usable name.
QString foundFileDestination(const QString &folder, const TdbList &record);

// The window's commands on the found row, without their dialogs: each shows its confirmation
// and messages through state.host and returns whether the operation was done.
bool CopySelectedTo(SearchPanelState &panel, SessionState &session, int row, const QString &folder);
bool MoveSelectedTo(ViewerState &state, int row, const QString &folder);
bool ShredSelected(ViewerState &state, int row);
// UpdateFoundRow: removes the row of path, or re-reads its size and date when the file is there.
void UpdateFoundRow(SearchPanelState &panel, const QString &path, bool remove);

// The exit clean-up: when temporary files were written, asks "Shred Temporary Files?" and shreds
// each recorded file still there, then names those that could not be shredded. The names that
// failed.
QStringList ShredTemporaryFiles(SessionState &session);

} // namespace glintra
