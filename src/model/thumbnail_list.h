#pragma once
// Rows of the thumbnail list. Each row owns its item record; a window binds an item model
// over these rows through the observer instead of copying them.

#include "model/item_records.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace glintra {

struct ThumbnailRow {
    QString caption;
    QStringList subItems; // name, modified, and two texts kept but not shown
    bool checked = false;
    std::unique_ptr<TAList> record;
};

struct SortState {
    int column = -1;
    bool ascending = false;
};

class ThumbnailList {
public:
    struct Observer {
        virtual ~Observer() = default;
        virtual void aboutToReset() {}
        virtual void wasReset() {}
        virtual void rowsAppended(int /*first*/, int /*last*/) {}
        virtual void aboutToReorder() {}
        virtual void rowsReordered() {}
    };

    int rowCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    const ThumbnailRow &row(int i) const { return rows_[size_t(i)]; }
    ThumbnailRow &row(int i) { return rows_[size_t(i)]; }
    const std::vector<ThumbnailRow> &rows() const { return rows_; }

    // Adds a row and returns its record, which stays owned by the row.
    TAList *addRow(QString caption, QStringList subItems, std::unique_ptr<TAList> record);
    void removeRow(int i);
    void clear();
    // Reorders rows with a strict-weak "less" over rows; records move with their rows.
    void sortRows(const std::function<bool(const ThumbnailRow &, const ThumbnailRow &)> &less);

    void setObserver(Observer *observer) { observer_ = observer; }
    // Appended rows are announced in batches so a view is not told once per row.
    void flushAppends();

    SortState sort;

private:
    std::vector<ThumbnailRow> rows_;
    Observer *observer_ = nullptr;
    int announced_ = 0;
};

} // namespace glintra
