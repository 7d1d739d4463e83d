// The desktop's side of the viewer: the association on first run, the desktop and Quick
// Launch icons, the user guide.

#include "app/mainwindow.h"

#include "shell/file_association.h"
#include "shell/settings_store.h"
#include "shell/shortcuts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace glintra {

// A path set in the options wins over the running executable's own. The association, the shortcuts
// and the search for the guide all go through here or programFolder, so one setting redirects them
// together.
QString MainWindow::programPath() const
{
    return options_.programPath.isEmpty() ? QCoreApplication::applicationFilePath() : options_.programPath;
}

QString MainWindow::programFolder() const
{
    return QFileInfo(programPath()).absolutePath();
}

void MainWindow::registerFileAssociation()
{
    // A data home given in the options puts the association's files there instead of in the
    // standard places.
    const AssociationFiles files = options_.dataHome.isEmpty() ? AssociationFiles::standard() : AssociationFiles{options_.dataHome};
    glintra::RegisterFileAssociation(*settings_, files,
                                     {programPath(), state_.ui(TxtThumbnailCacheFiles), state_.ui(TxtProductName),
                                      programIcon(programFolder())});
}

// failureText is the number of the text shown when the link cannot be made; either way the user
// gets a message.
void MainWindow::createShortcut(ShortcutPlace place, int failureText)
{
    const QString path = shortcutPath(place, state_.ui(TxtProductName));
    if (CreateShellLink(path, state_.ui(TxtProductName), programPath(), programIcon(programFolder()), programFolder()))
        messageBox(state_.ui(TxtOperationComplete), MessageIcon::Information, MessageButtons::Ok);
    else
        messageBox(state_.ui(TxtError) + QStringLiteral(": \n") + state_.ui(failureText), MessageIcon::Error,
                   MessageButtons::Ok);
}

void MainWindow::onCreateDesktopIcon()
{
    createShortcut(ShortcutPlace::Desktop, TxtUnableDesktopIcon);
}

void MainWindow::onCreateQuickLaunchIcon()
{
    createShortcut(ShortcutPlace::QuickLaunch, TxtUnableQuickLaunchIcon);
}

void MainWindow::onHelp()
{
    // No guide beside the program or in its data folder: the command does nothing.
    const QString guide = findHelpFile(programFolder());
    // openAddress takes an address, so the local path is turned into a file: URL first; a bare
    // path would carry no scheme.
    if (!guide.isEmpty())
        dialogs_->openAddress(QUrl::fromLocalFile(guide).toString());
}

} // namespace glintra
