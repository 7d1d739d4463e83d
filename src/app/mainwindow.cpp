#include "app/mainwindow.h"
#include "app/report_list.h"

#include "viewer/default_location.h"
#include "viewer/item_selection.h"
#include "i18n/language_menu.h"
#include "viewer/open_document.h"
#include "search/file_operations.h"
#include "search/search_session.h"
#include "app/picture_widgets.h"
#include "shell/settings_store.h"
#include "shell/special_folder.h"
#include "app/thumbnail_model.h"
#include "app/window_progress.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTreeView>

namespace glintra {

MainWindow::MainWindow(const WindowOptions &options, QWidget *parent)
    : QMainWindow(parent), options_(options), dialogs_(options.dialogs ? options.dialogs : &defaultDialogs_)
{
    state_.host = this;
    state_.progress = std::make_unique<WindowProgress>(
        state_.texts, [this] { showProgress(); }, [this] { state_.list.flushAppends(); });
    startSettings(options);
    loadLanguageFromFolders(state_.texts, languageCode_, options_.languageFolders);
    // The application's title, which the desktop shows for the program as a whole: the product
    // name, the same text a progress display ends with.
    QGuiApplication::setApplicationDisplayName(state_.progress->applicationTitle());
    applyLanguageLocale();
    createActions();
    buildLayout();
    buildMenus();
    buildToolBar();
    buildFoundList();
    state_.errors.onLogged = [this] { updateCommandFlags(); };
    resetPageStrip();
    progressBar_->hide();
    updateHiddenFileActions();
    showFieldColumn();
    applyCommandFlags();
    // Where the user left it; the first time, nine tenths of the screen.
    if (!restoreWindowLayout())
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            resize(int(screen->size().width() * 0.9), int(screen->size().height() * 0.9));
}

MainWindow::~MainWindow()
{
    // A running search is stopped and waited for: its events name the state.
    search_.reset();
    state_.found.setObserver(nullptr);
    // The widgets and the list model read the state; they go before the state does, not in
    // the base class's destructor after it.
    thumbnailList_->setModel(nullptr);
    delete thumbnailModel_;
    delete centralWidget();
    // The widgets are gone: the reset tells a host that shows nothing.
    state_.host = &state_.defaultHost;
    ResetDocumentView(state_);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!activated_)
        onFirstShow();
}

void MainWindow::onFirstShow()
{
    if (activated_)
        return;
    activated_ = true;
    applyLanguage();
    fillLanguageMenu();
    updateCommandFlags();
    ShowItemDetails(state_, PreviewState::Refresh, previewPicture_->size());
    showState();
    // A path that is missing, a folder or unreadable is opened too: the open logs why.
    const QString first = options_.arguments.value(0);
    if (!first.isEmpty())
        openDocument(QFileInfo(first).absoluteFilePath());
    const QString location = RegistryValue(*settings_, Hive::HKCU, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\ThumbnailCache"),
                                           QStringLiteral("Location"), RegistryMode::Read);
    if (const auto proposal = selectDefaultDocument(options_.windowsMajorVersion, SpecialFolder(FolderPictures),
                                                    options_.explorerFolder, location, firstRun_)) {
        openFolder_ = proposal->folder;
        openFileName_ = proposal->fileName;
        if (proposal->openNow && QFileInfo(proposal->path()).isFile())
            openDocument(proposal->path());
    }
    // After the texts are applied: the type's name is UI text 66 of the chosen language.
    if (firstRun_)
        registerFileAssociation();
}

void MainWindow::onExit()
{
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The temporary files written for viewing are offered for shredding.
    ShredTemporaryFiles(state_);
    handlerAttached_ = false;
    saveWindowLayout();
    QMainWindow::closeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    onResized();
}

void MainWindow::onResized()
{
    if (activated_)
        ShowItemDetails(state_, PreviewState::Refresh, previewPicture_->size());
    const int v = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (activated_ && !columnsSized_ && thumbnailList_->width() > 0) {
        columnsSized_ = true;
        const int a = thumbnailList_->contentsRect().width() - v - 1;
        const int c0 = int(a * 0.2), c1 = int(a * 0.35);
        thumbnailList_->setColumnWidth(0, c0);
        thumbnailList_->setColumnWidth(1, c1);
        thumbnailList_->setColumnWidth(2, a - (c0 + 1) - (c1 + 1));
    }
    fitFoundColumns();
    layoutStatusBar();
    layoutPageStrip();
}

void MainWindow::layoutStatusBar()
{
    const int w = statusBar()->width();
    // The document summary is never cut: its panel grows to its text.
    const int summary = statusPanels_[0]->fontMetrics().horizontalAdvance(statusPanels_[0]->text()) + 16;
    const int p0 = std::max(w * 2 / 11, summary), p1 = int((w - p0) * 0.5), p2 = int((w - p0 - p1) * 0.7);
    const int widths[4] = {p0, p1, p2, w - p0 - p1 - p2};
    for (int i = 0; i < 4; ++i)
        statusPanels_[size_t(i)]->setFixedWidth(std::max(20, widths[i] - 8));
}

MessageAnswer MainWindow::messageBox(const QString &text, MessageIcon icon, MessageButtons buttons)
{
    ViewHost::messageBox(text, icon, buttons);
    return dialogs_->message(this, state_.ui(TxtProductName), text, icon, buttons);
}

void MainWindow::setBusyCursor(bool busy)
{
    busyDepth_ += busy ? 1 : -1;
    if (busy && busyDepth_ == 1)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!busy && busyDepth_ == 0)
        QGuiApplication::restoreOverrideCursor();
    busyDepth_ = std::max(0, busyDepth_);
}

void MainWindow::repaint()
{
    update();
}

void MainWindow::setListUpdatesSuspended(bool suspended)
{
    thumbnailModel_->setSuspended(suspended);
}

void MainWindow::focusList()
{
    thumbnailList_->setFocus();
}

void MainWindow::refreshCommandState()
{
    applyCommandFlags();
}

bool MainWindow::documentPageInFront() const
{
    return documentTabs_->currentWidget() == thumbnailPage_;
}

} // namespace glintra
