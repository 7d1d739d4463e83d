#include "model/thumbnail_list.h"

#include <algorithm>

namespace glintra {

TAList *ThumbnailList::addRow(QString caption, QStringList subItems, std::unique_ptr<TAList> record)
{
    ThumbnailRow row;
    row.caption = std::move(caption);
    row.subItems = std::move(subItems);
    row.record = std::move(record);
    rows_.push_back(std::move(row));
    return rows_.back().record.get();
}

void ThumbnailList::flushAppends()
{
    if (announced_ >= rowCount())
        return;
    const int first = announced_;
    announced_ = rowCount();
    if (observer_)
        observer_->rowsAppended(first, announced_ - 1);
}

void ThumbnailList::removeRow(int i)
{
    if (observer_)
        observer_->aboutToReset();
    rows_.erase(rows_.begin() + i);
    announced_ = rowCount();
    if (observer_)
        observer_->wasReset();
}

void ThumbnailList::clear()
{
    if (observer_)
        observer_->aboutToReset();
    rows_.clear();
    announced_ = 0;
    if (observer_)
        observer_->wasReset();
}

void ThumbnailList::sortRows(const std::function<bool(const ThumbnailRow &, const ThumbnailRow &)> &less)
{
    flushAppends();
    if (observer_)
        observer_->aboutToReorder();
    std::stable_sort(rows_.begin(), rows_.end(), less);
    if (observer_)
        observer_->rowsReordered();
}

} // namespace glintra
