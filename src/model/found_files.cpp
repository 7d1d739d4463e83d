/*
 * Keeps the found files in a row vector with an index from full path to row number, and sorts them
 * by column. Each change to the rows also mends the index before the observer is told, so an
 * observer that looks up a path gets the current row. sortFoundFilesByColumn sets the column and
 * direction in the list, then sortRows orders the rows through compareFoundFiles, which reads them
 * back.
 */
#include "model/found_files.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <optional>

namespace glintra {

int FoundFilesList::add(TdbList record)
{
    // A full path may stand in the list once; a duplicate is refused with -1 and the observer
    // hears nothing.
    if (index_.contains(record.fullPath))
        return -1;
    int at = rowCount();
    // The path has to be read before the record is moved into rows_.
    index_.insert(record.fullPath, at);
    rows_.push_back(std::move(record));
    if (observer_)
        observer_->rowsAppended(at, at);
    return at;
}

void FoundFilesList::update(int i, TdbList record)
{
    if (i < 0 || i >= rowCount())
        return;
    // The old path goes first: when the new record has the same path, removing it second would
    // drop the entry just made.
    index_.remove(rows_[size_t(i)].fullPath);
    index_.insert(record.fullPath, i);
    rows_[size_t(i)] = std::move(record);
    if (observer_)
        observer_->rowChanged(i);
}

void FoundFilesList::removeRow(int i)
{
    if (i < 0 || i >= rowCount())
        return;
    index_.remove(rows_[size_t(i)].fullPath);
    rows_.erase(rows_.begin() + i);
    // Rows behind the gap move up by one: after removing row 2 of five, the old rows 3 and 4 are
    // indexed as 2 and 3.
    reindex(i);
    if (observer_)
        observer_->rowRemoved(i);
}

void FoundFilesList::reset()
{
    if (observer_)
        observer_->aboutToReset();
    rows_.clear();
    index_.clear();
    sortColumn = -1;
    ascending = false;
    if (observer_)
        observer_->wasReset();
}

void FoundFilesList::reindex(int from)
{
    for (int i = from; i < rowCount(); ++i)
        index_[rows_[size_t(i)].fullPath] = i;
}

int FoundFilesList::sortRows(const std::function<bool(const TdbList &, const TdbList &)> &less, int keep)
{
    if (observer_)
        observer_->aboutToReorder();
    // Row numbers lose their meaning in the sort, so the row to keep is remembered by its path and
    // looked up again afterwards.
    QString kept = keep >= 0 && keep < rowCount() ? rows_[size_t(keep)].fullPath : QString();
    // Stable, so rows that compare equal stay in the order of the previous sort.
    std::stable_sort(rows_.begin(), rows_.end(), less);
    reindex(0);
    if (observer_)
        observer_->rowsReordered();
    return kept.isNull() ? -1 : find(kept);
}

QString FoundFilesList::cell(const TdbList &record, int column)
{
    switch (column) {
    case 0: return record.displayName;
    case 1: return QString::number(record.fileSize);
    case 2: return record.modifiedText;
    case 3: return record.folder;
    default: return {};
    }
}

QString foundFileDateText(qint64 secondsSinceEpoch)
{
    // Local time without padding, such as "3.4.2024 9:5:7". cellDays parses this same format, so
    // the two must change together.
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(QStringLiteral("d.M.yyyy H:m:s"));
}

namespace {

// The cell's time before " - " in days; nothing for text that is no date of the list's form.
std::optional<double> cellDays(const QString &cell)
{
    QString head = cell.section(QStringLiteral(" - "), 0, 0).trimmed();
    QDateTime t = QDateTime::fromString(head, QStringLiteral("d.M.yyyy H:m:s"));
    if (!t.isValid())
        return std::nullopt;
    t = QDateTime(t.date(), t.time(), QTimeZone::utc()); // a difference needs no zone, and UTC has no missing hours
    return double(t.toSecsSinceEpoch()) / 86400.0;
}

int byColumn(int column, const TdbList &a, const TdbList &b)
{
    switch (column) {
    case 0: return QString::compare(a.displayName, b.displayName, Qt::CaseInsensitive);
    case 1: return a.fileSize < b.fileSize ? -1 : a.fileSize > b.fileSize ? 1 : 0;
    case 2: {
        // A cell without a date sorts first: counting it equal to every row, as a failed compare
        // would, breaks the ordering a sort needs.
        constexpr double kNoDate = -1e12;
        // Differences are counted in 1/100000 day, about 0.86 s: one second gives 1.157, rounded
        // to 1, so it still decides the order. Two cells without a date give 0.
        double d = std::round((cellDays(a.modifiedText).value_or(kNoDate) - cellDays(b.modifiedText).value_or(kNoDate)) * 100000.0);
        return d < 0 ? -1 : d > 0 ? 1 : 0;
    }
    default:
        return QString::compare(FoundFilesList::cell(a, column), FoundFilesList::cell(b, column), Qt::CaseInsensitive);
    }
}

} // namespace

int compareFoundFiles(const FoundFilesList &list, const TdbList &a, const TdbList &b)
{
    int r = byColumn(list.sortColumn, a, b);
    // Negating leaves 0 as 0, so ties keep their order when descending too.
    return list.ascending ? r : -r;
}

int sortFoundFilesByColumn(FoundFilesList &list, int column, int selectedRow)
{
    if (list.isEmpty() || column < 0 || column > 3)
        return selectedRow;
    // Choosing the current column again flips the direction; another column starts ascending. Both
    // must be set before sortRows, since the comparison reads them from the list.
    if (column == list.sortColumn)
        list.ascending = !list.ascending;
    else {
        list.sortColumn = column;
        list.ascending = true;
    }
    return list.sortRows([&](const TdbList &a, const TdbList &b) { return compareFoundFiles(list, a, b) < 0; },
                         selectedRow);
}

} // namespace glintra
