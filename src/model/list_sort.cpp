#include "model/list_sort.h"

#include "model/viewer_state.h"

namespace glintra {

namespace {

struct NotANumber : std::runtime_error {
    using std::runtime_error::runtime_error;
};

qint64 captionNumber(const QString &caption)
{
    if (caption.isEmpty())
        return 0;
    bool ok = false;
    const qint64 n = caption.toLongLong(&ok);
    if (!ok)
        throw NotANumber(QStringLiteral("'%1' is not a valid integer value").arg(caption).toStdString());
    return n;
}

// Folds the case of ASCII letters only: É and é stay distinct, and the order does not
// depend on the locale.
int compareAsciiCaseless(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareColumn(const ThumbnailRow &a, const ThumbnailRow &b, int column)
{
    switch (column) {
    case 0: {
        const qint64 d = captionNumber(a.caption) - captionNumber(b.caption);
        return d < 0 ? -1 : d > 0 ? 1 : 0;
    }
    case 1:
        return compareAsciiCaseless(a.subItems.value(0), b.subItems.value(0));
    case 2:
        return compareAsciiCaseless(a.record ? a.record->timeKey : QString(), b.record ? b.record->timeKey : QString());
    default:
        return compareAsciiCaseless(a.subItems.value(column - 1), b.subItems.value(column - 1));
    }
}

} // namespace

QString StripSortMark(const QString &caption)
{
    if (caption.endsWith(QLatin1String(" v")) || caption.endsWith(QLatin1String(" ^")))
        return caption.left(caption.size() - 2);
    return caption;
}

int ListView1Compare(ViewerState &state, const ThumbnailRow &a, const ThumbnailRow &b)
{
    try {
        const int result = compareColumn(a, b, state.list.sort.column);
        return state.list.sort.ascending ? result : -result;
    } catch (const std::exception &e) {
        state.errors.logError(code::Handler, state.documentPath, exceptionText(e));
        return 0;
    }
}

void UpdateSortMarks(ViewerState &state, int previousColumn, bool ascending, int column)
{
    auto &captions = state.columnCaptions;
    if (previousColumn >= 0 && previousColumn < int(captions.size()))
        captions[size_t(previousColumn)] = StripSortMark(captions[size_t(previousColumn)]);
    if (column < 0 || column >= int(captions.size()))
        return;
    captions[size_t(column)] = StripSortMark(captions[size_t(column)]) + (ascending ? QStringLiteral(" v") : QStringLiteral(" ^"));
}

int ListView1ColumnClick(ViewerState &state, int column, int selectedRow)
{
    if (state.list.isEmpty())
        return selectedRow;
    SortState &sort = state.list.sort;
    const int previous = sort.column;
    if (column == sort.column) {
        sort.ascending = !sort.ascending;
    } else {
        sort.column = column;
        sort.ascending = true;
    }
    UpdateSortMarks(state, previous, sort.ascending, column);
    const TAList *selected = selectedRow >= 0 && selectedRow < state.list.rowCount() ? state.list.row(selectedRow).record.get() : nullptr;
    // A comparison that failed counts as equal, so the order stays a strict weak one.
    state.list.sortRows([&](const ThumbnailRow &a, const ThumbnailRow &b) { return ListView1Compare(state, a, b) < 0; });
    for (int i = 0; selected && i < state.list.rowCount(); ++i)
        if (state.list.row(i).record.get() == selected)
            return i;
    return -1;
}

QString ListView1InfoTip(const ThumbnailRow &row)
{
    const QString name = row.subItems.value(0), modified = row.subItems.value(1);
    if (name == QLatin1String("---") && modified == QLatin1String("---"))
        return {};
    QString tip = name.trimmed();
    if (!modified.trimmed().isEmpty() && !tip.isEmpty())
        tip += QStringLiteral("\n\r") + modified;
    return tip;
}

} // namespace glintra
