#pragma once
// Naming rows after the files a Windows Search database recorded: cache and index rows and the
// streams of a network-share Thumbs.db carry the thumbnail cache id the database keeps beside
// each file's path.

#include "formats/searchdb/search_index.h"
#include "model/viewer_state.h"

namespace glintra {

// Reads the database at path (a private copy, when one is needed, goes into the private
// temporary folder). Touches no state: a window runs it on a worker thread.
SearchIndexLoad ReadSearchIndex(const QString &path, const SearchLoadControl &control);

// Reads the database at path into document.searchIndex (a private copy, when one is needed, goes
// into the private temporary folder). On failure the document is left as it was and the one-line
// reason is returned.
QString AttachSearchIndex(DocumentState &document, const QString &path);

// The file the row's id names, if any.
SearchIndex::Match SearchMatchForRecord(const DocumentState &document, const TAList &record);

struct SearchMatchCounts {
    int fileOrder = 0; // rows whose id the database stores as the cache does
    int reversed = 0;  // rows whose id it stores byte-reversed
    int total() const { return fileOrder + reversed; }
};
SearchMatchCounts CountSearchMatches(const DocumentState &document);

struct DetailsNode;
// The row's original file under the details root: path, size and modified date; nothing when
// no database names it.
void AddOriginalFileLines(const DocumentState &document, const UiTexts &texts, DetailsNode &root, const TAList &record);
// Puts "Named by Windows Search: N / rows" (and how many by the id reversed) under the file
// details' File Info root, replacing the line a database attached before left there.
void ShowSearchSummary(DocumentState &document, const UiTexts &texts);

// "by the id as stored" / "by the id reversed": how a match was made.
QString searchOrderName(SearchIndex::Order order);

} // namespace glintra
