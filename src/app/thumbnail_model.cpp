/*
 * Serves the document's rows to a view and turns the list's observer calls into model signals.
 * Cell contents are read from the list on demand, while shownRows_ holds the count last announced
 * to the view. The two may differ while updates are suspended, since appended batches are then
 * skipped, and resuming brings them together with one reset. The begin and end calls must stay
 * paired around each change of shownRows_.
 */
#include "app/thumbnail_model.h"

#include "model/display_text.h"
#include "model/list_sort.h"
#include "viewer/search_names.h"

namespace glintra {

namespace {

// The row's tip over its escaped texts: the name on lines of its own, the full text kept.
QString shownTip(const ThumbnailRow &row)
{
    const auto shown = [&](qsizetype i) { return brokenIntoLines(escapedText(row.subItems.value(i)), kTipLineLength); };
    return thumbnailInfoTip(shown(0), shown(1));
}

} // namespace

// Both references are kept, so document and panels must outlive the model; the destructor still
// uses the document.
ThumbnailModel::ThumbnailModel(DocumentState &document, const WindowPanels &panels, QObject *parent)
    : QAbstractTableModel(parent), document_(document), panels_(panels)
{
    document_.list.setObserver(this);
    shownRows_ = document_.list.rowCount();
}

ThumbnailModel::~ThumbnailModel()
{
    document_.list.setObserver(nullptr);
}

int ThumbnailModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shownRows_;
}

int ThumbnailModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shownColumns();
}

int ThumbnailModel::shownColumns() const
{
    // The original path shows while a search database names the rows.
    return document_.searchIndex ? 4 : 3;
}

void ThumbnailModel::columnsChanged()
{
    beginResetModel();
    // While suspended the old count stays, so the reset changes the columns without announcing
    // rows early.
    shownRows_ = suspended_ ? shownRows_ : document_.list.rowCount();
    endResetModel();
}

QVariant ThumbnailModel::data(const QModelIndex &index, int role) const
{
    // Checked against the list itself, not shownRows_, because the list is what gets indexed
    // below.
    if (!index.isValid() || index.row() >= document_.list.rowCount())
        return {};
    const ThumbnailRow &row = document_.list.row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Escaped, so a name's controls show instead of breaking the row; the view elides.
        if (index.column() == 3) {
            const auto match = row.record ? SearchMatchForRecord(document_, *row.record) : SearchIndex::Match{};
            return match ? escapedText(match.file->path) : QString();
        }
        // Column 0 is the caption, so the row's texts sit one lower: column 2 reads subItems 1.
        return escapedText(index.column() == 0 ? row.caption.toString() : row.subItems.value(index.column() - 1));
    case Qt::CheckStateRole:
        return index.column() == 0 ? QVariant(row.checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::ToolTipRole: {
        const QString tip = shownTip(row);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    default:
        return {};
    }
}

bool ThumbnailModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // An invalid index has column -1 and is refused here as well.
    if (role != Qt::CheckStateRole || index.column() != 0 || index.row() >= document_.list.rowCount())
        return false;
    document_.list.row(index.row()).checked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags ThumbnailModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index) & ~Qt::ItemIsEditable;
    return index.column() == 0 ? f | Qt::ItemIsUserCheckable : f;
}

QVariant ThumbnailModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The fourth caption is served only while the search index is attached, in step with
    // columnCount().
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= shownColumns())
        return {};
    return panels_.columnCaptions[size_t(section)];
}

void ThumbnailModel::setSuspended(bool suspended)
{
    if (suspended_ == suspended)
        return;
    suspended_ = suspended;
    if (!suspended_) {
        beginResetModel();
        // With 100 rows shown and 5,000 in the list, the view learns of the other 4,900 here.
        shownRows_ = document_.list.rowCount();
        endResetModel();
    }
}

void ThumbnailModel::captionsChanged()
{
    emit headerDataChanged(Qt::Horizontal, 0, shownColumns() - 1);
}

void ThumbnailModel::checksChanged()
{
    if (shownRows_ > 0)
        emit dataChanged(index(0, 0), index(shownRows_ - 1, 0), {Qt::CheckStateRole});
}

void ThumbnailModel::rowTextsChanged(int row)
{
    // Rows the view has not been told of are left out, as an index for them would be invalid.
    if (row >= 0 && row < shownRows_)
        emit dataChanged(index(row, 0), index(row, shownColumns() - 1));
    else if (row < 0 && shownRows_ > 0)
        emit dataChanged(index(0, 0), index(shownRows_ - 1, shownColumns() - 1));
}

void ThumbnailModel::aboutToReset()
{
    beginResetModel();
}

void ThumbnailModel::wasReset()
{
    shownRows_ = document_.list.rowCount();
    endResetModel();
}

void ThumbnailModel::rowsAppended(int first, int last)
{
    // A batch must continue exactly where the view's count ends: with 100 rows shown, 100 to 149
    // is inserted and the count becomes 150. One starting elsewhere is ignored.
    if (suspended_ || first != shownRows_)
        return;
    beginInsertRows({}, first, last);
    shownRows_ = last + 1;
    endInsertRows();
}

void ThumbnailModel::aboutToReorder()
{
    emit layoutAboutToBeChanged();
}

void ThumbnailModel::rowsReordered()
{
    emit layoutChanged();
}

} // namespace glintra
