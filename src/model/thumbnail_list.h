#pragma once
// Rows of the thumbnail list. Each row owns its item record; a window binds an item model
// over these rows through the observer instead of copying them. A row keeps its texts as
// CompactTexts: a Thumbs.db row's caption is its number and its date the FILETIME it shows,
// written out only when they are read.

#include "model/item_records.h"
#include "model/list_observer.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace glintra {

struct ThumbnailRow {
    CompactText caption;
    // Name, modified, and two texts kept but not shown. Its tail padding holds checked: a row
    // is 48 bytes, not 56.
    [[no_unique_address]] RowTexts subItems;
    bool checked = false;
    RecordPtr record;
};
static_assert(sizeof(ThumbnailRow) <= 48);

struct SortState {
    int column = -1;
    bool ascending = false;
};

class ThumbnailList {
public:
    int rowCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    const ThumbnailRow &row(int i) const { return rows_[size_t(i)]; }
    ThumbnailRow &row(int i) { return rows_[size_t(i)]; }
    // Large lists take their array in huge pages where the system gives them.
    using Rows = std::vector<ThumbnailRow, pooled::ArrayAllocator<ThumbnailRow>>;
    const Rows &rows() const { return rows_; }

    // Adds a row and returns its record, which stays owned by the row.
    TAList *addRow(QString caption, QStringList subItems, RecordPtr record);
    TAList *appendRow(ThumbnailRow row);
    // Room for rows a reader knows are coming, so the list does not grow by copies.
    void reserve(int rows) { rows_.reserve(size_t(std::max(rows, 0))); }
    void removeRow(int i);
    void clear();
    // Empties the list as clear() does, but hands the rows over instead of freeing them: a
    // caller with a million rows frees them in runs, letting events through between.
    Rows takeRows();
    // Reorders rows with a strict-weak "less" over rows; records move with their rows.
    void sortRows(const std::function<bool(const ThumbnailRow &, const ThumbnailRow &)> &less);
    // Puts the rows in the order given: row i becomes the row that was order[i]. order must be
    // a permutation of the rows.
    void reorder(const std::vector<quint32> &order);

    void setObserver(ListObserver *observer) { observer_ = observer; }
    // Appended rows are announced in batches so a view is not told once per row.
    void flushAppends();

    SortState sort;

private:
    Rows rows_;
    ListObserver *observer_ = nullptr;
    int announced_ = 0;
};

} // namespace glintra
