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

void TForm1::offerHiddenFiles()
{
    const QString failure = OfferShowHiddenFiles(
        *settings_, state_.texts,
        [this](const QString &question) { return messageBox(question, MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes; },
        hiddenMenu_);
    if (!failure.isEmpty())
        messageBox(failure, MessageIcon::Error, MessageButtons::Ok);
    updateHiddenFileActions();
}

void TForm1::ActionOpenExecute()
{
    state_.carvedList = false;
    offerHiddenFiles();
    const QList<FileFilter> filters = {{state_.ui(TxtThumbnailCacheFiles) + QStringLiteral(" (*.db)"), {QStringLiteral("*.db")}},
                                       {state_.ui(TxtAllFiles) + QStringLiteral(" (*.*)"), {QStringLiteral("*")}}};
    const QString folder = openFolder_.isEmpty() ? SpecialFolder(FolderPictures) : openFolder_;
    const QString chosen = dialogs_->openFileName(this, state_.ui(TxtOpen), folder, openFileName_, filters, fileDialogsShowHidden(*settings_));
    if (chosen.isEmpty())
        return;
    openFolder_ = QFileInfo(chosen).absolutePath();
    openFileName_ = QFileInfo(chosen).fileName();
    update();
    openDocument(QFileInfo(chosen).absoluteFilePath());
}

void TForm1::openDocument(const QString &path)
{
    pageControl1_->setCurrentWidget(mainTabSheet_);
    pageControl1_->setTabVisible(2, false);
    ThumbFileKind kind = ThumbFileKind::NotRecognised;
    attachRememberedSearchDatabase(path);
    fillList([&] { kind = OpenDocument(state_, path); });
    if (kind.format != FileFormat::NotRecognised && kind.format != FileFormat::OtherIndex)
        registerOpenedDocument(path);
}

void TForm1::fillList(const std::function<void()> &fill)
{
    listViewPanel_->setToolTip(QString());
    handlerAttached_ = false;
    gammaPanel_->hide();
    state_.commands.moreDetails = false;
    fill();
    ResetPageStrip();
    showState();
    // The selection made while the rows came ran without a handler; now the handler shows it.
    handlerAttached_ = true;
    if (!state_.list.isEmpty())
        ListView1Change14();
    showState();
    fitListColumns();
}

void TForm1::selectRow(int row)
{
    setCurrentRow(row);
}

void TForm1::showErrorSummary()
{
    showTree(fileDetailsTreeView_, state_.fileDetails);
    fileInfoHrPanel_->setRolledUp(false);
    fileDetailsTreeView_->setFocus();
}

} // namespace glintra
