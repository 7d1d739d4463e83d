#pragma once
// The commands on the one highlighted row: its image into a folder (to extract it, or into the
// private temporary folder to open it), and the preview picture saved as a JPEG.

#include <QImage>
#include <QString>

namespace glintra {

struct DocumentState;
struct SessionState;

// Writes the row's image into folder under a free name: an index row from the largest cache
// that yields a file, every other row as MakeOutputName names it. The path written; empty when
// nothing was (the failure is logged, a range copy's and an export's by themselves).
QString exportSingleRow(DocumentState &document, SessionState &session, int row, const QString &folder);

// Where the preview of the row is saved: "_" + hash + "_thmb" + "WxH.jpg" for Vista cache and
// index rows, else MakeOutputName's name without its extension + "WxH.jpg"; a free name.
QString previewOutputName(const DocumentState &document, int row, const QString &folder, QSize pictureSize);
// The picture as a JPEG at quality 90 into a new file at path (a free variant when taken, path
// updated); false when it cannot be encoded or written.
bool savePreviewJpeg(const QImage &picture, QString &path);

// Whether a file may be handed to the desktop's default program: a script (".js", any case)
// never is; the user picks a program for it.
bool opensDirectly(const QString &path);

// Notes a file written into the temporary folder, which the exit offers to shred.
void noteTemporaryFile(SessionState &session, const QString &path);

} // namespace glintra
