/*
 * Sorts the thumbnail list when a column is chosen and builds the rows' tips. A choice updates the
 * sort state and the caption marks first, because the comparisons read column and direction from
 * the list. An index order is then sorted while the rows stay put, and the list is reordered once
 * at the end. The number and time columns use keys taken beforehand; the others, and rows without
 * a key, go through compareThumbnailRows, which logs a failed comparison and calls it equal.
 */
#include "model/list_sort.h"

#include "model/viewer_state.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace glintra {

namespace {

// A type of its own lets the key pass in sortedOrder catch just this failure, while
// compareThumbnailRows catches it as a std::exception and logs it.
struct NotANumber : std::runtime_error {
    using std::runtime_error::runtime_error;
};

qint64 captionNumber(const CompactText &caption)
{
    // An empty caption counts as 0 instead of failing, so such rows sort among the numbers.
    if (caption.isEmpty())
        return 0;
    if (caption.holdsNumber())
        return caption.numberValue();
    const QString text = caption.toString();
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok)
        throw NotANumber(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return n;
}

// Folds the case of ASCII letters only: É and é stay distinct, and the order does not
// depend on the locale.
int compareAsciiCaseless(const CompactText::View &a, const CompactText::View &b)
{
    const qsizetype n = std::min(a.size, b.size);
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a.at(i), y = b.at(i);
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + 32);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With the shared part equal, the shorter text comes first: "ab" before "ABC".
    return a.size == b.size ? 0 : (a.size < b.size ? -1 : 1);
}

int compareAsciiCaseless(const CompactText &a, const CompactText &b)
{
    CompactText::Scratch sa, sb;
    return compareAsciiCaseless(a.view(sa), b.view(sb));
}

const CompactText &timeKeyOf(const ThumbnailRow &row)
{
    // Static because a reference to it is returned; a row without a record thus compares as one
    // with an empty key.
    static const CompactText none;
    return row.record ? row.record->timeKey : none;
}

int compareColumn(const ThumbnailRow &a, const ThumbnailRow &b, int column)
{
    switch (column) {
    case 0: {
        const qint64 d = captionNumber(a.caption) - captionNumber(b.caption);
        return d < 0 ? -1 : d > 0 ? 1 : 0;
    }
    case 1:
        return compareAsciiCaseless(a.subItems.text(0), b.subItems.text(0));
    case 2:
        return compareAsciiCaseless(timeKeyOf(a), timeKeyOf(b));
    // Sub-items start after the caption, so column 4 reads sub-item 3. Column 3 does not get here
    // from compareThumbnailRows, which compares original paths for it.
    default:
        return compareAsciiCaseless(a.subItems.text(column - 1), b.subItems.text(column - 1));
    }
}

// A time key of up to 20 characters of "-0123456789" as a number that orders as the text does:
// four bits a character from the first, 0 past the end.
std::optional<unsigned __int128> packedTimeKey(const CompactText &key)
{
    CompactText::Scratch scratch;
    const CompactText::View v = key.view(scratch);
    // Twenty characters take 80 of the 128 bits; a longer key gets no number and is compared as
    // text.
    if (v.size > 20)
        return std::nullopt;
    unsigned __int128 packed = 0;
    for (qsizetype i = 0; i < v.size; ++i) {
        const char16_t c = v.at(i);
        // The codes follow character order: '-' is 1, '0' is 2, '9' is 11. Code 0 is left for
        // "past the end", so a key sorts before any longer key it begins; here it marks a
        // character that cannot be packed.
        const unsigned code = c == u'-' ? 1 : (c >= u'0' && c <= u'9') ? unsigned(c - u'0') + 2 : 0;
        if (code == 0)
            return std::nullopt;
        // The first character takes the top four bits, so it weighs most. "12" packs as hex 34 and
        // "120" as hex 342, both from the top, and "12" stays the smaller.
        packed |= (unsigned __int128)code << (124 - 4 * i);
    }
    return packed;
}

