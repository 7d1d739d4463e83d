// The folder search and the found-files list: ActionSearchAll and its stop, the list's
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

QList<QStandardItem *> foundItems(const TdbList &r)
{
    QList<QStandardItem *> items;
    for (int column = 0; column < 4; ++column)
        items << new QStandardItem(escapedText(FoundFilesList::cell(r, column)));
    return items;
}

// Mirrors the found-files rows into the list view's item model, row for row.
class FoundRowsMirror : public FoundFilesList::Observer {
public:
    FoundRowsMirror(const FoundFilesList &list, QStandardItemModel *model) : list_(list), model_(model) {}
    void wasReset() override { model_->removeRows(0, model_->rowCount()); }
    void rowsAppended(int first, int last) override
    {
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
        for (int row = 0; row < list_.rowCount(); ++row)
            rowChanged(row);
    }

private:
    const FoundFilesList &list_;
    QStandardItemModel *model_;
};

// A drag from ListView2 over the thumbnail list is taken only while ListView2 has rows; the drop
// runs the list's double-click handler, which is detached while a search runs.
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

void TForm1::buildFoundList()
{
    foundMirror_ = std::make_unique<FoundRowsMirror>(state_.found, foundModel_);
    state_.found.observer = foundMirror_.get();
    listView2_->setDragEnabled(true);
    listView2_->setDragDropMode(QAbstractItemView::DragOnly);
    listView2_->setUniformRowHeights(true);
    listView2_->header()->setSectionsClickable(true);
    connect(listView2_, &QAbstractItemView::doubleClicked, this, [this] {
        if (foundDblClickAttached_)
            ListView2DblClick();
    });
    connect(listView2_->header(), &QHeaderView::sectionClicked, this, &TForm1::ListView2ColumnClick);
    connect(listView2_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { RefreshCommandState(); });
    listView1_->setAcceptDrops(true);
    listView1_->viewport()->setAcceptDrops(true);
    listView1_->viewport()->installEventFilter(new FoundDropFilter(this, listView2_, [this] {
        if (foundDblClickAttached_)
            ListView2DblClick();
    }));
    searchListPopup_ = new QMenu(this);
    searchListPopup_->setObjectName("SearchListPopup");
    searchListPopup_->addAction(action(ShowThumb));
    searchListPopup_->addSeparator();
    searchListPopup_->addAction(action(CopySelected));
    searchListPopup_->addAction(action(MoveSelected));
    searchListPopup_->addSeparator();
    searchListPopup_->addAction(action(ActionId::ShredSelected));
    listView2_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listView2_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!state_.found.isEmpty())
            searchListPopup_->popup(listView2_->viewport()->mapToGlobal(at));
    });
    search_ = std::make_unique<SearchSession>(state_);
    search_->ended = [this](const SearchOutcome &outcome) { SearchThreadTerminate(outcome); };
    search_->progressed = [this] { showSearchStatus(); };
}

bool TForm1::searchRunning() const
{
    return search_ && search_->running();
}

int TForm1::foundCurrentRow() const
{
    const QModelIndex current = listView2_->selectionModel()->currentIndex();
    return current.isValid() && listView2_->selectionModel()->isRowSelected(current.row(), QModelIndex()) ? current.row() : -1;
}

void TForm1::setFoundCurrentRow(int row)
{
    if (row < 0 || row >= foundModel_->rowCount())
        return;
    const QModelIndex index = foundModel_->index(row, 0);
    listView2_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    listView2_->scrollTo(index);
}

void TForm1::SetDocumentCommandsEnabled(bool enabled)
{
    state_.searchRunning = !enabled;
    RefreshCommandState();
}

// The status panels at most every 50 ms: a search of many small folders sends thousands.
void TForm1::showSearchStatus()
{
    if (searchStatusClock_.isValid() && searchStatusClock_.elapsed() < 50)
        return;
    searchStatusClock_.start();
    for (size_t i = 2; i < 4; ++i)
        statusPanels_[i]->setText(state_.statusPanels[i]);
}

