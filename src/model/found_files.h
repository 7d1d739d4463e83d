#pragma once
// The found-files list: one row per cache file the search found or a document opened, each
// owning its record; no two rows share a full path. Its sort state and the column order.

#include "model/item_records.h"
#include "model/list_observer.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

namespace glintra {

class FoundFilesList {
public:
    int rowCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    const TdbList &row(int i) const { return rows_[size_t(i)]; }
    // The row of that full path, or -1.
    int find(const QString &fullPath) const { return index_.value(fullPath, -1); }

    // AddFoundRow: appends unless the full path is listed already; the row's index, or -1.
    int add(TdbList record);
    void update(int i, TdbList record);
    void removeRow(int i);
    // ResetFoundFilesList: no rows, sort column -1, descending.
    void reset();
    // Reorders the rows by a strict-weak "less"; returns where the row at keep went (or -1).
    int sortRows(const std::function<bool(const TdbList &, const TdbList &)> &less, int keep);

    // The cells of the four columns: name, size, modified (" - " deleted), location.
    static QString cell(const TdbList &record, int column);

    void setObserver(ListObserver *observer) { observer_ = observer; }

    int sortColumn = -1;
    bool ascending = false;

private:
    void reindex(int from);

    ListObserver *observer_ = nullptr;

    std::vector<TdbList> rows_;
    QHash<QString, int> index_;
};

// Negative, zero or positive as the sort column orders the rows, negated when descending.
// Name and columns past the date compare as text without case, size as a number (9 before
// 10), the date by its time before a " - " (day.month.year hour:minute:second).
int compareFoundFiles(const FoundFilesList &list, const TdbList &a, const TdbList &b);
// Starts or reverses the sort on column and sorts; the new index of the row that was
// selected, or -1.
int sortFoundFilesByColumn(FoundFilesList &list, int column, int selectedRow);

// The date text of a found file: d.M.yyyy H:m:s in local time, without leading zeros.
QString foundFileDateText(qint64 secondsSinceEpoch);

} // namespace glintra
