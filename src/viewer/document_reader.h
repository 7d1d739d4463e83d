#pragma once
// One reader per kind of document, all with the same small interface: list the rows, show a
// row, give a row's bytes and its picture. The open routine picks the reader by the kind the
// file announces; everything after it (selection, page strip, CLI, extraction) goes through
// the reader, so no caller asks which kind of document is open.

#include "formats/thumbcache/cache_walk.h"
#include "formats/thumbcache/file_kind.h"
#include "i18n/ui_texts.h"
#include "viewer/index_selection.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

namespace glintra {

struct DocumentState;
struct SessionState;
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
    // The caption of the list's second column over this kind's rows; the open sets it before
    // the rows are read.
    virtual UiTextId nameColumnCaption() const { return TxtOriginalName; }
    // The open routine's step for the kind: the rows and the file facts. False, with nothing
    // shown, when the file turns out to be no such document after all.
    virtual bool readDocument(DocumentState &document, SessionState &session, const OpenedDocument &opened) const = 0;
    // What selecting a row shows: preview, details, status panels, command state. It spans
    // every part of the state the window shows.
    virtual IndexRowView showRow(ViewerState &state, int row, QSize previewArea) const = 0;
    virtual std::unique_ptr<RowSession> openSession(DocumentState &document, SessionState &session) const = 0;
    // A session for every row of the document at once (the CLI's listing). An index's session
    // reads its caches by plain reads instead of mapping them: a listing looks up entries all
    // over the caches, and their mapped pages would stay resident until it ends.
    virtual std::unique_ptr<RowSession> openListingSession(DocumentState &document, SessionState &session) const
    {
        return openSession(document, session);
    }
    // The index layout of index documents (their rows are TVistaList records); null otherwise.
    virtual const IndexLayout *indexLayout() const { return nullptr; }
};

// The reader of a kind.
const DocumentReader &documentReader(const ThumbFileKind &kind);
// The reader of the open document (the plain one before any document is open).
const DocumentReader &documentReader(const DocumentState &document);
// An index row's record; null when the open document is no index or the row does not exist.
TVistaList *indexRecord(DocumentState &document, int row);
const TVistaList *indexRecord(const DocumentState &document, const TAList &record);

// The selection handler the open document calls for.
IndexRowView showListRow(ViewerState &state, int row, QSize previewArea);
// Rows first..last (clamped to the list) with their pictures, through one session.
void forEachRowPicture(DocumentState &document, SessionState &session, int first, int last,
                       const std::function<void(int row, int code, const QImage &picture)> &visit);
// The same through a session the caller holds for more work on the rows.
void forEachRowPicture(const DocumentState &document, RowSession &session, int first, int last,
                       const std::function<void(int row, int code, const QImage &picture)> &visit);

} // namespace glintra
