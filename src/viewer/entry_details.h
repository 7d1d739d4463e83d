#pragma once
// The raw fields of index entries and cache entry headers in the thumbnail-details tree, and
// More Details: what the index says about a Vista cache row.

#include "formats/thumbcache/cache_layout.h"
#include "formats/thumbcache/index_layout.h"

#include "core/le_fields.h"
#include "model/item_records.h"

#include <QString>

namespace glintra {

struct ViewerState;

// Re-reads the record's index entry and shows it; sets the tree's keep flag so the cache
// entry's header follows it.
void ShowIndexEntryDetails(ViewerState &state, const TVistaList &record, const QString &indexPath, const IndexLayout &layout);
// Shows a cache entry header (lookupHeaderBytes from the entry's start, entryOffset in its
// file) with the name's bytes. An empty cachePath leaves the file name out of the root's text.
void ShowCacheEntryHeader(ViewerState &state, Bytes header, Bytes nameBytes, const QString &cachePath, const CacheLayout &layout,
                          qint64 entryOffset);
// Looks the selected Vista cache row up in thumbcache_idx.db beside the document by its hash.
void ActionMoreDetailsExecute(ViewerState &state, int row);
// The "More Details" root for an index entry of the Vista layout, read at entryOffset of the
// index at indexPath.
void ShowMoreDetails(ViewerState &state, Bytes indexEntry, const QString &dateText, const QString &indexPath, qint64 entryOffset);

} // namespace glintra
