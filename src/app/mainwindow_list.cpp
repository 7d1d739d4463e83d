// The thumbnail list: selection, the change handler, sorting and the check commands.

#include "mainwindow.h"

#include "docs/item_selection.h"
#include "docs/list_sort.h"
#include "picture_widgets.h"
#include "shell/check_commands.h"
#include "thumbnail_model.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>

namespace glintra {

int TForm1::currentRow() const
{
    const QModelIndex current = listView1_->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TForm1::setCurrentRow(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    const QModelIndex index = model_->index(row, 0);
    listView1_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    listView1_->scrollTo(index);
}

void TForm1::onCurrentRowChanged()
{
    state_.selectedRow = currentRow();
    if (handlerAttached_)
        ListView1Change14();
}

void TForm1::ListView1Change14()
{
    const int row = currentRow();
    if (state_.list.isEmpty() || row < 0)
        return;
    setBusyCursor(true);
    const int remembered = row;
    SyncPageToSelection();
    if (currentRow() != remembered) {
        const bool attached = handlerAttached_;
        handlerAttached_ = false;
        setCurrentRow(remembered);
        handlerAttached_ = attached;
    }
    MarkSmallImage(remembered);
    showThumbnailRow(state_, remembered, preImage_->size());
    setBusyCursor(false);
    showState();
}

void TForm1::ListView1ColumnClick(int column)
{
    if (state_.list.isEmpty())
        return;
    setBusyCursor(true);
    handlerAttached_ = false;
    const int selected = glintra::ListView1ColumnClick(state_, column, currentRow());
    model_->captionsChanged();
    if (selected >= 0)
        setCurrentRow(selected);
    handlerAttached_ = true;
    setBusyCursor(false);
    if (selected >= 0)
        ListView1Change14();
    showState();
}

void TForm1::ActionSelectExecute(int tag)
{
    setBusyCursor(true);
    applyCheckCommand(state_.list, tag);
    model_->checksChanged();
    setBusyCursor(false);
}

} // namespace glintra
