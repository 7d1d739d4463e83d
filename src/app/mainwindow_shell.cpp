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

QString TForm1::programPath() const
{
    return options_.programPath.isEmpty() ? QCoreApplication::applicationFilePath() : options_.programPath;
}

QString TForm1::programFolder() const
{
    return QFileInfo(programPath()).absolutePath();
}

void TForm1::RegisterFileAssociation()
{
    const AssociationFiles files = options_.dataHome.isEmpty() ? AssociationFiles::standard() : AssociationFiles{options_.dataHome};
    glintra::RegisterFileAssociation(*settings_, files,
                                     {programPath(), state_.ui(TxtThumbnailCacheFiles), state_.ui(TxtProductName),
                                      programIcon(programFolder())});
}

void TForm1::createShortcut(ShortcutPlace place, int failureText)
{
    const QString path = shortcutPath(place, state_.ui(TxtProductName));
    if (CreateShellLink(path, state_.ui(TxtProductName), programPath(), programIcon(programFolder()), programFolder()))
        messageBox(state_.ui(TxtOperationComplete), MessageIcon::Information, MessageButtons::Ok);
    else
        messageBox(state_.ui(TxtError) + QStringLiteral(": \n") + state_.ui(failureText), MessageIcon::Error,
                   MessageButtons::Ok);
}

void TForm1::ActionDesktopIconExecute()
{
    createShortcut(ShortcutPlace::Desktop, TxtUnableDesktopIcon);
}

void TForm1::ActionQuickLaunchIconExecute()
{
    createShortcut(ShortcutPlace::QuickLaunch, TxtUnableQuickLaunchIcon);
}

void TForm1::ActionHelpExecute()
{
    // No guide beside the program or in its data folder: the command does nothing.
    const QString guide = findHelpFile(programFolder());
    if (!guide.isEmpty())
        dialogs_->openAddress(QUrl::fromLocalFile(guide).toString());
}

} // namespace glintra
