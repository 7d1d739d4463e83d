#pragma once
// Classifies an opened file by its first bytes; it reads nothing more. The reader of the kind
// lists the document from the same opened file.

#include "core/le_fields.h"
#include "formats/thumbcache/file_kind.h"

#include <QString>

#include <array>

namespace glintra {

class ByteSource;
class DetailsTree;
class UiTexts;

struct DocumentState;

inline constexpr qint64 kSignatureBytes = 12;

// Classifies the opened file. A file that could not be opened gets its reason in
// document.emptyList.
ThumbFileKind DetectThumbnailFile(DocumentState &document, const UiTexts &texts, const ByteSource &file);

// The "File Header" root with the sixteen fields of a compound-file header, for a file that
// holds more than those 76 bytes.
void ShowCompoundFileHeader(DetailsTree &tree, const UiTexts &texts, const ByteSource &file);
// Why an index of a version no row reads lists nothing.
QString otherIndexReason(const UiTexts &texts, const ByteSource &file);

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
