#pragma once
// Opening any document: reset the view, record the file's facts, classify it, run its
// reader, and present the result (status, captions, first row, page strip, details).

#include "formats/thumbcache/cache_walk.h"
#include "formats/thumbcache/file_kind.h"
#include "model/page_strip.h"

#include <QString>

namespace glintra {

struct DocumentState;
struct PageNavigation;
struct SessionState;
struct ViewerState;
class ByteSource;
class ViewHost;

// Rows per page of the page strip.
inline constexpr int kPageStripSize = kStripSlots;

// The file is opened once, for its facts, its kind and its rows. onListedCacheEntry, when set,
// gets the bytes of each listed cache entry on the walk's thread (see ListedEntryBytes).
// Opening and resetting take the whole state: they set every part the window shows.
ThumbFileKind OpenDocument(ViewerState &state, const QString &path, const ListedEntryBytes &onListedCacheEntry = {});
void ResetDocumentView(ViewerState &state);
// The file's size, or -1 after a failure (which is logged).
qint64 QueryFileSize(SessionState &session, const QString &path);
qint64 QueryFileSize(SessionState &session, const ByteSource &file, const QString &path);
// The page strip's navigation for a list of rows: shown, with a page of 15 rows, when there
// are more than 15; the host lays the strip out again when that changes.
void LayoutPageNavigation(PageNavigation &navigation, int rows, ViewHost &host);
// Puts the error summary at the top of the file-details tree and tells the host.
void ShowErrorSummary(DocumentState &document, SessionState &session);

} // namespace glintra
