// Extraction from the window: the checked rows into a folder with the report, the highlighted
// row into a folder or the temporary folder (to open it), the preview saved as a JPEG, and the
// original file.

#include "app/mainwindow.h"

#include "extract/batch_extraction.h"
#include "extract/output_names.h"
#include "extract/single_item.h"
#include "shell/special_folder.h"
#include "viewer/open_document.h"

#include <QDir>
#include <QFileInfo>

namespace glintra {

namespace {

// These are the numbers by which state_.ui() finds the two texts, so they must agree with the text
// table.
enum ExtractText : int { TxtOpenDestinationFolder = 64, TxtRunHtmlFile = 65 };

} // namespace

// Returns the chosen folder with a trailing separator, so a caller can append a file name
// directly. An empty result means either a cancelled dialog or a folder that could not be created;
// callers just stop, because the failure has already been reported here.
QString MainWindow::chooseFolder(int caption)
{
    const QString start = state_.documentPath.isEmpty() ? QString() : QFileInfo(state_.documentPath).absolutePath();
    const QString chosen = dialogs_->folderName(this, state_.ui(caption), start);
    if (chosen.isEmpty())
        return {};
    // A folder that does not exist yet is created along with its missing parents. If the path
    // names an ordinary file, mkpath fails and the error is shown.
    if (!QFileInfo(chosen).isDir() && !QDir().mkpath(chosen)) {
        messageBox(state_.ui(TxtFatalError) + QStringLiteral("!\n") + state_.ui(TxtFile) + QStringLiteral(":\n") + chosen,
                   MessageIcon::Error, MessageButtons::Ok);
        return {};
    }
    return withTrailingSeparator(QFileInfo(chosen).absoluteFilePath());
}

// Marks the start (false) and the end (true) of an extraction or a carving. The calls must come in
// pairs: if the closing one is missed, batchRunning_ stays set and the commands that need an idle
// window remain disabled.
void MainWindow::enableBatchCommands(bool enabled)
{
    batchRunning_ = !enabled;
    updateCommandFlags();
}

void MainWindow::askToOpenFolder(const QString &folder)
{
    if (messageBox(state_.ui(TxtOpenDestinationFolder), MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes)
        dialogs_->openPath(folder);
}

// Extracts the checked rows as one batch: folder first, then the run with commands off, then the
// questions, and last the errors collected on the way.
void MainWindow::onExtractChecked()
{
    if (state_.list.isEmpty())
        return;
    const QString folder = chooseFolder(TxtExtractCheckedFiles);
    if (folder.isEmpty())
        return;
    update();
    // Remembered so that the end of the run brings the selector back only if it was showing
    // before.
    const bool sizesShown = sizeSelector_ && sizeSelector_->isVisible();
    if (sizesShown)
        sizeSelector_->hide();
    setBusyCursor(true);
    enableBatchCommands(false);
    ExtractionOptions options;
    options.destination = folder;
    options.languageCode = languageCode_;
    const ExtractionOutcome outcome = ExtractRows(state_, options);
    setBusyCursor(false);
    // A failure replaces both questions with an error box. A run that neither fails nor selects
    // anything shows no box at all.
    if (outcome.failure) {
        messageBox(state_.ui(TxtFatalError) + QStringLiteral("! (%1)\n").arg(outcome.failure->code) + outcome.failure->detail,
                   MessageIcon::Error, MessageButtons::Ok);
    } else if (outcome.selectedCount > 0) {
        if (messageBox(state_.ui(TxtRunHtmlFile), MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes)
            dialogs_->openPath(folder + QStringLiteral("index.html"));
        askToOpenFolder(folder);
    }
    // Comes after the boxes, so no second batch can start while one of them is still open.
    enableBatchCommands(true);
    if (sizesShown)
        sizeSelector_->show();
    if (!state_.errors.isEmpty())
        ShowErrorSummary(state_, state_);
}

// The row is read after the folder dialog has closed. It must be tested for -1 before the list is
// asked for its record.
void MainWindow::onExtractSelected()
{
    const QString folder = chooseFolder(TxtExtractSelectedFile);
    const int row = currentRow();
    if (folder.isEmpty() || row < 0 || !state_.list.row(row).record)
        return;
    const QString path = exportSingleRow(state_, state_, row, folder);
    const QString fileLine = state_.ui(TxtFile) + QStringLiteral(":\n");
    // An empty path is how a failed export is recognised here.
    if (path.isEmpty()) {
        messageBox(state_.ui(TxtFatalError) + QStringLiteral("!\n") + fileLine, MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    messageBox(state_.ui(TxtOperationComplete) + QStringLiteral("!\n") + fileLine + path, MessageIcon::Information,
               MessageButtons::Ok);
    askToOpenFolder(folder);
}

// Exports the highlighted row into the temporary folder and registers the file with
// noteTemporaryFile. Returns an empty string when there is no row, no record or no temporary
// folder; callers then open nothing.
QString MainWindow::writeForViewing()
{
    const int row = currentRow();
    const QString temp = SpecialFolder(FolderTemp);
    if (row < 0 || temp.isEmpty() || !state_.list.row(row).record)
        return {};
    const QString path = exportSingleRow(state_, state_, row, temp);
    noteTemporaryFile(state_, path);
    return path;
}

void MainWindow::onThumbnailActivated()
{
    const QString path = writeForViewing();
    if (!path.isEmpty())
        openOnDesktop(path);
}

void MainWindow::onOpenWith()
{
    // Numbered like every other file written for viewing: nothing is overwritten.
    const QString path = writeForViewing();
    if (!path.isEmpty())
        openWithDialog(path);
}

void MainWindow::openWithDialog(const QString &path)
{
    dialogs_->openWith(this, path, state_.ui(TxtOpenSelectedFileWith), state_.ui(TxtOpen) + QStringLiteral("..."));
}

// The program picker appears in two cases: opensDirectly refuses the file, and then openPath is
// not even tried, or openPath reports that it could not open it.
void MainWindow::openOnDesktop(const QString &path)
{
    ++openedForViewing_;
    // A script is never run by its default program: the user picks one.
    if (!opensDirectly(path) || !dialogs_->openPath(path))
        openWithDialog(path);
}

void MainWindow::onViewOriginal()
{
    // Tested at the moment of the click, because the file can vanish after the button was shown.
    // The command and the button are then withdrawn without a message.
    if (!QFileInfo(originalFilePath_).isFile()) {
        action(ActionId::OrigView)->setEnabled(false);
        if (originalFileButton_)
            originalFileButton_->hide();
        return;
    }
    openOnDesktop(originalFilePath_);
}

// Saves the picture on display, not the row's stored data. Missing preconditions return an empty
// path silently, while a failed write shows an error first and then returns the same empty path.
QString MainWindow::savePreview(const QString &folder)
{
    const int row = currentRow();
    if (folder.isEmpty() || row < 0 || !state_.list.row(row).record || state_.preview.isNull())
        return {};
    QString path = previewOutputName(state_, row, folder, state_.preview.size());
    if (!savePreviewJpeg(state_.preview, path)) {
        messageBox(state_.ui(TxtFatalError) + QStringLiteral("!\n") + state_.ui(TxtFile) + QStringLiteral(":\n") + path,
                   MessageIcon::Error, MessageButtons::Ok);
        return {};
    }
    return path;
}

void MainWindow::onSavePreview()
{
    const QString folder = chooseFolder(TxtExtractSelectedFile);
    // A cancelled dialog gives an empty folder, which savePreview turns into an empty path, so the
    // one test below covers cancelling, no picture and a failed write.
    const QString path = savePreview(folder);
    if (path.isEmpty())
        return;
    messageBox(state_.ui(TxtOperationComplete) + QStringLiteral("!\n") + state_.ui(TxtFile) + QStringLiteral(":\n") + path,
               MessageIcon::Information, MessageButtons::Ok);
    askToOpenFolder(folder);
}

void MainWindow::onViewPreview()
{
    const QString path = savePreview(SpecialFolder(FolderTemp));
    noteTemporaryFile(state_, path);
    if (!path.isEmpty() && QFileInfo::exists(path))
        openOnDesktop(path);
}

} // namespace glintra
