#pragma once
// Classifies an opened file by its first bytes; a cache is read at once, on the file the
// detector holds.

#include "core/le_fields.h"
#include "formats/thumbcache/file_kind.h"

#include <QString>

namespace glintra {

struct ViewerState;

inline constexpr qint64 kCompoundHeaderSummaryLength = 76;
inline constexpr qint64 kSignatureBytes = 12;

// Classifies the file. A compound document gets its header summary in the file-details tree;
// a cache database is listed at once (its rows and header summary).
ThumbFileKind DetectThumbnailFile(ViewerState &state, const QString &path);

// The "File Header" root with the sixteen fields of a compound-file header (76 bytes).
void ShowCompoundFileHeader(ViewerState &state, Bytes header);

} // namespace glintra