// The rows' new order, sorted over their indexes: the rows stay where they are (and the window
// can paint them) while the sort runs, and the window's events are let through every few
// thousand comparisons. The number and time columns compare keys taken once per row; a pair
// without keys compares as compareThumbnailRows does, logging what it logs.
std::vector<quint32> sortedOrder(const DocumentState &document, SessionState &session)
{
    const ThumbnailList &list = document.list;
    const int column = list.sort.column;
    const bool ascending = list.sort.ascending;
    std::vector<quint32> order(size_t(list.rowCount()));
    std::iota(order.begin(), order.end(), 0u);
    Progress &progress = *session.progress;
    quint32 compared = 0;
    const auto pump = [&] {
        // The mask lets events through once in 16,384 comparisons.
        if ((++compared & 0x3FFF) == 0)
            progress.pump();
    };
    // Descending negates the result instead of reversing the finished order, so with a stable sort
    // equal rows keep their earlier order in both directions.
    const auto ordered = [&](int result) { return (ascending ? result : -result) < 0; };
    const auto byRows = [&](quint32 a,
                            quint32 b) { return compareThumbnailRows(document, session, list.row(int(a)), list.row(int(b))) < 0; };
    const auto each = [&](auto key) {
        using Key = typename decltype(key(0))::value_type;
        std::vector<Key> keys(order.size());
        // A separate flag is needed because a default key, such as 0, is also a valid one.
        std::vector<bool> keyed(order.size(), false);
        for (size_t i = 0; i < order.size(); ++i) {
            if (const auto k = key(int(i))) {
                keys[i] = *k;
                keyed[i] = true;
            }
            if ((i & 0x3FFF) == 0)
                progress.pump();
        }
        return std::pair(std::move(keys), std::move(keyed));
    };
    if (column == 0) {
        // Named, not bound: clang 14 (the fuzz build) lets no lambda capture a structured binding.
        const auto numbered = each([&](int i) -> std::optional<qint64> {
            try {
                return captionNumber(list.row(i).caption);
            } catch (const NotANumber &) {
                // Nothing is logged here; the row stays without a key, and the comparisons that
                // meet it go through byRows, which logs.
                return std::nullopt;
            }
        });
        const auto &numbers = numbered.first;
        const auto &keyed = numbered.second;
        std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            pump();
            // byRows has already applied the direction, so its answer must not pass through
            // ordered as well.
            if (!keyed[a] || !keyed[b])
                return byRows(a, b);
            const qint64 d = numbers[a] - numbers[b];
            return ordered(d < 0 ? -1 : d > 0 ? 1 : 0);
        });
    } else if (column == 2) {
        const auto dated = each([&](int i) { return packedTimeKey(timeKeyOf(list.row(i))); });
        const auto &keys = dated.first;
        const auto &keyed = dated.second;
        std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            pump();
            if (!keyed[a] || !keyed[b])
                return byRows(a, b);
            return ordered(keys[a] < keys[b] ? -1 : keys[b] < keys[a] ? 1 : 0);
        });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            pump();
            return byRows(a, b);
        });
    }
    return order;
}

} // namespace

QString StripSortMark(const QString &caption)
{
    // Takes off one mark of two characters: "Size v" becomes "Size".
    if (caption.endsWith(QLatin1String(" v")) || caption.endsWith(QLatin1String(" ^")))
        return caption.left(caption.size() - 2);
    return caption;
}

// The path a search database gives the row's file; empty when none.
static QString originalPathOf(const DocumentState &document, const ThumbnailRow &row)
{
    // Rows without a known path yield an empty text and so come first when ascending.
    if (!document.searchIndex || !row.record)
        return {};
    const auto match = document.searchIndex->find(row.record->entryHash);
    return match ? match.file->path : QString();
}

int compareThumbnailRows(const DocumentState &document, SessionState &session, const ThumbnailRow &a, const ThumbnailRow &b)
{
    const SortState &sort = document.list.sort;
    try {
        const int result = sort.column == 3 ? originalPathOf(document, a).compare(originalPathOf(document, b), Qt::CaseInsensitive)
                                            : compareColumn(a, b, sort.column);
        return sort.ascending ? result : -result;
    } catch (const std::exception &e) {
        session.errors.logError(code::Handler, document.documentPath, exceptionText(e));
        return 0;
    }
}

void UpdateSortMarks(WindowPanels &panels, int previousColumn, bool ascending, int column)
{
    auto &captions = panels.columnCaptions;
    if (previousColumn >= 0 && previousColumn < int(captions.size()))
        captions[size_t(previousColumn)] = StripSortMark(captions[size_t(previousColumn)]);
    if (column < 0 || column >= int(captions.size()))
        return;
    // Stripping before appending keeps a second click on the same column from stacking marks:
    // "Size v" becomes "Size ^".
    captions[size_t(column)] = StripSortMark(captions[size_t(column)]) + (ascending ? QStringLiteral(" v") : QStringLiteral(" ^"));
}

int sortThumbnailsByColumn(ViewerState &state, int column, int selectedRow)
{
    // An empty list leaves the sort state and the marks as they were.
    if (state.list.isEmpty())
        return selectedRow;
    SortState &sort = state.list.sort;
    // Taken before the state changes, since the old column's caption still has to lose its mark.
    const int previous = sort.column;
    if (column == sort.column) {
        sort.ascending = !sort.ascending;
    } else {
        sort.column = column;
        sort.ascending = true;
    }
    UpdateSortMarks(state, previous, sort.ascending, column);
    // Decided before the reorder, while selectedRow still refers to the old positions; a row
    // without a record is not followed and yields -1.
    const bool tracked = selectedRow >= 0 && selectedRow < state.list.rowCount() && state.list.row(selectedRow).record;
    // A comparison that failed counts as equal, so the order stays a strict weak one.
    const std::vector<quint32> order = sortedOrder(state, state);
    state.list.reorder(order);
    if (!tracked)
        return -1;
    // Each place in order holds the old index of the row now there. With order 2, 0, 1, old row 0
    // is found at place 1, its new index.
    return int(std::find(order.begin(), order.end(), quint32(selectedRow)) - order.begin());
}

QString thumbnailInfoTip(const ThumbnailRow &row)
{
    return thumbnailInfoTip(row.subItems.value(0), row.subItems.value(1));
}

QString thumbnailInfoTip(const QString &name, const QString &modified)
{
    if (name == QLatin1String("---") && modified == QLatin1String("---"))
        return {};
    // The name is trimmed, and a blank name leaves the whole tip empty even when there is a
    // modified text.
    QString tip = name.trimmed();
    if (!modified.trimmed().isEmpty() && !tip.isEmpty())
        tip += QStringLiteral("\n\r") + modified;
    return tip;
}

} // namespace glintra
