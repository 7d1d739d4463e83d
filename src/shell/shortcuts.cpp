/*
 * Works out where launchers go and writes them, and finds the program's guide and icon by paths
 * relative to the program folder. A launcher path comes from the folder for its place plus a file
 * name made from the product name, and is then handed to the writer. The lookups try candidate
 * folders in order and take the first plain file. An empty string means nothing was found.
 */
#include "shell/shortcuts.h"

#include "shell/desktop_entry.h"
#include "shell/special_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace glintra {

namespace {

// Names take precedence over folders: a Glintra3.chm in the second folder wins over a
// Glintra3.html in the first.
QString firstFile(const QStringList &folders, const QStringList &names)
{
    for (const QString &name : names)
        for (const QString &folder : folders)
            if (const QFileInfo info(QDir(folder).filePath(name)); info.isFile())
                return info.absoluteFilePath();
    return {};
}

} // namespace

QString shortcutFolder(ShortcutPlace place)
{
    if (place == ShortcutPlace::Desktop)
        return folderWithSeparator(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    return folderWithSeparator(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
}

QString shortcutPath(ShortcutPlace place, const QString &productName)
{
    const QString folder = shortcutFolder(place);
    // Without this test a missing folder would leave a bare file name, relative to the current
    // directory; CreateShellLink refuses the empty path instead.
    return folder.isEmpty() ? QString() : folder + shortcutFileName(productName);
}

bool CreateShellLink(const QString &linkPath, const QString &name, const QString &target, const QString &iconPath,
                     const QString &workingFolder)
{
    if (linkPath.isEmpty())
        return false;
    DesktopEntry entry;
    entry.name = name;
    entry.command = {target};
    entry.workingFolder = workingFolder;
    entry.icon = iconPath;
    return writeDesktopEntry(linkPath, desktopEntryText(entry), true);
}

QStringList programDataFolders(const QString &programFolder)
{
    QDir program(programFolder);
    // cleanPath folds the ".." textually: /opt/g/bin gives /opt/g/share/glintra3.
    return {program.absolutePath(), QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/glintra3")))};
}

QStringList languageFolders(const QString &programFolder)
{
    const QDir program(programFolder);
    return {program.absolutePath(), program.absoluteFilePath(QStringLiteral("lang")),
            QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/glintra3/lang")))};
}

QString findHelpFile(const QString &programFolder)
{
    return firstFile(programDataFolders(programFolder), {QStringLiteral("Glintra3.chm"), QStringLiteral("Glintra3.html")});
}

QString programIcon(const QString &programFolder)
{
    const QString installed = QDir::cleanPath(
        QDir(programFolder).absoluteFilePath(QStringLiteral("../share/icons/hicolor/scalable/apps/glintra3.svg")));
    if (QFileInfo(installed).isFile())
        return QStringLiteral("glintra3");
    const QString beside = firstFile(programDataFolders(programFolder), {QStringLiteral("glintra3.svg")});
    // The theme name is also the fallback when no icon file is found.
    return beside.isEmpty() ? QStringLiteral("glintra3") : beside;
}

} // namespace glintra
