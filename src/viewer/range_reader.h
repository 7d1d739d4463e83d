#pragma once
// Reading a plain byte range of the current document back: into a new file (extraction) or
// into the preview stream. Every item whose bytes lie in the document itself goes this way.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace glintra {

struct DocumentState;
struct SessionState;
struct ViewerState;

// A size of 0 asks for this many bytes.
inline constexpr qint64 kDefaultRangeSize = 409600;

// Appends size bytes (0: kDefaultRangeSize) of document.documentPath from start to previewStream,
// fewer when the document ends first. For a Vista cache entry shown in the main preview the
// entry header at headerOffset goes to showVistaHeader first. Failures are logged (code::Open,
// code::Seek for a bad position or a header that is not there, code::Read) with the document
// path; false then.
bool LoadSourceRange(const DocumentState &document, SessionState &session, QByteArray &previewStream, qint64 start,
                     qint64 size, bool forPreview, qint32 kind, qint64 headerOffset,
                     const std::function<void(QByteArrayView header)> &showVistaHeader = {});

// What becomes of a file already at the output path: replaced, or kept (the copy then fails
// with code::Create). A symbolic link there is never followed.
enum class ExistingOutput { Replace, Keep };

// Copies size bytes (0: kDefaultRangeSize) of document.documentPath from start into a new file at
// outputPath. A start beyond the end gives an empty file and success. Failures are logged with
// the output path (code::Create, Open, Seek, Read, CopyWriteLast, CopyWriteBlock,
// CopyOutputClose, Document for anything else); a partial or empty output file is left in place.
bool CopySourceRange(const DocumentState &document, SessionState &session, const QString &outputPath, qint64 start,
                     qint64 size, ExistingOutput existing = ExistingOutput::Replace);

} // namespace glintra
