/*
 * Loads an index of file records and matches it against the list's rows by each record's
 * entryHash. ReadSearchIndex does the loading without a document, and AttachSearchIndex stores the
 * result in document.searchIndex, which the lookups, counts and summary then read. Until an index
 * is attached, lookups give an empty match, counts stay zero and the summary adds nothing.
 * ShowSearchSummary needs both the rows and the File Info root in place, since it counts the first
 * and writes under the second.
 */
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

QString AttachSearchIndex(DocumentState &document, const QString &path)
{
    SearchIndexLoad load = ReadSearchIndex(path, {});
    if (!load.index)
        return load.error;
    document.searchIndex = std::move(load.index);
    return {};
}

SearchIndex::Match SearchMatchForRecord(const DocumentState &document, const TAList &record)
{
    return document.searchIndex ? document.searchIndex->find(record.entryHash) : SearchIndex::Match{};
}

SearchMatchCounts CountSearchMatches(const DocumentState &document)
{
    SearchMatchCounts counts;
    if (!document.searchIndex)
        return counts;
    for (int i = 0; i < document.list.rowCount(); ++i) {
        // A row without a record is skipped here but still belongs to the row total in the
        // summary. Rows sharing an id are each counted.
        const TAList *record = document.list.row(i).record.get();
        if (!record)
            continue;
        const auto match = document.searchIndex->find(record->entryHash);
        if (match.order == SearchIndex::Order::FileOrder)
            ++counts.fileOrder;
        else if (match.order == SearchIndex::Order::Reversed)
            ++counts.reversed;
    }
    return counts;
}

void AddOriginalFileLines(const DocumentState &document, const UiTexts &texts, DetailsNode &root, const TAList &record)
{
    const auto match = SearchMatchForRecord(document, record);
    if (!match)
        return;
    const QString sep = QStringLiteral(": ");
    root.addChild(texts.text(TxtOriginalPath) + sep + match.file->path);
    // A size of 0 is a real value and is shown; only a negative one is left out.
    if (match.file->size >= 0)
        root.addChild(texts.text(TxtOriginalSize) + sep + QString::number(match.file->size));
    // Checked while still signed, because a negative time would become a huge date in the cast to
    // quint64.
    if (match.file->modified > 0) {
        const QString date = fileTimeText(quint64(match.file->modified));
        root.addChild(texts.text(TxtOriginalModified) + sep + date).withDate(quint64(match.file->modified), date);
    }
}

void ShowSearchSummary(DocumentState &document, const UiTexts &texts)
{
    if (!document.searchIndex)
        return;
    // With 7 matches in file order and 2 reversed among 10 rows, the line reads "9 / 10, 2" after
    // its label, followed by the reversed text.
    const SearchMatchCounts counts = CountSearchMatches(document);
    QString line = texts.text(TxtNamedBySearch) + QStringLiteral(": ") + QString::number(counts.total()) + QStringLiteral(" / ")
        + QString::number(document.list.rowCount());
    if (counts.reversed > 0)
        line += QStringLiteral(", ") + QString::number(counts.reversed) + QLatin1Char(' ') + texts.text(TxtByIdReversed);
    const QString prefix = texts.text(TxtNamedBySearch) + QStringLiteral(": ");
    for (DetailsNode &root : document.fileDetails.roots()) {
        if (root.text != texts.text(TxtFileInfo))
            continue;
        // Removing before adding keeps a single summary line however often this runs.
        std::erase_if(root.children, [&](const DetailsNode &n) { return n.text.startsWith(prefix); });
        root.addChild(line);
        document.fileDetails.changed();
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
