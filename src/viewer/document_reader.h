#pragma once
// One reader per kind of document, all with the same small interface: list the rows, show a
// row, give a row's bytes and its picture. The open routine picks the reader by the kind the
// file announces; everything after it (selection, page strip, CLI, extraction) goes through
// the reader, so no caller asks which kind of document is open.

#include "formats/thumbcache/cache_walk.h"
#include "formats/thumbcache/file_kind.h"
#include "viewer/index_selection.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

namespace glintra {

struct ViewerState;
struct TAList;
struct TVistaList;
class ByteSource;

// Work on many rows of one document, holding open what the kind needs (a Thumbs.db's
// compound file) until it ends.
class RowSession {
public:
    virtual ~RowSession() = default;
    // The row's picture without its details: 0 when decoded, else the failure code
    // (ThumbStreamMissing when nothing showed).
    virtual int picture(const TAList &record, QImage &picture) = 0;
    // The row's bytes as stored: a thumbnail stream, a cache entry's image, a byte range.
    virtual std::optional<QByteArray> bytes(const TAList &record) = 0;
    // An index session's caches, open for the session's lookups (a listing's sizes); null for
    // other kinds.
    virtual CacheFileSession *cacheFiles() { return nullptr; }
};

// The document as the open routine opened it, once for the detection and the reader alike.
struct OpenedDocument {
    const ByteSource &file;
    const QString &path;
    // Each listed cache entry's bytes by row, for a listing that verifies them; called on the
    // walk's thread (see ListedEntryBytes).
    const ListedEntryBytes &onListedCacheEntry;
};

class DocumentReader {
public:
    virtual ~DocumentReader() = default;

    virtual ThumbFileKind kind() const = 0;
    // The open routine's step for the kind: the list's caption, the rows, the file facts.
    // False, with nothing shown, when the file turns out to be no such document after all.
    virtual bool readDocument(ViewerState &state, const OpenedDocument &document) const = 0;
    // What selecting a row shows: preview, details, command state.
    virtual IndexRowView showRow(ViewerState &state, int row, QSize previewArea) const = 0;
    virtual std::unique_ptr<RowSession> openSession(ViewerState &state) const = 0;
    // A session for every row of the document at once (the CLI's listing). An index's session
    // reads its caches by plain reads instead of mapping them: a listing looks up entries all
    // over the caches, and their mapped pages would stay resident until it ends.
    virtual std::unique_ptr<RowSession> openListingSession(ViewerState &state) const { return openSession(state); }
    // The index layout of index documents (their rows are TVistaList records); null otherwise.
    virtual const IndexLayout *indexLayout() const { return nullptr; }
};

// The reader of a kind.
const DocumentReader &documentReader(const ThumbFileKind &kind);
// The reader of the open document (the plain one before any document is open).
const DocumentReader &documentReader(const ViewerState &state);
// An index row's record; null when the open document is no index or the row does not exist.
TVistaList *indexRecord(ViewerState &state, int row);
const TVistaList *indexRecord(const ViewerState &state, const TAList &record);

// The selection handler the open document calls for.
IndexRowView showListRow(ViewerState &state, int row, QSize previewArea);
// Rows first..last (clamped to the list) with their pictures, through one session.
void forEachRowPicture(ViewerState &state, int first, int last,
                       const std::function<void(int row, int code, const QImage &picture)> &visit);
// The same through a session the caller holds for more work on the rows.
void forEachRowPicture(ViewerState &state, RowSession &session, int first, int last,
                       const std::function<void(int row, int code, const QImage &picture)> &visit);

} // namespace glintra
