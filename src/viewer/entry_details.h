#pragma once
// The raw fields of index entries and cache entry headers in the thumbnail-details tree, and
// More Details: what the index says about a Vista cache row.

#include "formats/thumbcache/cache_layout.h"
#include "formats/thumbcache/index_layout.h"

#include "core/le_fields.h"
#include "model/item_records.h"

#include <QString>

namespace glintra {

struct DocumentState;
struct SessionState;
struct ViewerState;
class UiTexts;
class ByteSource;

// Re-reads the record's index entry and shows it; sets the tree's keep flag so the cache
// entry's header follows it.
void ShowIndexEntryDetails(DocumentState &document, SessionState &session, const TVistaList &record, const QString &indexPath,
                           const IndexLayout &layout);
// Shows a cache entry header (lookupHeaderBytes from the entry's start, entryOffset in its
// file) with the name's bytes. An empty cachePath leaves the file name out of the root's text.
void ShowCacheEntryHeader(DocumentState &document, const UiTexts &texts, Bytes header, Bytes nameBytes, const QString &cachePath,
                          const CacheLayout &layout, qint64 entryOffset);
// The "Checksums" root after an entry's header: each checksum the entry at entryOffset of file
// stores, with "OK" or the value the entry's bytes give. Computed here, for this one entry.
// cachePath as for ShowCacheEntryHeader. Nothing when no entry header is there.
void ShowEntryChecksums(DocumentState &document, const UiTexts &texts, const ByteSource &file, qint64 entryOffset,
                        const CacheLayout &layout, const QString &cachePath);
// Looks the selected Vista cache row up in thumbcache_idx.db beside the document by its hash.
void lookUpMoreDetails(DocumentState &document, SessionState &session, int row);
// The "More Details" root for an index entry of the Vista layout, read at entryOffset of the
// index at indexPath.
void ShowMoreDetails(DocumentState &document, const UiTexts &texts, Bytes indexEntry, const QString &dateText,
                     const QString &indexPath, qint64 entryOffset);

} // namespace glintra
