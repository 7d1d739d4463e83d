#pragma once
// Classifies an opened file by its first bytes; a cache is read at once, on the file the
// detector holds.

#include "core/le_fields.h"
#include "formats/thumbcache/file_kind.h"

#include <QString>

#include <array>

namespace glintra {

class UiTexts;

struct ViewerState;

inline constexpr qint64 kCompoundHeaderSummaryLength = 76;
inline constexpr qint64 kSignatureBytes = 12;

// Classifies the file. A compound document gets its header summary in the file-details tree;
// a cache database is listed at once (its rows and header summary). A file that cannot be
// opened, is no thumbnail file, or is an index of a version we do not read gets its reason
// in state.emptyList.
ThumbFileKind DetectThumbnailFile(ViewerState &state, const QString &path);

// The "File Header" root with the sixteen fields of a compound-file header (76 bytes).
void ShowCompoundFileHeader(ViewerState &state, Bytes header);

// Why a file lists nothing, in the words the file details, the status bar and the CLI use.
// An open that failed with errorNumber (errno, or ByteSource::kNotAFile): "No such file",
// "Is a folder", "Permission denied", ...
// In the table's language; without one, in English (the CLI's).
QString openFailureReason(int errorNumber, const UiTexts &texts);
QString openFailureReason(int errorNumber);
// "cache format version 32 is not supported yet" (or "index format ...").
QString unsupportedVersionReason(const UiTexts &texts, FileFormat format, quint32 version);
// Whether a layout row's own version bytes name version (a row that also takes every other
// version reads those only as far as they happen to match).
bool layoutNamesVersion(const std::array<quint8, 4> &versions, quint32 version);

} // namespace glintra
