/*
 * Keeps the rows and tells an observer what happens to them. Appends stay silent until
 * flushAppends announces them as one range. Removal and emptying are bracketed as a reset, sorting
 * and reordering as a reorder. announced_ counts the leading rows the observer knows of.
 */
#include "model/thumbnail_list.h"

#include <algorithm>

namespace glintra {

TAList *ThumbnailList::addRow(QString caption, QStringList subItems, RecordPtr record)
{
    ThumbnailRow row;
    row.caption = caption;
    row.subItems = RowTexts(subItems);
    row.record = std::move(record);
    return appendRow(std::move(row));
}

TAList *ThumbnailList::appendRow(ThumbnailRow row)
{
    rows_.push_back(std::move(row));
    return rows_.back().record.get();
}

void ThumbnailList::flushAppends()
{
    if (announced_ >= rowCount())
        return;
    const int first = announced_;
    // Counted before the call, so a flush made from within rowsAppended finds nothing left to
    // announce.
    announced_ = rowCount();
    if (observer_)
        observer_->rowsAppended(first, announced_ - 1);
}

void ThumbnailList::removeRow(int i)
{
    if (observer_)
        observer_->aboutToReset();
    rows_.erase(rows_.begin() + i);
    // The reset makes the observer read the rows afresh, so appends still pending count as
    // announced too.
    announced_ = rowCount();
    if (observer_)
        observer_->wasReset();
}

ThumbnailList::Rows ThumbnailList::takeRows()
{
    if (observer_)
        observer_->aboutToReset();
    Rows taken;
    taken.swap(rows_); // the array goes too: the next document may be far smaller
    announced_ = 0;
    if (observer_)
        observer_->wasReset();
    return taken;
}

void ThumbnailList::clear()
{
    takeRows(); // and frees them at once
}

void ThumbnailList::sortRows(const std::function<bool(const ThumbnailRow &, const ThumbnailRow &)> &less)
{
    // Pending rows are known only as the tail past announced_; once moved, they could not be
    // announced as a range.
    flushAppends();
    if (observer_)
        observer_->aboutToReorder();
    std::stable_sort(rows_.begin(), rows_.end(), less);
    if (observer_)
        observer_->rowsReordered();
}

void ThumbnailList::reorder(const std::vector<quint32> &order)
{
    flushAppends();
    if (observer_)
        observer_->aboutToReorder();
    // Each cycle of the permutation is walked once, moving one row at a time.
    std::vector<bool> placed(rows_.size(), false);
    for (size_t start = 0; start < order.size(); ++start) {
        if (placed[start])
            continue;
        ThumbnailRow held = std::move(rows_[start]);
        size_t at = start;
        // With order {2, 0, 1}, row 0 is held, row 2 goes to 0, row 1 to 2, and the held row to 1.
        while (order[at] != start) {
            rows_[at] = std::move(rows_[order[at]]);
            placed[at] = true;
            at = order[at];
        }
        rows_[at] = std::move(held);
        placed[at] = true;
    }
    if (observer_)
        observer_->rowsReordered();
}

} // namespace glintra
