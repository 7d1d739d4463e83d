#include "viewer/search_names.h"

#include "shell/special_folder.h"

namespace glintra {

QString AttachSearchIndex(ViewerState &state, const QString &path)
{
    const QString work = SpecialFolder(FolderTemp);
    if (work.isEmpty())
        return QStringLiteral("no private temporary folder to read the database in");
    SearchIndexLoad load = loadSearchIndex(path, work);
    if (!load.index)
        return load.error;
    state.searchIndex = std::move(load.index);
    return {};
}

SearchIndex::Match SearchMatchForRecord(const ViewerState &state, const TAList &record)
{
    return state.searchIndex ? state.searchIndex->find(record.entryHash) : SearchIndex::Match{};
}

SearchMatchCounts CountSearchMatches(const ViewerState &state)
{
    SearchMatchCounts counts;
    if (!state.searchIndex)
        return counts;
    for (int i = 0; i < state.list.rowCount(); ++i) {
        const TAList *record = state.list.row(i).record.get();
        if (!record)
            continue;
        const auto match = state.searchIndex->find(record->entryHash);
        if (match.order == SearchIndex::Order::FileOrder)
            ++counts.fileOrder;
        else if (match.order == SearchIndex::Order::Reversed)
            ++counts.reversed;
    }
    return counts;
}

QString searchOrderName(SearchIndex::Order order)
{
    switch (order) {
    case SearchIndex::Order::FileOrder: return QStringLiteral("file order");
    case SearchIndex::Order::Reversed: return QStringLiteral("reversed");
    case SearchIndex::Order::None: break;
    }
    return {};
}

} // namespace glintra
