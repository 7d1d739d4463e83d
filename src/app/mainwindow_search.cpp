// The folder search and the found-files list: the search command and its stop, the list's
// double-click, drag onto the thumbnail list, sorting, copy, move and shred. The deciding is in
// search/; this file binds it to the widgets and the dialogs.

#include "app/mainwindow.h"

#include "app/picture_widgets.h"
#include "app/report_list.h"
#include "model/display_text.h"
#include "search/file_operations.h"
#include "search/search_session.h"
#include "search/search_texts.h"
#include "viewer/item_selection.h"
#include "viewer/open_document.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>

namespace glintra {

namespace {

using enum ActionId;
using namespace search_text;

// The texts go through escapedText here and in rowChanged alike, so a row reads the same whether
// it was appended or rewritten.
QList<QStandardItem *> foundItems(const TdbList &r)
{
    QList<QStandardItem *> items;
    for (int column = 0; column < 4; ++column)
        items << new QStandardItem(escapedText(FoundFilesList::cell(r, column)));
    return items;
}

// Mirrors the found-files rows into the list view's item model, row for row.
class FoundRowsMirror : public ListObserver {
public:
    FoundRowsMirror(const FoundFilesList &list, QStandardItemModel *model) : list_(list), model_(model) {}
    // Removing the rows rather than clearing the model keeps its columns and header labels, which
    // QStandardItemModel::clear() would drop too.
    void wasReset() override { model_->removeRows(0, model_->rowCount()); }
    void rowsAppended(int first, int last) override
    {
        // Both ends are included: first 3 and last 5 append three rows.
        for (int i = first; i <= last; ++i)
            model_->appendRow(foundItems(list_.row(i)));
    }
    void rowRemoved(int row) override { model_->removeRow(row); }
    void rowChanged(int row) override
    {
        for (int column = 0; column < 4; ++column)
            model_->item(row, column)->setText(escapedText(FoundFilesList::cell(list_.row(row), column)));
    }
    void rowsReordered() override
    {
        // Texts are rewritten in place and no row moves, so the view's current index stays on its
        // row number while another file may now stand there. onFoundColumnClicked therefore sets
        // the current row again after a sort.
        for (int row = 0; row < list_.rowCount(); ++row)
            rowChanged(row);
    }

private:
    const FoundFilesList &list_;
    QStandardItemModel *model_;
};

// A drag from the found-files list over the thumbnail list is taken only while it has rows;
// the drop runs the list's double-click handler, which is detached while a search runs.
class FoundDropFilter : public QObject {
public:
    FoundDropFilter(QObject *parent, QTreeView *source, std::function<void()> drop)
        : QObject(parent), source_(source), drop_(std::move(drop)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDropEvent *>(event);
            // source() is null for a drag that began in another application, so such a drag is
            // ignored like one from any other widget. Returning true in both cases keeps the
            // thumbnail list's own drag handling out of it.
            if (drag->source() == source_ && source_->model()->rowCount() > 0)
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->source() != source_)
                return false;
            drop->acceptProposedAction();
            drop_();
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QTreeView *source_;
    std::function<void()> drop_;
};

} // namespace

void MainWindow::buildFoundList()
{
    foundMirror_ = std::make_unique<FoundRowsMirror>(state_.found, foundFilesModel_);
    state_.found.setObserver(foundMirror_.get());
    foundFilesList_->setDragEnabled(true);
    foundFilesList_->setDragDropMode(QAbstractItemView::DragOnly);
    foundFilesList_->setUniformRowHeights(true);
    foundFilesList_->header()->setSectionsClickable(true);
    // The connection is permanent and the flag is looked at on each double-click: onSearchFolder
    // clears it, onSearchEnded sets it again. The drop below obeys the same flag.
    connect(foundFilesList_, &QAbstractItemView::doubleClicked, this, [this] {
        if (foundActivationAttached_)
            onFoundFileActivated();
    });
    connect(foundFilesList_->header(), &QHeaderView::sectionClicked, this, &MainWindow::onFoundColumnClicked);
    connect(foundFilesList_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateCommandFlags(); });
    thumbnailList_->setAcceptDrops(true);
    thumbnailList_->viewport()->setAcceptDrops(true);
    // Drag events of a scroll area arrive at its viewport, so the filter is installed there and
    // not on the list itself. The window is its parent and deletes it.
    thumbnailList_->viewport()->installEventFilter(new FoundDropFilter(this, foundFilesList_, [this] {
        if (foundActivationAttached_)
            onFoundFileActivated();
    }));
    foundFilesMenu_ = new QMenu(this);
    foundFilesMenu_->setObjectName("foundFilesMenu");
    foundFilesMenu_->addAction(action(ShowThumb));
    foundFilesMenu_->addSeparator();
    foundFilesMenu_->addAction(action(CopySelected));
    foundFilesMenu_->addAction(action(MoveSelected));
    foundFilesMenu_->addSeparator();
    foundFilesMenu_->addAction(action(ActionId::ShredSelected));
    foundFilesList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(foundFilesList_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!state_.found.isEmpty())
            foundFilesMenu_->popup(foundFilesList_->viewport()->mapToGlobal(at));
    });
    search_ = std::make_unique<SearchSession>(state_, state_, state_.texts);
    search_->ended = [this](const SearchOutcome &outcome) { onSearchEnded(outcome); };
    search_->progressed = [this] { showSearchStatus(); };
}