void TForm1::ActionSearchAllExecute()
{
    // While a search runs, the button and the menu item carry the stop command.
    if (searchRunning()) {
        ActionStopSearchExecute();
        return;
    }
    state_.carvedList = false;
    savedFoundRows_ = savedFoundCurrent_ = -1;
    const QString root = dialogs_->existingFolder(this, state_.ui(SelectRootDirectory), allDbPanel_->toolTip());
    if (root.isEmpty())
        return;
    if (!state_.found.isEmpty()) {
        if (messageBox(state_.ui(ClearList), MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes) {
            state_.found.reset();
            // The new rows come unsorted: no arrow may claim otherwise.
            listView2_->header()->setSortIndicatorShown(false);
            ResetDocumentView(state_);
            allDbPanel_->hide();
            state_.foundPanelShown = false;
            showState();
            RefreshCommandState();
        } else {
            savedFoundRows_ = state_.found.rowCount();
            savedFoundCurrent_ = foundCurrentRow();
        }
    }
    QAction *searchAll = action(SearchAll);
    searchAll->setIcon(action(StopSearch)->icon());
    searchAll->setToolTip(action(StopSearch)->toolTip());
    searchAll->setText(state_.ui(TxtStop));
    SetDocumentCommandsEnabled(false);
    richEdit2_->clear();
    pageControl1_->setTabVisible(pageControl1_->indexOf(errorsTabSheet_), false);
    listView1_->setToolTip(QString());
    foundDblClickAttached_ = false;
    listView2_->setUpdatesEnabled(false);
    allDbPanel_->setToolTip(root);
    searchStatusClock_.invalidate();
    search_->start(root, savedFoundRows_, savedFoundCurrent_);
    showSearchStatus();
}

void TForm1::ActionStopSearchExecute()
{
    if (messageBox(state_.ui(TerminateSearch), MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes)
        search_->requestStop();
}

void TForm1::SearchThreadTerminate(const SearchOutcome &outcome)
{
    SetDocumentCommandsEnabled(true);
    allDbPanel_->setCaption(outcome.caption);
    listView2_->setUpdatesEnabled(true);
    listView1_->setToolTip(state_.ui(TxtDoubleClickToView));
    foundDblClickAttached_ = true;
    for (size_t i = 2; i < 4; ++i)
        statusPanels_[i]->setText(state_.statusPanels[i]);
    if (!state_.found.isEmpty()) {
        allDbPanel_->show();
        state_.foundPanelShown = true;
        fitFoundColumns();
        listView2_->setFocus();
        if (outcome.rowToSelect >= 0) {
            setFoundCurrentRow(outcome.rowToSelect);
            if (outcome.openChosenRow)
                ListView2DblClick();
        }
    }
    if (outcome.hasErrors) {
        richEdit2_->setPlainText(state_.searchErrorText);
        if (messageBox(state_.ui(SeeErrorDetails), MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes) {
            const int page = pageControl1_->indexOf(errorsTabSheet_);
            pageControl1_->setTabText(page, state_.ui(TxtErrorsList) + QStringLiteral(":"));
            pageControl1_->setTabVisible(page, true);
            pageControl1_->setCurrentIndex(page);
        }
    }
    QAction *searchAll = action(SearchAll);
    searchAll->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    searchAll->setText(state_.ui(TxtFileLocator));
    searchAll->setToolTip(state_.ui(TxtCollectAllThumbsDb));
    RefreshCommandState();
}

// A move or a shred takes its row out: the panel's count and the "Found" panel follow.
void TForm1::showFoundCounts()
{
    const QString count = QString::number(state_.found.rowCount());
    const QRegularExpression counted(QRegularExpression::escape(state_.ui(ThumbsDbFiles) + QStringLiteral(": ")) + QStringLiteral("\\d+"));
    allDbPanel_->setCaption(allDbPanel_->caption().replace(counted, state_.ui(ThumbsDbFiles) + QStringLiteral(": ") + count));
    if (!state_.statusPanels[3].isEmpty())
        state_.statusPanels[3] = state_.ui(Found) + QStringLiteral(": ") + count;
}

// As the window's resize step sizes them, widened where a caption or a date would be cut;
// the location takes the rest.
void TForm1::fitFoundColumns()
{
    if (searchRunning() || !state_.foundPanelShown || listView2_->width() <= 0)
        return;
    const QHeaderView *header = listView2_->header();
    const QAbstractItemView *view = listView2_; // sizeHintForColumn is public there
    const int a = listView2_->contentsRect().width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 1;
    const auto atLeast = [&](int column, int width) {
        return std::max({width, header->sectionSizeHint(column), column == 0 ? 0 : view->sizeHintForColumn(column)});
    };
    const int c0 = atLeast(0, int(a * 0.2)), c1 = atLeast(1, int(a * 0.1)), c2 = atLeast(2, int(a * 0.2));
    listView2_->setColumnWidth(0, c0);
    listView2_->setColumnWidth(1, c1);
    listView2_->setColumnWidth(2, c2);
    listView2_->setColumnWidth(3, std::max(header->sectionSizeHint(3), a - (c0 + 1) - (c1 + 1) - (c2 + 1)));
}

void TForm1::ListView2DblClick()
{
    state_.carvedList = false;
    const int row = foundCurrentRow();
    if (state_.found.isEmpty() || row < 0 || searchRunning())
        return;
    openDocument(state_.found.row(row).fullPath);
}

void TForm1::registerOpenedDocument(const QString &path)
{
    const int before = state_.found.rowCount();
    const int row = RegisterOpenedDocument(state_, path);
    if (row < 0)
        return;
    if (state_.found.rowCount() > before) {
        allDbPanel_->setCaption(state_.ui(ThumbsDbFiles) + QStringLiteral(": ") + QString::number(state_.found.rowCount()));
        fitFoundColumns();
    }
    setFoundCurrentRow(row);
    RefreshCommandState();
}

void TForm1::ListView2ColumnClick(int column)
{
    if (state_.found.isEmpty())
        return;
    setBusyCursor(true);
    const int selected = glintra::ListView2ColumnClick(state_.found, column, foundCurrentRow());
    listView2_->header()->setSortIndicatorShown(true);
    listView2_->header()->setSortIndicator(column, state_.found.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    setFoundCurrentRow(selected);
    setBusyCursor(false);
}

void TForm1::runFoundFileCommand(ActionId caption, bool (*command)(ViewerState &, int, const QString &))
{
    const int row = foundCurrentRow();
    if (row < 0)
        return;
    const QString folder = dialogs_->existingFolder(this, UiTexts::withoutAccelerator(action(caption)->text()), QString());
    if (folder.isEmpty())
        return;
    command(state_, row, folder);
    showFoundCounts();
    showState();
    RefreshCommandState();
}

void TForm1::ActionCopySelectedExecute()
{
    runFoundFileCommand(CopySelected, &CopySelectedTo);
}

void TForm1::ActionMoveSelectedExecute()
{
    runFoundFileCommand(MoveSelected, &MoveSelectedTo);
}

void TForm1::ActionShredSelectedExecute()
{
    const int row = foundCurrentRow();
    if (row < 0)
        return;
    glintra::ShredSelected(state_, row);
    showFoundCounts();
    showState();
    RefreshCommandState();
}

} // namespace glintra
