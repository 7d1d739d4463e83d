// Opening documents: the Open command and the window's side of OpenDocument.

#include "app/mainwindow.h"
#include "i18n/ui_texts.h"

#include "viewer/open_document.h"
#include "app/picture_widgets.h"
#include "shell/hidden_files.h"
#include "shell/settings_store.h"
#include "shell/special_folder.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>

namespace glintra {

// A text returned by OfferShowHiddenFiles is a failure to report; empty means there is none. The
// question counts as agreed only when the answer is Yes.
void MainWindow::offerHiddenFiles()
{
    const QString failure = OfferShowHiddenFiles(
        *settings_, state_.texts,
        [this](const QString &question) { return messageBox(question, MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes; },
        hiddenMenu_);
    if (!failure.isEmpty())
        messageBox(failure, MessageIcon::Error, MessageButtons::Ok);
    updateHiddenFileActions();
}

void MainWindow::onOpen()
{
    state_.carvedList = false;
    offerHiddenFiles();
    const QList<FileFilter> filters = {{state_.ui(TxtThumbnailCacheFiles) + QStringLiteral(" (*.db)"), {QStringLiteral("*.db")}},
                                       {state_.ui(TxtAllFiles) + QStringLiteral(" (*.*)"), {QStringLiteral("*")}}};
    const QString folder = openFolder_.isEmpty() ? SpecialFolder(FolderPictures) : openFolder_;
    const QString chosen = dialogs_->openFileName(this, state_.ui(TxtOpen), folder, openFileName_, filters, fileDialogsShowHidden(*settings_));
    // After a cancelled dialog the open document and the remembered folder and name stay as they
    // were.
    if (chosen.isEmpty())
        return;
    openFolder_ = QFileInfo(chosen).absolutePath();
    openFileName_ = QFileInfo(chosen).fileName();
    update();
    openDocument(QFileInfo(chosen).absoluteFilePath());
}

void MainWindow::openDocument(const QString &path)
{
    documentTabs_->setCurrentWidget(thumbnailPage_);
    documentTabs_->setTabVisible(2, false);
    ThumbFileKind kind = ThumbFileKind::NotRecognised;
    attachRememberedSearchDatabase(path);
    // fillList runs the lambda before it returns, so kind is set by the time it is tested below.
    fillList([&] { kind = OpenDocument(state_, path); });
    if (kind.format != FileFormat::NotRecognised && kind.format != FileFormat::OtherIndex)
        registerOpenedDocument(path);
}

// Wraps whatever puts rows into the list; fill has to finish its work before it returns. The
// handler stays off meanwhile, so resetPageStrip can turn the page without showing a row. The
// columns are fitted last, when the rows are there to be measured.
void MainWindow::fillList(const std::function<void()> &fill)
{
    thumbnailPanel_->setToolTip(QString());
    handlerAttached_ = false;
    sizeSelector_->hide();
    state_.commands.moreDetails = false;
    fill();
    resetPageStrip();
    showState();
    // The selection made while the rows came ran without a handler; now the handler shows it.
    handlerAttached_ = true;
    if (!state_.list.isEmpty())
        onThumbnailSelected();
    showState();
    fitListColumns();
}

void MainWindow::selectRow(int row)
{
    setCurrentRow(row);
}

void MainWindow::showErrorSummary()
{
    showTree(fileDetailsTree_, state_.fileDetails);
    // Rolled open first, so that the tree is in view when it gets the focus.
    fileDetailsPanel_->setRolledUp(false);
    fileDetailsTree_->setFocus();
}

} // namespace glintra
