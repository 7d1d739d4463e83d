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
    const IndexRowView view = showListRow(state_, remembered, preImage_->size());
    if (const IndexLayout *layout = documentReader(state_).indexLayout())
        showSizeSelector(*layout, view);
    setBusyCursor(false);
    showState();
}

void TForm1::showSizeSelector(const IndexLayout &layout, const IndexRowView &view)
{
    // Windows 8 records and rows without an available size keep the selector hidden. Vista and
    // 7 rows show the five fixed buttons; the later generations a button per size found.
    const bool shown = layout.sizeSelector && view.sizes.largest >= 0;
    const bool five = layout.sizes.size() == sizeButtons_.size();
    gammaPanel_->setVisible(shown);
    const int checked = view.shownSize >= 0 ? view.shownSize : view.sizes.largest;
    const auto setButton = [&](QRadioButton *button, int n, bool available) {
        const QSignalBlocker blocker(button);
        button->setEnabled(available);
        button->setToolTip(available ? view.sizes.paths[size_t(n)] : QString());
        button->setAutoExclusive(false);
        button->setChecked(available && n == checked);
        button->setAutoExclusive(true);
    };
    for (int n = 0; n < int(sizeButtons_.size()); ++n) {
        sizeButtons_[size_t(n)]->setVisible(five || !shown);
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

void TForm1::makeSizeButtons(const IndexLayout &layout)
{
    if (moreSizesLayout_ == &layout)
        return;
    qDeleteAll(moreSizeButtons_);
    moreSizeButtons_.clear();
    auto *grid = static_cast<QGridLayout *>(moreSizesPanel_->layout());
    // Four to a row: fourteen sizes fit the panel's width in four rows.
    for (int n = 0; n < int(layout.sizes.size()); ++n) {
        const CacheSlot slot = layout.sizes[size_t(n)];
        auto *radio = new QRadioButton(QString::fromLatin1(sizeTextPart(slot)).trimmed(), moreSizesPanel_);
        radio->setObjectName(QStringLiteral("SizeBtn") + QLatin1String(sizeFileTag(slot)));
        grid->addWidget(radio, n / 4, n % 4);
        connect(radio, &QRadioButton::clicked, this, [this, n] { RadioBtn32_1024Click(n); });
        moreSizeButtons_.push_back(radio);
    }
    moreSizesLayout_ = &layout;
}

void TForm1::RadioBtn32_1024Click(int sizeNumber)
{
    const IndexLayout *layout = documentReader(state_).indexLayout();
    if (!layout || currentRow() < 0)
        return;
    setBusyCursor(true);
    showIndexRowSize(state_, currentRow(), *layout, sizeNumber, preImage_->size());
    setBusyCursor(false);
    showState();
}

void TForm1::ActionMoreDetailsExecute()
{
    setBusyCursor(true);
    glintra::ActionMoreDetailsExecute(state_, currentRow());
    model_->rowTextsChanged(currentRow());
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
    // The rows moved under the strip: its page shows other rows now. When the selection's
    // page is another one, the change handler below turns to it and loads that instead.
    if (selected < 0 || PageStrip::pageOfRow(selected) == strip_.position)
        LoadPageImages();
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
    RefreshCommandState();
}

void TForm1::ActionSelectAllExecute()
{
    ActionSelectExecute(CheckAll);
}

void TForm1::ActionUnselectAllExecute()
{
    ActionSelectExecute(ClearAll);
}

void TForm1::ActionInvertExecute()
{
    ActionSelectExecute(InvertChecks);
}

} // namespace glintra
