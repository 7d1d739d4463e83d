#pragma once
// Sorting the thumbnail list by a column, its sort marks, and the row tips.

#include <QString>

namespace glintra {

struct DocumentState;
struct SessionState;
struct ViewerState;
struct WindowPanels;
struct ThumbnailRow;

// The column caption without its sort mark.
QString StripSortMark(const QString &caption);

// Negative, zero or positive as the list's sort column orders the two rows; negated when
// the sort is descending. A caption that is not a number is logged and compares equal.
int compareThumbnailRows(const DocumentState &document, SessionState &session, const ThumbnailRow &a, const ThumbnailRow &b);
// Moves the " v" (ascending) or " ^" (descending) mark to the clicked column's caption.
void UpdateSortMarks(WindowPanels &panels, int previousColumn, bool ascending, int column);
// The column-click command: toggles or starts the sort and sorts the rows once, letting the
// window's events through while it runs (Progress::pump). Returns the new index of the row
// that was selected (or -1).
int sortThumbnailsByColumn(ViewerState &state, int column, int selectedRow);
// "name" and, on a second line, "modified"; nothing for carved rows.
QString thumbnailInfoTip(const ThumbnailRow &row);
QString thumbnailInfoTip(const QString &name, const QString &modified);

} // namespace glintra
