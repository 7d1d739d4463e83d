#pragma once
// What the uninstaller removes, step by step with the progress after each, and where: the
// settings keys, the association, the program's files (the language files, the user guide,
// the viewer and the CLI), the applications-menu folder and the two shortcuts.

#include <QString>

#include <functional>

namespace uninstall {

struct Places {
    QString programFolder;  // the uninstaller's own folder (<prefix>/bin once installed)
    QString settingsFolder; // $XDG_CONFIG_HOME/Corvane/Glintra3
    QString dataHome;       // $XDG_DATA_HOME: the MIME type and the launcher of the association
    QString programsFolder; // the user's applications folder, which holds Corvane/Glintra3
    QString desktopFolder;
    QString quickLaunchFolder;

    // From the running program and the desktop's folders.
    static Places standard();
};

// Told each new progress position, which the window shows; a negative one only lets the
// window process its events (after each language file).
using ProgressHook = std::function<void(int percent)>;

// Removes everything in order. A file that is missing or cannot be removed is passed over;
// a folder that still holds anything stays. Only plain files and links of the names listed
// are removed, and no link is followed out of a folder.
void UnInstallGo(const Places &places, const ProgressHook &progress);

} // namespace uninstall
