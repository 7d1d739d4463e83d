#pragma once
// Classifies an opened file by its first bytes.

#include "core/le_fields.h"

#include <QString>

namespace glintra {

struct ViewerState;

enum class ThumbFileKind {
    NotRecognised,
    CompoundDocument,
    VistaCache,
    Win7Cache,
    Win8Cache,
    VistaIndex,
    Win7Index,
    Win8Index,
    OtherIndex,
};

QString thumbFileKindName(ThumbFileKind kind);

inline constexpr qint64 kCompoundHeaderSummaryLength = 76;

// The kind from the first twelve bytes (fewer when the file is shorter) and the file's size.
ThumbFileKind classifySignature(Bytes head, qint64 fileSize);

// Classifies the file. A compound document gets its header summary in the file-details tree;
// a cache database is listed at once (its rows and header summary).
ThumbFileKind DetectThumbnailFile(ViewerState &state, const QString &path);

// The "File Header" root with the sixteen fields of a compound-file header (76 bytes).
void ShowCompoundFileHeader(ViewerState &state, Bytes header);

} // namespace glintra
