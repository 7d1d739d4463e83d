#pragma once
// What the uninstaller removes, step by step with the progress after each, and where: the
// settings keys, the association, the program's files (the language files, the user guide,
// the viewer and the CLI), the applications-menu folder and the two shortcuts. Programs the
// package manager installed are left to it: only the user's own parts go then.

#include <QString>

#include <functional>

namespace uninstall {

struct Places {
    QString programFile;    // the running uninstaller
    QString programFolder;  // the uninstaller's own folder (<prefix>/bin once installed)
    QString configHome;     // $XDG_CONFIG_HOME, which holds the settings in Corvane/Glintra3
    QString dataHome;       // $XDG_DATA_HOME: the MIME type and the launcher of the association
    QString programsFolder; // the user's applications folder, which holds Corvane/Glintra3
    QString desktopFolder;
    QString quickLaunchFolder;
    QString packageLists;   // dpkg's lists of installed files: $DPKG_ADMINDIR/info, else /var/lib/dpkg/info

    // From the running program and the desktop's folders.
    static Places standard();
};

// Told each new progress position, which the window shows; a negative one only lets the
// window process its events (after each language file).
using ProgressHook = std::function<void(int percent)>;

// Whether the programs belong to the package manager: installed under /usr, or the running
// uninstaller is a file dpkg lists for the package.
bool installedByPackageManager(const Places &places);

enum class Scope {
    Everything,    // an installation of our own (make install): its files go too
    UserPartsOnly, // a package's: settings, association, launchers and menu entries of the user
};

// Removes everything in order. A file that is missing or cannot be removed is passed over;
// a folder that still holds anything stays. Only plain files and links of the names listed
// are removed, and no link is followed out of a folder.
void UnInstallGo(const Places &places, Scope scope, const ProgressHook &progress);

} // namespace uninstall