bool MainWindow::searchRunning() const
{
    // The session is made at the end of buildFoundList; before that the answer is false, so
    // handlers may ask at any time.
    return search_ && search_->running();
}

int MainWindow::foundCurrentRow() const
{
    const QModelIndex current = foundFilesList_->selectionModel()->currentIndex();
    // The current index can outlast the selection: after the selection is cleared Qt may still
    // report row 4 as current, and this returns -1. A row counts when all its columns are
    // selected, which is why setFoundCurrentRow selects by rows.
    return current.isValid() && foundFilesList_->selectionModel()->isRowSelected(current.row(), QModelIndex()) ? current.row() : -1;
}

void MainWindow::setFoundCurrentRow(int row)
{
    if (row < 0 || row >= foundFilesModel_->rowCount())
        return;
    const QModelIndex index = foundFilesModel_->index(row, 0);
    foundFilesList_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    foundFilesList_->scrollTo(index);
}

void MainWindow::setDocumentCommandsEnabled(bool enabled)
{
    state_.searchRunning = !enabled;
    updateCommandFlags();
}

// The status panels at most every 50 ms: a search of many small folders sends thousands.
void MainWindow::showSearchStatus()
{
    // An invalid clock lets the call through at once, so invalidating it in onSearchFolder shows
    // the first status without delay. A call inside the 50 ms is dropped, not postponed;
    // onSearchEnded writes the panels itself so that the last figures are not lost.
    if (searchStatusClock_.isValid() && searchStatusClock_.elapsed() < 50)
        return;
    searchStatusClock_.start();
    for (size_t i = 2; i < 4; ++i)
        statusPanels_[i]->setText(state_.statusPanels[i]);
}

