#pragma once
// What selecting a row shows: the preview, the item's details and the command state.

#include <QImage>
#include <QSize>
#include <QString>

namespace glintra {

struct DocumentState;
struct ViewerState;

enum class PreviewState { Loaded = 0, Animated = 1, Refresh = 3 };

void RefreshCommandState(ViewerState &state);
// The "Thumbnail Info" node, status panel 1, preview tab caption and view commands of the
// selected row. previewArea is the preview control's client size.
void ShowItemDetails(ViewerState &state, PreviewState previewState, QSize previewArea = QSize(1 << 20, 1 << 20));
// Shows the preview and details of a Thumbs.db, cache or carved row.
void showThumbnailRow(ViewerState &state, int row, QSize previewArea = QSize(1 << 20, 1 << 20));

// Quarter turns: 1 left (counter-clockwise), -1 right, 2 or -2 a half turn.
void RotatePicture(QImage &picture, int quarterTurns);
void AddItemRotation(DocumentState &document, int delta);

// The extension with its dot of a name that may carry a Windows or POSIX folder.
QString extensionOfName(const QString &name);

} // namespace glintra
