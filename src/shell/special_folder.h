#pragma once
// The few folders the viewer asks the system for, always with a trailing separator.

#include <QString>

namespace glintra {

enum SpecialFolderNumber : int {
    FolderWindows = 1, // no such folder here: the root stands in for it
    FolderTemp = 3,    // the private per-user temporary folder
    FolderPictures = 12,
};

// The folder with a trailing separator; empty stays empty (no folder is no root).
QString folderWithSeparator(const QString &folder);

// Empty for an unknown number or when the folder cannot be had safely.
QString SpecialFolder(int number);

// "<base>/glintra3-<uid>", created with mode 0700. Empty when what is there is a link, not a
// folder, or not ours: another user could read or swap our temporary files there.
QString privateTempFolder(const QString &base);

} // namespace glintra