void MainWindow::onSearchFolder()
{
    // While a search runs, the button and the menu item carry the stop command.
    if (searchRunning()) {
        onStopSearch();
        return;
    }
    state_.carvedList = false;
    savedFoundRows_ = savedFoundCurrent_ = -1;
    // The panel's tool tip doubles as the memory of the last root: it is the dialog's starting
    // folder here and takes the new root below.
    const QString root = dialogs_->existingFolder(this, state_.ui(SelectRootDirectory), foundFilesPanel_->toolTip());
    if (root.isEmpty())
        return;
    if (!state_.found.isEmpty()) {
        if (messageBox(state_.ui(ClearList), MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes) {
            state_.found.reset();
            // The new rows come unsorted: no arrow may claim otherwise.
            foundFilesList_->header()->setSortIndicatorShown(false);
            ResetDocumentView(state_);
            foundFilesPanel_->hide();
            state_.foundPanelShown = false;
            showState();
            updateCommandFlags();
        } else {
            // The old rows stay, and their count and the current row go to start(), which gets -1
            // for both when no rows are kept.
            savedFoundRows_ = state_.found.rowCount();
            savedFoundCurrent_ = foundCurrentRow();
        }
    }
    QAction *searchAll = action(SearchAll);
    searchAll->setIcon(action(StopSearch)->icon());
    searchAll->setToolTip(action(StopSearch)->toolTip());
    searchAll->setText(state_.ui(TxtStop));
    // From here to start() the window is put into its searching state. onSearchEnded undoes this
    // for the commands, the button, the tool tip, the repainting and the activation flag, so a
    // change here needs its counterpart there.
    setDocumentCommandsEnabled(false);
    searchErrorsText_->clear();
    documentTabs_->setTabVisible(documentTabs_->indexOf(searchErrorsPage_), false);
    thumbnailList_->setToolTip(QString());
    foundActivationAttached_ = false;
    foundFilesList_->setUpdatesEnabled(false);
    foundFilesPanel_->setToolTip(root);
    searchStatusClock_.invalidate();
    search_->start(root, savedFoundRows_, savedFoundCurrent_);
    showSearchStatus();
}

void MainWindow::onStopSearch()
{
    if (messageBox(state_.ui(TerminateSearch), MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes)
        search_->requestStop();
}

void MainWindow::onSearchEnded(const SearchOutcome &outcome)
{
    setDocumentCommandsEnabled(true);
    foundFilesPanel_->setCaption(outcome.caption);
    foundFilesList_->setUpdatesEnabled(true);
    thumbnailList_->setToolTip(state_.ui(TxtDoubleClickToView));
    foundActivationAttached_ = true;
    for (size_t i = 2; i < 4; ++i)
        statusPanels_[i]->setText(state_.statusPanels[i]);
    if (!state_.found.isEmpty()) {
        foundFilesPanel_->show();
        // The flag has to be set before fitFoundColumns, which returns early while it is false.
        // That function and onFoundFileActivated also return early while searchRunning() is true,
        // so they work here only if the session reports itself stopped before it calls ended.
        state_.foundPanelShown = true;
        fitFoundColumns();
        foundFilesList_->setFocus();
        if (outcome.rowToSelect >= 0) {
            setFoundCurrentRow(outcome.rowToSelect);
            if (outcome.openChosenRow)
                onFoundFileActivated();
        }
    }
    if (outcome.hasErrors) {
        searchErrorsText_->setPlainText(state_.searchErrorText);
        if (messageBox(state_.ui(SeeErrorDetails), MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes) {
            const int page = documentTabs_->indexOf(searchErrorsPage_);
            documentTabs_->setTabText(page, state_.ui(TxtErrorsList) + QStringLiteral(":"));
            documentTabs_->setTabVisible(page, true);
            documentTabs_->setCurrentIndex(page);
        }
    }
    QAction *searchAll = action(SearchAll);
    searchAll->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    searchAll->setText(state_.ui(TxtFileLocator));
    searchAll->setToolTip(state_.ui(TxtCollectAllThumbsDb));
    updateCommandFlags();
}

// A move or a shred takes its row out: the panel's count and the "Found" panel follow.
void MainWindow::showFoundCounts()
{
    const QString count = QString::number(state_.found.rowCount());
    // The label is escaped because its text could hold pattern characters. Only the digits after
    // it change: when a move leaves 11 of 12 rows, "label: 12" becomes "label: 11" and the rest of
    // the caption survives. A caption without the label stays as it is.
    const QRegularExpression counted(QRegularExpression::escape(state_.ui(ThumbsDbFiles) + QStringLiteral(": ")) + QStringLiteral("\\d+"));
    foundFilesPanel_->setCaption(foundFilesPanel_->caption().replace(counted, state_.ui(ThumbsDbFiles) + QStringLiteral(": ") + count));
    if (!state_.statusPanels[3].isEmpty())
        state_.statusPanels[3] = state_.ui(Found) + QStringLiteral(": ") + count;
}

// As the window's resize step sizes them, widened where a caption or a date would be cut;
// the location takes the rest.
void MainWindow::fitFoundColumns()
{
    if (searchRunning() || !state_.foundPanelShown || foundFilesList_->width() <= 0)
        return;
    const QHeaderView *header = foundFilesList_->header();
    const QAbstractItemView *view = foundFilesList_; // sizeHintForColumn is public there
    // With 617 pixels of contents and a scroll bar of 16, a is 600. The first three columns then
    // ask for 120, 60 and 120, and if nothing widens them the last gets 600 - 121 - 61 - 121 =
    // 297.
    const int a = foundFilesList_->contentsRect().width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 1;
    const auto atLeast = [&](int column, int width) {
        // Column 0 is measured by its caption alone, so long entries there do not widen it.
        return std::max({width, header->sectionSizeHint(column), column == 0 ? 0 : view->sizeHintForColumn(column)});
    };
    const int c0 = atLeast(0, int(a * 0.2)), c1 = atLeast(1, int(a * 0.1)), c2 = atLeast(2, int(a * 0.2));
    foundFilesList_->setColumnWidth(0, c0);
    foundFilesList_->setColumnWidth(1, c1);
    foundFilesList_->setColumnWidth(2, c2);
    // When the others leave too little or less than nothing, the last column keeps its caption's
    // width and the columns together may exceed the view.
    foundFilesList_->setColumnWidth(3, std::max(header->sectionSizeHint(3), a - (c0 + 1) - (c1 + 1) - (c2 + 1)));
}

void MainWindow::onFoundFileActivated()
{
    state_.carvedList = false;
    const int row = foundCurrentRow();
    if (state_.found.isEmpty() || row < 0 || searchRunning())
        return;
    openDocument(state_.found.row(row).fullPath);
}

void MainWindow::registerOpenedDocument(const QString &path)
{
    const int before = state_.found.rowCount();
    const int row = RegisterOpenedDocument(state_, state_, state_.texts, path);
    if (row < 0)
        return;
    // A grown count means that a row was added; otherwise the caption still holds and only the
    // selection moves.
    if (state_.found.rowCount() > before) {
        foundFilesPanel_->setCaption(state_.ui(ThumbsDbFiles) + QStringLiteral(": ") + QString::number(state_.found.rowCount()));
        fitFoundColumns();
    }
    setFoundCurrentRow(row);
    updateCommandFlags();
}

void MainWindow::onFoundColumnClicked(int column)
{
    if (state_.found.isEmpty())
        return;
    setBusyCursor(true);
    // The row current before the sort goes in, and the row to select afterwards comes back. The
    // direction for the arrow is read from the list once the sort is done.
    const int selected = glintra::sortFoundFilesByColumn(state_.found, column, foundCurrentRow());
    foundFilesList_->header()->setSortIndicatorShown(true);
    foundFilesList_->header()->setSortIndicator(column, state_.found.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    setFoundCurrentRow(selected);
    setBusyCursor(false);
}

// Asks for a folder under the command's own caption, then runs the command on the current row. No
// row or a cancelled dialog ends it with nothing changed. The command's result is not consulted:
// the counts and flags are shown anew either way.
void MainWindow::runFoundFileCommand(ActionId caption, const std::function<bool(int row, const QString &folder)> &command)
{
    const int row = foundCurrentRow();
    if (row < 0)
        return;
    const QString folder = dialogs_->existingFolder(this, UiTexts::withoutAccelerator(action(caption)->text()), QString());
    if (folder.isEmpty())
        return;
    command(row, folder);
    showFoundCounts();
    showState();
    updateCommandFlags();
}

void MainWindow::onCopyFoundFile()
{
    runFoundFileCommand(CopySelected, [this](int row, const QString &folder) { return CopySelectedTo(state_, state_, row, folder); });
}

void MainWindow::onMoveFoundFile()
{
    runFoundFileCommand(MoveSelected, [this](int row, const QString &folder) { return MoveSelectedTo(state_, row, folder); });
}

void MainWindow::onShredFoundFile()
{
    const int row = foundCurrentRow();
    if (row < 0)
        return;
    // Needs no target folder, so it goes round runFoundFileCommand and repeats its closing steps.
    glintra::ShredSelected(state_, row);
    showFoundCounts();
    showState();
    updateCommandFlags();
}

} // namespace glintra
