#pragma once
// Reading a plain byte range of the current document back: into a new file (extraction) or
// into the preview stream. Every item whose bytes lie in the document itself goes this way.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace glintra {

struct ViewerState;

// A size of 0 asks for this many bytes.
inline constexpr qint64 kDefaultRangeSize = 409600;
// The cache entry header shown beside a Vista cache entry's preview.
inline constexpr qint64 kVistaEntryHeaderSize = 88;
inline constexpr qint32 kVistaEntryKind = 9;

// Codes of CopySourceRange beyond the shared ones (601 create, 602 open, 603 seek, 604 read).
inline constexpr int kErrCopyWriteLast = 606;
inline constexpr int kErrCopyWriteBlock = 607;
inline constexpr int kErrCopySourceClose = 608;
inline constexpr int kErrCopyOutputClose = 609;

// Appends size bytes (0: kDefaultRangeSize) of state.documentPath from start to previewStream,
// fewer when the document ends first. For a Vista cache entry shown in the main preview the
// 88-byte entry header at headerOffset goes to showVistaHeader first. Failures are logged
// (602 open, 603 seek or header read, 604 read, 605 close) with the document path; false then.
bool LoadSourceRange(ViewerState &state, QByteArray &previewStream, qint64 start, qint64 size, bool forPreview,
                     qint32 kind, qint64 headerOffset,
                     const std::function<void(QByteArrayView header88)> &showVistaHeader = {});

// Copies size bytes (0: kDefaultRangeSize) of state.documentPath from start into a new file at
// outputPath. A start beyond the end gives an empty file and success. Failures are logged with
// the output path (601 to 609, 660 anything else); a partial or empty output file is left in place.
bool CopySourceRange(ViewerState &state, const QString &outputPath, qint64 start, qint64 size);

} // namespace glintra
