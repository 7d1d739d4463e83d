// The thumbnail list: selection, the change handler, sorting and the check commands.

#include "app/mainwindow.h"
#include "app/report_list.h"

#include "viewer/entry_details.h"
#include "viewer/document_reader.h"
#include "viewer/index_selection.h"
#include "viewer/item_selection.h"
#include "model/list_sort.h"
#include "app/picture_widgets.h"
#include "model/check_commands.h"
#include "app/thumbnail_model.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QTreeView>

namespace glintra {

int MainWindow::currentRow() const
{
    const QModelIndex current = thumbnailList_->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// A row outside the list is ignored. When the current row really changes, onCurrentRowChanged runs
// before this returns, so callers that only want to move the selection turn handlerAttached_ off
// around the call.
void MainWindow::setCurrentRow(int row)
{
    if (row < 0 || row >= thumbnailModel_->rowCount())
        return;
    const QModelIndex index = thumbnailModel_->index(row, 0);
    thumbnailList_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    thumbnailList_->scrollTo(index);
}

// selectedRow follows each change, even while handlerAttached_ is off; the flag holds back only
// the showing of the row.
void MainWindow::onCurrentRowChanged()
{
    state_.selectedRow = currentRow();
    if (handlerAttached_)
        onThumbnailSelected();
}

// Turns the strip to the current row's page, marks the row there and passes it to showListRow.
// Turning forward selects the new page's first row and runs this method once more for it, nested;
// that call finds the page already right and ends, and the outer one then puts the remembered row
// back.
void MainWindow::onThumbnailSelected()
{
    const int row = currentRow();
    if (state_.list.isEmpty() || row < 0)
        return;
    setBusyCursor(true);
    const int remembered = row;
    syncPageToSelection();
    if (currentRow() != remembered) {
        const bool attached = handlerAttached_;
        handlerAttached_ = false;
        setCurrentRow(remembered);
        handlerAttached_ = attached;
    }
    // This follows the page turn, when the cells are those of the row's own page.
    markStripRow(remembered);
    const IndexRowView view = showListRow(state_, remembered, previewPicture_->size());
    if (const IndexLayout *layout = documentReader(state_).indexLayout())
        showSizeSelector(*layout, view);
    setBusyCursor(false);
    showState();
}

// An offset of 0 means that the row lacks that size. The fixed and the later buttons share one
// numbering, the place in layout.sizes.
void MainWindow::showSizeSelector(const IndexLayout &layout, const IndexRowView &view)
{
    // Windows 8 records and rows without an available size keep the selector hidden. Vista and
    // 7 rows show the five fixed buttons; the later generations a button per size found.
    const bool shown = layout.sizeSelector && view.sizes.largest >= 0;
    const bool five = layout.sizes.size() == sizeButtons_.size();
    sizeSelector_->setVisible(shown);
    // Without a size on show, the largest available one is marked.
    const int checked = view.shownSize >= 0 ? view.shownSize : view.sizes.largest;
    const auto setButton = [&](QRadioButton *button, int n, bool available) {
        const QSignalBlocker blocker(button);
        button->setEnabled(available);
        button->setToolTip(available ? view.sizes.paths[size_t(n)] : QString());
        // In an exclusive group Qt won't uncheck the checked button, so the group is lifted for
        // the change; the blocker above keeps the change from sending signals.
        button->setAutoExclusive(false);
        button->setChecked(available && n == checked);
        button->setAutoExclusive(true);
    };
    for (int n = 0; n < int(sizeButtons_.size()); ++n) {
        sizeButtons_[size_t(n)]->setVisible(five || !shown);
        // The offset is read only for a layout of five sizes, where each fixed button has one.
        setButton(sizeButtons_[size_t(n)], n, shown && five && view.sizes.offsets[size_t(n)] != 0);
    }
    moreSizesPanel_->setVisible(shown && !five);
    if (!shown || five)
        return;
    makeSizeButtons(layout);
    for (int n = 0; n < int(moreSizeButtons_.size()); ++n) {
        const bool available = view.sizes.offsets[size_t(n)] != 0;
        moreSizeButtons_[size_t(n)]->setVisible(available);
        setButton(moreSizeButtons_[size_t(n)], n, available);
    }
}

// The layout's address decides whether the present buttons fit, so they are kept from row to row
// of one index. This counts on each layout staying at its own fixed address.
void MainWindow::makeSizeButtons(const IndexLayout &layout)
{
    if (moreSizesLayout_ == &layout)
        return;
    qDeleteAll(moreSizeButtons_);
    // qDeleteAll frees the buttons but leaves their pointers in the container.
    moreSizeButtons_.clear();
    auto *grid = static_cast<QGridLayout *>(moreSizesPanel_->layout());
    // Four to a row: fourteen sizes fit the panel's width in four rows.
    for (int n = 0; n < int(layout.sizes.size()); ++n) {
        const CacheSlot slot = layout.sizes[size_t(n)];
        auto *radio = new QRadioButton(QString::fromLatin1(sizeTextPart(slot)).trimmed(), moreSizesPanel_);
        radio->setObjectName(QStringLiteral("moreSizeButton") + QLatin1String(sizeFileTag(slot)));
        grid->addWidget(radio, n / 4, n % 4);
        connect(radio, &QRadioButton::clicked, this, [this, n] { onSizeChosen(n); });
        moreSizeButtons_.push_back(radio);
    }
    moreSizesLayout_ = &layout;
}

void MainWindow::onSizeChosen(int sizeNumber)
{
    const IndexLayout *layout = documentReader(state_).indexLayout();
    if (!layout || currentRow() < 0)
        return;
    setBusyCursor(true);
    showIndexRowSize(state_, currentRow(), *layout, sizeNumber, previewPicture_->size());
    setBusyCursor(false);
    showState();
}

void MainWindow::onMoreDetails()
{
    setBusyCursor(true);
    glintra::lookUpMoreDetails(state_, state_, currentRow());
    thumbnailModel_->rowTextsChanged(currentRow());
    setBusyCursor(false);
    showState();
}

// The handler is off while the sort moves the selection, so no row is shown halfway through; it is
// run once by hand at the end, when the list, the model and the strip agree again.
void MainWindow::onThumbnailColumnClicked(int column)
{
    if (state_.list.isEmpty())
        return;
    setBusyCursor(true);
    handlerAttached_ = false;
    const int selected = glintra::sortThumbnailsByColumn(state_, column, currentRow());
    thumbnailModel_->captionsChanged();
    if (selected >= 0)
        setCurrentRow(selected);
    // The rows moved under the strip: its page shows other rows now. When the selection's
    // page is another one, the change handler below turns to it and loads that instead.
    if (selected < 0 || PageStrip::pageOfRow(selected) == strip_.position)
        loadPagePictures();
    handlerAttached_ = true;
    setBusyCursor(false);
    if (selected >= 0)
        onThumbnailSelected();
    showState();
}

// The list is changed directly, so the model has to be told before the view can show the new check
// marks.
void MainWindow::runCheckCommand(int tag)
{
    setBusyCursor(true);
    applyCheckCommand(state_.list, tag);
    thumbnailModel_->checksChanged();
    setBusyCursor(false);
    updateCommandFlags();
}

void MainWindow::onCheckAll()
{
    runCheckCommand(CheckAll);
}

void MainWindow::onUncheckAll()
{
    runCheckCommand(ClearAll);
}

void MainWindow::onInvertChecks()
{
    runCheckCommand(InvertChecks);
}

} // namespace glintra
