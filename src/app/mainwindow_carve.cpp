// The Brute Force Attack command: its file dialog, and the window's side of the carving.

#include "app/mainwindow.h"

#include "carve/carving_command.h"
#include "shell/hidden_files.h"
#include "shell/special_folder.h"

#include <QFileInfo>

namespace glintra {

void TForm1::ActionBruteForceExecute()
{
    state_.carvedList = false;
    // Swap and hibernation files are hidden system files on their disks.
    offerHiddenFiles();
    const QList<FileFilter> filters = {
        {state_.ui(TxtThumbnailCacheFiles) + QStringLiteral(" (*.db)"), {QStringLiteral("*.db")}},
        {state_.ui(TxtSwapAndHibernationFiles) + QLatin1Char(' '),
         {QStringLiteral("pagefile.sys"), QStringLiteral("win386.swp"), QStringLiteral("hiber*.sys")}},
        {state_.ui(TxtAllFiles) + QStringLiteral(" (*.*)"), {QStringLiteral("*")}}};
    const QString folder = openFolder_.isEmpty() ? SpecialFolder(FolderPictures) : openFolder_;
    const QString chosen = dialogs_->openFileName(this, state_.ui(TxtBruteForceAttack), folder, QString(), filters,
                                                  fileDialogsShowHidden(*settings_));
    if (chosen.isEmpty())
        return;
    openFolder_ = QFileInfo(chosen).absolutePath();
    update();
    carveDocument(QFileInfo(chosen).absoluteFilePath());
}

void TForm1::carveDocument(const QString &path)
{
    fillList([&] { CarveDocument(state_, path); });
    registerOpenedDocument(path);
}

} // namespace glintra
