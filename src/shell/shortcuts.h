#pragma once
// The desktop and Quick Launch icons (desktop entries named after the product's name, in the
// desktop folder and in the user's applications folder), and the program's own files: the
// user guide and the icon, beside the program or in its installed data folder.

#include <QString>
#include <QStringList>

namespace glintra {

enum class ShortcutPlace { Desktop, QuickLaunch };

// With a trailing separator; empty when the desktop names none.
QString shortcutFolder(ShortcutPlace place);
QString shortcutPath(ShortcutPlace place, const QString &productName);

// Writes a launcher at linkPath that starts target with no arguments in workingFolder.
// False when the file could not be written.
bool CreateShellLink(const QString &linkPath, const QString &name, const QString &target, const QString &iconPath,
                     const QString &workingFolder);

// Where the program's data lies: its own folder (a build), then <prefix>/share/glintra3.
QStringList programDataFolders(const QString &programFolder);
// The language files: beside the program, in its lang folder (a build), in the data folder.
QStringList languageFolders(const QString &programFolder);
// Glintra3.chm when one was put beside the program, else the HTML user guide; empty when none.
QString findHelpFile(const QString &programFolder);
// The icon file, for launchers made from a build folder; the theme's name once installed.
QString programIcon(const QString &programFolder);

} // namespace glintra
