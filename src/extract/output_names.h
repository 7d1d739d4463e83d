#pragma once
// How extracted files are named: after the row's original name, its number or its hash, always
// inside the chosen folder and never over a file that is already there.

#include <QString>

#include <array>

namespace glintra {

struct ThumbnailRow;
struct TAList;

inline const QString kThumbSuffix = QStringLiteral("_thmb");
inline const QString kNoNameText = QStringLiteral("---");

// folder with one trailing separator.
QString withTrailingSeparator(const QString &folder);
// Something (a file, a folder, a link, even a dangling one) is at path.
bool pathTaken(const QString &path);

// A file-name part safe to put in a folder: the text after the last "\" or "/", control
// characters replaced by "_", cut to a length every file system takes. Never empty, never
// "." or "..".
QString safeFileName(const QString &name);
// An extension as ".xyz" made of letters and digits only; ".jpg" when nothing of it is usable.
QString safeExtension(const QString &typeTag);

// folder + stem + "_thmb" + type, taken or not: MakeOutputName's name before numbering.
QString plainOutputName(const ThumbnailRow &row, const QString &folder);
// folder + stem + "_thmb" + type: the stem is the name text's file-name part without its
// extension, or the row's number for rows without a name ("---"). A taken name gives its
// MakeUniqueName variant.
QString MakeOutputName(const ThumbnailRow &row, const QString &folder);
// folder + "_" + the eight hash bytes in hexadecimal + "_thmb" + type (Vista cache entries).
QString hashOutputName(const std::array<quint8, 8> &hash, const QString &typeTag, const QString &folder);
// The first free path of stem + n + extension, n = 0, 1, 2, ...: it keeps counting, so an
// existing file is never the answer.
QString MakeUniqueName(const QString &path);
// path when it is free, else its MakeUniqueName variant.
QString freeName(const QString &path);

} // namespace glintra
