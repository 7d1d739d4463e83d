#include "viewer/search_names.h"

#include "core/filetime.h"
#include "model/details_tree.h"
#include "shell/special_folder.h"

namespace glintra {

SearchIndexLoad ReadSearchIndex(const QString &path, const SearchLoadControl &control)
{
    const QString work = SpecialFolder(FolderTemp);
    if (work.isEmpty())
        return {nullptr, QStringLiteral("no private temporary folder to read the database in")};
    return loadSearchIndex(path, work, control);
}

QString AttachSearchIndex(ViewerState &state, const QString &path)
{
    SearchIndexLoad load = ReadSearchIndex(path, {});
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

void AddOriginalFileLines(const ViewerState &state, DetailsNode &root, const TAList &record)
{
    const auto match = SearchMatchForRecord(state, record);
    if (!match)
        return;
    const QString sep = QStringLiteral(": ");
    root.addChild(state.ui(TxtOriginalPath) + sep + match.file->path);
    if (match.file->size >= 0)
        root.addChild(state.ui(TxtOriginalSize) + sep + QString::number(match.file->size));
    if (match.file->modified > 0) {
        const QString date = fileTimeText(quint64(match.file->modified));
        root.addChild(state.ui(TxtOriginalModified) + sep + date).withDate(quint64(match.file->modified), date);
    }
}

void ShowSearchSummary(ViewerState &state)
{
    if (!state.searchIndex)
        return;
    const SearchMatchCounts counts = CountSearchMatches(state);
    QString line = state.ui(TxtNamedBySearch) + QStringLiteral(": ") + QString::number(counts.total()) + QStringLiteral(" / ")
        + QString::number(state.list.rowCount());
    if (counts.reversed > 0)
        line += QStringLiteral(", ") + QString::number(counts.reversed) + QLatin1Char(' ') + state.ui(TxtByIdReversed);
    const QString prefix = state.ui(TxtNamedBySearch) + QStringLiteral(": ");
    for (DetailsNode &root : state.fileDetails.roots()) {
        if (root.text != state.ui(TxtFileInfo))
            continue;
        std::erase_if(root.children, [&](const DetailsNode &n) { return n.text.startsWith(prefix); });
        root.addChild(line);
        state.fileDetails.changed();
        return;
    }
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
